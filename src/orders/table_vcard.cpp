// CopyToVcard: the records of a table as vCards.
#include "orders/table_vcard.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include "base/codepage.h"
#include "orders/export_file.h"
#include "orders/table_bulk.h"
#include "tables/error.h"
#include "tables/file_io.h"
#include "tables/temp_file.h"

namespace rostelle {
namespace {

constexpr size_t kFlushBytes = 1 << 20;

std::string NowRev() {
  std::time_t now = std::time(nullptr);
  std::tm parts;
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

// The positions of the Address Book's fields in `table`, 0 for a field it lacks.
struct Positions {
  explicit Positions(const Table& t)
      : mr_ms(t.FieldPosition("MR_MS")), first(t.FieldPosition("FIRST")),
        mi(t.FieldPosition("MI")), last(t.FieldPosition("LAST")),
        honors(t.FieldPosition("HONORS")), mail_name(t.FieldPosition("MAIL_NAME")),
        title(t.FieldPosition("TITLE")), company(t.FieldPosition("COMPANY")),
        address1(t.FieldPosition("ADDRESS1")), address2(t.FieldPosition("ADDRESS2")),
        town(t.FieldPosition("TOWN")), county(t.FieldPosition("COUNTY")),
        postcode(t.FieldPosition("POSTCODE")), country(t.FieldPosition("COUNTRY")),
        phone_home(t.FieldPosition("PHONE_HOME")), phone_work(t.FieldPosition("PHONE_WORK")),
        phone_fax(t.FieldPosition("PHONE_FAX")), phone_car(t.FieldPosition("PHONE_CAR")),
        user1(t.FieldPosition("USER1")), user2(t.FieldPosition("USER2")),
        user3(t.FieldPosition("USER3")), memo(t.FieldPosition("MEMO")),
        date(t.FieldPosition("DATE")),
        lists{t.FieldPosition("LIST1"), t.FieldPosition("LIST2"), t.FieldPosition("LIST3")} {}
  int mr_ms, first, mi, last, honors, mail_name, title, company, address1, address2, town,
      county, postcode, country, phone_home, phone_work, phone_fax, phone_car, user1, user2,
      user3, memo, date;
  int lists[3];
  bool address_book() const { return last > 0 && first > 0; }
};

// A field's text without its padding blanks (a plain loop: this runs for every field of a
// million records).
std::string_view Unpadded(std::string_view text) {
  static constexpr char kBlanks[] = "        ";
  size_t begin = 0, end = text.size();
  // The padding at the end first, eight blanks at a time: most fields are mostly padding.
  while (end >= 8 && std::memcmp(text.data() + end - 8, kBlanks, 8) == 0) end -= 8;
  while (end > 0 && text[end - 1] == ' ') --end;
  while (begin < end && text[begin] == ' ') ++begin;
  return text.substr(begin, end - begin);
}

std::string Text(Table& t, int position) {
  if (position <= 0 || t.format().field(position).desc.type != FieldType::kCharacter) return "";
  return OemToUtf8(Unpadded(t.FieldText(position)));
}

// The same into *out, whose buffer is kept from record to record.
void TextInto(Table& t, int position, std::string* out) {
  out->clear();
  if (position <= 0 || t.format().field(position).desc.type != FieldType::kCharacter) return;
  AppendOemToUtf8(Unpadded(t.FieldText(position)), out);
}

std::string Memo(Table& t, int position) {
  if (position <= 0 || t.format().field(position).desc.type != FieldType::kMemo) return "";
  return OemToUtf8(t.FieldMemo(position));
}

// A table that is no Address Book: its first character field names the card, the others and
// its memo fields go to the note, one "NAME: value" line each.
void FillOther(Table& t, VcardRecord* r) {
  for (int p = 1; p <= t.FieldCount(); ++p) {
    const FieldType type = t.format().field(p).desc.type;
    std::string value = type == FieldType::kMemo ? Memo(t, p)
                        : type == FieldType::kCharacter
                            ? Text(t, p)
                            : OemToUtf8(Unpadded(t.FieldText(p)));
    if (value.empty()) continue;
    if (type == FieldType::kCharacter && r->mail_name.empty()) {
      r->mail_name = r->last = value;
      continue;
    }
    if (!r->memo.empty()) r->memo += "\r\n";
    r->memo += t.FieldName(p) + ": " + value;
  }
}

// Appends `bytes` at *offset of the output.
bool Flush(int fd, const std::string& bytes, uint64_t* offset, const std::string& path) {
  if (!PwriteAll(fd, bytes, *offset)) {
    RaiseError(TableErrnoRecord(kEgWrite, "Write error", path, errno, "COPY"));
    return false;
  }
  *offset += bytes.size();
  return true;
}

}  // namespace

bool CopyToVcard(Table& source, const std::string& path, const VcardExportOptions& options,
                 uint64_t* written) {
  if (written != nullptr) *written = 0;
  if (!source.is_open()) {
    RaiseError(TableErrorRecord(kEgNoTable, "No table in use", "", 0, "COPY"));
    return false;
  }
  const std::string rev = options.rev.empty() ? NowRev() : options.rev;
  const std::string table_name = source.path().substr(source.path().rfind('/') + 1);
  const Positions at(source);
  return ExportThroughTemporary(source, path, [&](int fd) {
    std::string buffer;
    buffer.reserve(kFlushBytes + 4096);
    bool ok = true;
    uint64_t count = 0, offset = 0;
    ReadingWalk walk(source);
    EarlyWriteback writeback(fd);
    VcardRecord r;
    ForEachVisible(source, [&](Table& t) {
      if (at.address_book()) {
        TextInto(t, at.mr_ms, &r.mr_ms);
        TextInto(t, at.first, &r.first);
        TextInto(t, at.mi, &r.mi);
        TextInto(t, at.last, &r.last);
        TextInto(t, at.honors, &r.honors);
        TextInto(t, at.mail_name, &r.mail_name);
        TextInto(t, at.title, &r.title);
        TextInto(t, at.company, &r.company);
        TextInto(t, at.address1, &r.address1);
        TextInto(t, at.address2, &r.address2);
        TextInto(t, at.town, &r.town);
        TextInto(t, at.county, &r.county);
        TextInto(t, at.postcode, &r.postcode);
        TextInto(t, at.country, &r.country);
        TextInto(t, at.phone_home, &r.phone_home);
        TextInto(t, at.phone_work, &r.phone_work);
        TextInto(t, at.phone_fax, &r.phone_fax);
        TextInto(t, at.phone_car, &r.phone_car);
        TextInto(t, at.user1, &r.user1);
        TextInto(t, at.user2, &r.user2);
        TextInto(t, at.user3, &r.user3);
        r.memo = Memo(t, at.memo);
        r.date.clear();
        if (at.date > 0) r.date.assign(Unpadded(t.FieldText(at.date)));
        for (int i = 0; i < 3; ++i) r.lists[i] = at.lists[i] > 0 && t.FieldLogical(at.lists[i]);
      } else {
        r = VcardRecord();
        FillOther(t, &r);
      }
      AppendCard(r, options.version, UidOfRecord(r, table_name), rev, options.sublists, &buffer);
      ++count;
      if (buffer.size() >= kFlushBytes) {
        ok = Flush(fd, buffer, &offset, path);
        buffer.clear();
        writeback.Poll();
      }
      return ok;
    });
    ok = ok && Flush(fd, buffer, &offset, path);
    if (ok && written != nullptr) *written = count;
    return ok;
  });
}

}  // namespace rostelle
