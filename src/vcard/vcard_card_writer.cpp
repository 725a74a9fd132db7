// A record's card, property by property, into the caller's buffer.
#include "vcard/vcard_card_writer.h"

#include <cstring>
#include <initializer_list>

namespace rostelle {
namespace {

// Room for what a card holds besides the record's texts: property names, separators, line
// ends, the folds of those.
constexpr size_t kFixedBytes = 1024;
// The categories of sublists that have no name.
constexpr std::string_view kListNames[] = {"LIST1", "LIST2", "LIST3"};

char* Put(std::string_view text, char* p) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

// One property line at a time, written at the end of the card and folded there when it comes
// out longer than a line may be (rare: most lines are short).
class CardLines {
 public:
  CardLines(char* p, const VcardByteForms& forms, std::string* fold_scratch)
      : p_(p), forms_(forms), fold_scratch_(fold_scratch) {}
  char* end() const { return p_; }

  CardLines& Begin(std::string_view name) {
    start_ = p_;
    p_ = Put(name, p_);
    *p_++ = ':';
    return *this;
  }
  // The end of what another writer put on the line.
  CardLines& Written(char* end) {
    p_ = end;
    return *this;
  }
  CardLines& Raw(std::string_view text) {
    p_ = Put(text, p_);
    return *this;
  }
  CardLines& Escaped(std::string_view text) { return Escaped(text, forms_); }
  CardLines& Escaped(std::string_view text, const VcardByteForms& forms) {
    p_ = PutVcardEscaped(text, forms, VcardLineEnd::kEscaped, p_);
    return *this;
  }
  // "Dr. Bob J. Smith Jr.": each part that is not blank, made one line, a blank between.
  CardLines& Joined(std::initializer_list<std::string_view> parts) {
    bool first = true;
    for (std::string_view part : parts) {
      if (part.empty()) continue;
      if (!first) *p_++ = ' ';
      first = false;
      p_ = PutVcardEscaped(part, forms_, VcardLineEnd::kBlank, p_);
    }
    return *this;
  }
  void End() {
    if (static_cast<size_t>(p_ - start_) <= kVcardLineOctets) {
      p_ = Put("\r\n", p_);
      return;
    }
    fold_scratch_->assign(start_, p_);
    p_ = PutVcardFolded(*fold_scratch_, start_);
  }
  // A whole line of one escaped text, left out when the text is empty.
  void Text(std::string_view name, std::string_view value) {
    if (!value.empty()) Begin(name).Escaped(value).End();
  }

