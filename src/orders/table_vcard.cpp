// CopyToVcard: the records of a table as vCards.
#include "orders/table_vcard.h"

#include <cerrno>
#include <ctime>
#include <iterator>

#include "base/ascii.h"
#include "base/codepage.h"
#include "orders/export_file.h"
#include "orders/table_bulk.h"
#include "tables/error.h"
#include "tables/file_io.h"
#include "tables/temp_file.h"
#include "vcard/vcard_card_writer.h"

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

// Where the Address Book's fields lie in a table: its character fields of those names, its memo
// field MEMO, and DATE and LIST1..3 of whatever type. The records are read as they are stored
// (code page 437, padded); the card writer strips, converts and escapes.
class AddressBookFields {
 public:
  explicit AddressBookFields(const Table& t)
      : memo_(Position(t, "MEMO", FieldType::kMemo)), date_(t.FieldPosition("DATE")),
        first_(t.FieldPosition("FIRST")), last_(t.FieldPosition("LAST")),
        lists_{t.FieldPosition("LIST1"), t.FieldPosition("LIST2"), t.FieldPosition("LIST3")} {
    for (size_t i = 0; i < std::size(kTexts); ++i) {
      texts_[i] = Position(t, kTexts[i].name, FieldType::kCharacter);
    }
  }
  bool address_book() const { return first_ > 0 && last_ > 0; }

  // The fields of the current record of `t`; its memo's text goes to *memo, which the view
  // points into.
  VcardRecordView Read(Table& t, std::string* memo) const {
    VcardRecordView r;
    r.set = VcardTextSet::kOem;
    for (size_t i = 0; i < std::size(kTexts); ++i) {
      if (texts_[i] > 0) r.*kTexts[i].member = t.FieldText(texts_[i]);
    }
    if (memo_ > 0) {
      *memo = t.FieldMemo(memo_);
      r.memo = *memo;
    }
    if (date_ > 0) r.date = t.FieldText(date_);
    for (int i = 0; i < 3; ++i) r.lists[i] = lists_[i] > 0 && t.FieldLogical(lists_[i]);
    return r;
  }

 private:
  struct Text {
    const char* name;
    std::string_view VcardRecordView::*member;
  };
  static constexpr Text kTexts[] = {
      {"MR_MS", &VcardRecordView::mr_ms},           {"FIRST", &VcardRecordView::first},
      {"MI", &VcardRecordView::mi},                 {"LAST", &VcardRecordView::last},
      {"HONORS", &VcardRecordView::honors},         {"MAIL_NAME", &VcardRecordView::mail_name},
      {"TITLE", &VcardRecordView::title},           {"COMPANY", &VcardRecordView::company},
      {"ADDRESS1", &VcardRecordView::address1},     {"ADDRESS2", &VcardRecordView::address2},
      {"TOWN", &VcardRecordView::town},             {"COUNTY", &VcardRecordView::county},
      {"POSTCODE", &VcardRecordView::postcode},     {"COUNTRY", &VcardRecordView::country},
      {"PHONE_HOME", &VcardRecordView::phone_home}, {"PHONE_WORK", &VcardRecordView::phone_work},
      {"PHONE_FAX", &VcardRecordView::phone_fax},   {"PHONE_CAR", &VcardRecordView::phone_car},
      {"USER1", &VcardRecordView::user1},           {"USER2", &VcardRecordView::user2},
      {"USER3", &VcardRecordView::user3},
  };

  // The position of the field `name` when it has `type`, else 0.
  static int Position(const Table& t, const char* name, FieldType type) {
    const int position = t.FieldPosition(name);
    return position > 0 && t.format().field(position).desc.type == type ? position : 0;
  }

  int texts_[std::size(kTexts)];
  int memo_, date_, first_, last_;
  int lists_[3];
};

// A table that is no Address Book: its first character field names the card, the others and
// its memo fields go to the note, one "NAME: value" line each (UTF-8, into *name and *note).
VcardRecordView OtherRecord(Table& t, std::string* name, std::string* note) {
  name->clear();
  note->clear();
  for (int p = 1; p <= t.FieldCount(); ++p) {
    const FieldType type = t.format().field(p).desc.type;
    const std::string value = type == FieldType::kMemo
                                  ? OemToUtf8(t.FieldMemo(p))
                                  : OemToUtf8(TrimAscii(t.FieldText(p), " "));
    if (value.empty()) continue;
    if (type == FieldType::kCharacter && name->empty()) {
      *name = value;
      continue;
    }
    if (!note->empty()) *note += "\r\n";
    *note += t.FieldName(p) + ": " + value;
  }
  VcardRecordView r;
  r.set = VcardTextSet::kUtf8;
  r.mail_name = r.last = *name;
  r.memo = *note;
  return r;
}

// The cards' bytes on their way to the file: one buffer, written out a megabyte at a time, the
// disk writes started as the file grows.
class CardOutput {
 public:
  CardOutput(int fd, const std::string& path)
      : fd_(fd), path_(path), writeback_(fd), buffer_(kFlushBytes + (64 << 10), '\0') {}

  // Room for `bytes` at the end of what is buffered (writing the buffer out first when it has
  // too little left); null after a failure.
  char* Room(size_t bytes) {
    if (used_ + bytes > buffer_.size()) {
      if (!Flush()) return nullptr;
      if (bytes > buffer_.size()) buffer_.resize(bytes);
    }
    return buffer_.data() + used_;
  }
  // Takes in what was written into the room, up to `end`.
  bool Filled(char* end) {
    used_ = static_cast<size_t>(end - buffer_.data());
    return used_ < kFlushBytes || Flush();
  }
  bool Flush() {
    if (used_ == 0) return true;
    if (!PwriteAll(fd_, std::string_view(buffer_.data(), used_), offset_)) {
      RaiseError(TableErrnoRecord(kEgWrite, "Write error", path_, errno, "COPY"));
      return false;
    }
    offset_ += used_;
    used_ = 0;
    writeback_.Poll();
    return true;
  }

 private:
  int fd_;
  const std::string& path_;
  EarlyWriteback writeback_;
  std::string buffer_;
  size_t used_ = 0;
  uint64_t offset_ = 0;
};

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
  const AddressBookFields fields(source);
  return ExportThroughTemporary(source, path, [&](int fd) {
    CardOutput out(fd, path);
    VcardCardWriter writer(options.version, rev, options.sublists, table_name);
    std::string name, memo;
    bool ok = true;
    uint64_t count = 0;
    ReadingWalk walk(source);
    ForEachVisible(source, [&](Table& t) {
      const VcardRecordView r =
          fields.address_book() ? fields.Read(t, &memo) : OtherRecord(t, &name, &memo);
      char* room = out.Room(writer.MaxCardBytes(r));
      ok = room != nullptr && out.Filled(writer.PutCard(r, room));
      ++count;
      return ok;
    });
    ok = ok && out.Flush();
    if (ok && written != nullptr) *written = count;
    return ok;
  });
}

}  // namespace rostelle