 private:
  char* p_;
  char* start_ = nullptr;
  const VcardByteForms& forms_;
  std::string* fold_scratch_;
};

char* PutHead(bool v4, char* p) {
  p = Put("BEGIN:VCARD\r\n", p);
  return Put(v4 ? "VERSION:4.0\r\n" : "VERSION:3.0\r\n", p);
}

// `r` with every text but the memo stripped, once for the several lines and the UID that use
// them.
VcardRecordView Stripped(const VcardRecordView& r) {
  VcardRecordView s = r;
  for (auto text : kVcardRecordTexts) {
    if (text != &VcardRecordView::memo) s.*text = VcardStripped(s.*text);
  }
  return s;
}

// The properties after the UID, in their order, of a record whose texts are stripped (and the
// sublists' names).
char* PutBody(const VcardRecordView& r, bool v4, std::string_view rev,
              const std::array<std::string, 3>& sublists, CardLines& lines) {
  if (r.mail_name.empty()) {
    lines.Begin("FN").Joined({r.mr_ms, r.first, r.mi, r.last, r.honors}).End();
  } else {
    lines.Begin("FN").Escaped(r.mail_name).End();
  }
  lines.Begin("N").Escaped(r.last).Raw(";").Escaped(r.first).Raw(";").Escaped(r.mi).Raw(";")
      .Escaped(r.mr_ms).Raw(";").Escaped(r.honors).End();
  lines.Text("ORG", r.company);
  lines.Text("TITLE", r.title);
  if (!r.address1.empty() || !r.address2.empty() || !r.town.empty() || !r.county.empty() ||
      !r.postcode.empty() || !r.country.empty()) {
    const bool work = !r.company.empty();
    lines.Begin(work ? (v4 ? "ADR;TYPE=work" : "ADR;TYPE=WORK")
                     : (v4 ? "ADR;TYPE=home" : "ADR;TYPE=HOME"))
        .Raw(";;")
        .Escaped(r.address1);
    if (!r.address2.empty()) {
      if (!r.address1.empty()) lines.Raw("\\n");
      lines.Escaped(r.address2);
    }
    lines.Raw(";").Escaped(r.town).Raw(";").Escaped(r.county).Raw(";").Escaped(r.postcode)
        .Raw(";").Escaped(r.country).End();
  }
  struct Phone {
    std::string_view value;
    const char* types3;
    const char* types4;
  } phones[] = {{r.phone_home, "TEL;TYPE=HOME,VOICE", "TEL;TYPE=home,voice"},
                {r.phone_work, "TEL;TYPE=WORK,VOICE", "TEL;TYPE=work,voice"},
                {r.phone_fax, "TEL;TYPE=FAX", "TEL;TYPE=fax"},
                {r.phone_car, "TEL;TYPE=CELL", "TEL;TYPE=cell"}};
  for (const Phone& p : phones) lines.Text(v4 ? p.types4 : p.types3, p.value);
  bool any_list = false;
  for (int i = 0; i < 3; ++i) {
    if (!r.lists[i]) continue;
    if (!any_list) lines.Begin("CATEGORIES");
    if (any_list) lines.Raw(",");
    any_list = true;
    if (sublists[i].empty()) {
      lines.Raw(kListNames[i]);
    } else {
      lines.Escaped(sublists[i], EscapedForms(VcardTextSet::kUtf8));
    }
  }
  if (any_list) lines.End();
  std::string_view memo = r.memo;
  while (!memo.empty() && (memo.back() == '\r' || memo.back() == '\n' || memo.back() == ' ')) {
    memo.remove_suffix(1);
  }
  if (!memo.empty()) lines.Begin("NOTE").Escaped(memo).End();
  lines.Text("X-ROSTELLE-USER1", r.user1);
  lines.Text("X-ROSTELLE-USER2", r.user2);
  lines.Text("X-ROSTELLE-USER3", r.user3);
  if (!r.date.empty()) lines.Begin("X-ROSTELLE-DATE").Raw(r.date).End();
  lines.Begin("REV").Raw(rev).End();
  return Put("END:VCARD\r\n", lines.end());
}

}  // namespace

VcardCardWriter::VcardCardWriter(VcardVersion version, std::string_view rev,
                                 const std::array<std::string, 3>& sublists,
                                 std::string_view table_name)
    : v4_(version == VcardVersion::k40), rev_(rev), uid_(table_name) {
  for (size_t i = 0; i < sublists.size(); ++i) sublists_[i] = VcardStripped(sublists[i]);
}

size_t VcardCardWriter::MaxCardBytes(const VcardRecordView& r) const {
  size_t text = rev_.size() + VcardUidMaker::MaxBytes(r);
  for (auto value : kVcardRecordTexts) text += (r.*value).size();
  // The name parts a second time, for the formatted name made of them.
  for (std::string_view part : {r.mr_ms, r.first, r.mi, r.last, r.honors}) text += part.size();
  for (const std::string& name : sublists_) text += name.size();
  return kFixedBytes + kVcardBytesPerByte * text;
}

char* VcardCardWriter::PutCard(const VcardRecordView& record, char* p) {
  const VcardRecordView r = Stripped(record);
  CardLines lines(PutHead(v4_, p), EscapedForms(r.set), &fold_scratch_);
  lines.Begin("UID");
  lines.Written(uid_.Put(r, lines.end())).End();
  return PutBody(r, v4_, rev_, sublists_, lines);
}

char* VcardCardWriter::PutCard(const VcardRecordView& record, std::string_view uid, char* p) {
  const VcardRecordView r = Stripped(record);
  CardLines lines(PutHead(v4_, p), EscapedForms(r.set), &fold_scratch_);
  lines.Begin("UID").Raw(uid).End();
  return PutBody(r, v4_, rev_, sublists_, lines);
}

}  // namespace rostelle
