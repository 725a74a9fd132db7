// A card's values in the import's fields, and the card of a record on export.
#include "vcard/vcard_contact.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>

#include "base/ascii.h"
#include "vcard/vcard_values.h"

namespace rostelle {
namespace {

using F = VcardField;
using T = VcardFieldType;

constexpr VcardFieldInfo kFields[kVcardFieldCount] = {
    {"N_PREFIX", T::kText, 254, "MR_MS", nullptr},
    {"N_GIVEN", T::kText, 254, "FIRST", nullptr},
    {"N_MIDDLE", T::kText, 254, "MI", nullptr},
    {"N_FAMILY", T::kText, 254, "LAST", nullptr},
    {"N_SUFFIX", T::kText, 254, "HONORS", nullptr},
    {"FN", T::kText, 254, "MAIL_NAME", nullptr},
    {"ORG", T::kText, 254, "COMPANY", nullptr},
    {"TITLE", T::kText, 254, "TITLE", nullptr},
    {"ADR_STREET", T::kText, 254, "ADDRESS1", nullptr},
    {"ADR_EXT", T::kText, 254, "ADDRESS2", nullptr},
    {"ADR_CITY", T::kText, 254, "TOWN", nullptr},
    {"ADR_REGION", T::kText, 254, "COUNTY", nullptr},
    {"ADR_CODE", T::kText, 254, "POSTCODE", nullptr},
    {"ADR_CTRY", T::kText, 254, "COUNTRY", nullptr},
    {"TEL_HOME", T::kText, 254, "PHONE_HOME", nullptr},
    {"TEL_WORK", T::kText, 254, "PHONE_WORK", nullptr},
    {"TEL_FAX", T::kText, 254, "PHONE_FAX", nullptr},
    {"TEL_CELL", T::kText, 254, "PHONE_CAR", nullptr},
    {"X_USER1", T::kText, 254, "USER1", nullptr},
    {"X_USER2", T::kText, 254, "USER2", nullptr},
    {"X_USER3", T::kText, 254, "USER3", nullptr},
    {"X_DATE", T::kDate, 8, "DATE", "DATE"},
    {"CAT_LIST1", T::kLogical, 1, "LIST1", nullptr},
    {"CAT_LIST2", T::kLogical, 1, "LIST2", nullptr},
    {"CAT_LIST3", T::kLogical, 1, "LIST3", nullptr},
    {"NOTE", T::kMemo, 10, "MEMO", "MEMO"},
    {"LABEL1", T::kText, 254, nullptr, "LINE1"},
    {"LABEL2", T::kText, 254, nullptr, "LINE2"},
    {"LABEL3", T::kText, 254, nullptr, "LINE3"},
    {"LABEL4", T::kText, 254, nullptr, "LINE4"},
    {"LABEL5", T::kText, 254, nullptr, "LINE5"},
    {"LABEL6", T::kText, 254, nullptr, "LINE6"},
};

// Properties that say nothing about the contact once read: left out of the note.
constexpr std::string_view kDropped[] = {"PRODID", "REV", "VERSION", "X-ROSTELLE-DATE"};

std::string Trim(std::string_view text) { return std::string(TrimAscii(text)); }

// One line of text: line ends become blanks.
std::string OneLine(std::string_view text) {
  if (text.find_first_of("\r\n") == std::string_view::npos) return Trim(text);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i] == '\n' || text[i] == '\r' ? ' ' : text[i];
  }
  return Trim(out);
}

// Line ends as CR LF, for a memo.
std::string MemoLines(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\r\n";
    } else if (text[i] == '\n') {
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string Joined(const std::vector<std::string>& parts, std::string_view between) {
  std::string out;
  for (const std::string& part : parts) {
    std::string p = OneLine(part);
    if (p.empty()) continue;
    if (!out.empty()) out += between;
    out += p;
  }
  return out;
}

// The component `i` of a structured value (still escaped), its several values joined by a
// blank.
std::string Component(const std::vector<std::string>& components, size_t i) {
  if (i >= components.size()) return "";
  return Joined(VcardSplit(components[i], ','), " ");
}

// The length in bytes of the first UTF-8 character of `text`.
size_t FirstCharacterBytes(std::string_view text) {
  if (text.empty()) return 0;
  size_t n = 1;
  while (n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) ++n;
  return n;
}

size_t CharacterCount(std::string_view text) {
  size_t count = 0;
  for (unsigned char c : text) count += (c & 0xC0) != 0x80;
  return count;
}

// "EMAIL;TYPE=work: bob@example.com": a property no field took, as a line of the note.
std::string NoteLine(const VcardProperty& p) {
  std::string line = p.name;
  for (const VcardParam& param : p.params) {
    if (param.name == "ENCODING" || param.name == "CHARSET") continue;
    line += ";" + param.name + "=" + param.value;
  }
  return line + ": " + OneLine(VcardUnescape(p.value));
}

std::string TelValue(const VcardProperty& p) {
  std::string value = OneLine(VcardUnescape(p.value));
  if (value.size() > 4 && EqualsIgnoringCase(std::string_view(value).substr(0, 4), "tel:")) {
    value.erase(0, 4);
  }
  return value;
}

F TelField(const VcardProperty& p) {
  if (p.HasType("FAX")) return F::kTelFax;
  if (p.HasType("CELL") || p.HasType("MOBILE")) return F::kTelCell;
  if (p.HasType("WORK")) return F::kTelWork;
  return F::kTelHome;
}

// The address taken: the preferred, else (for a card with a company) the first work address,
// else the first home address, else the first.
const VcardProperty* ChosenAddress(const std::vector<const VcardProperty*>& addresses,
                                   bool has_org) {
  if (addresses.empty()) return nullptr;
  for (const VcardProperty* a : addresses) {
    if (a->HasType("PREF") || a->Param("PREF") == "1") return a;
  }
  const char* order[] = {has_org ? "WORK" : "HOME", has_org ? "HOME" : "WORK"};
  for (const char* type : order) {
    for (const VcardProperty* a : addresses) {
      if (a->HasType(type)) return a;
    }
  }
  return addresses.front();
}

void TakeAddress(const VcardProperty& adr, VcardContact* c) {
  std::vector<std::string> parts = VcardSplitRaw(adr.value, ';');
  auto part = [&](size_t i) { return i < parts.size() ? VcardUnescape(parts[i]) : std::string(); };
  // Street lines: the street's own lines (a line end, or a comma between several values).
  std::vector<std::string> lines;
  for (const std::string& value : VcardSplit(parts.size() > 2 ? parts[2] : "", ',')) {
    size_t start = 0;
    for (size_t i = 0; i <= value.size(); ++i) {
      if (i == value.size() || value[i] == '\n') {
        std::string line = OneLine(value.substr(start, i - start));
        if (!line.empty()) lines.push_back(line);
        start = i + 1;
      }
    }
  }
  std::string extended = OneLine(part(1));
  std::string box = OneLine(part(0));
  if (!extended.empty()) lines.push_back(extended);
  if (!box.empty()) lines.push_back("PO Box " + box);
  if (!lines.empty()) (*c)[F::kStreet] = lines[0];
  if (lines.size() > 1) {
    (*c)[F::kStreetMore] = Joined(std::vector<std::string>(lines.begin() + 1, lines.end()), ", ");
  }
  (*c)[F::kCity] = OneLine(part(3));
  (*c)[F::kRegion] = OneLine(part(4));
  (*c)[F::kPostcode] = OneLine(part(5));
  (*c)[F::kCountry] = OneLine(part(6));
}

// "Dr. Bob J. Smith Jr.": the name parts, each present one followed by a blank.
std::string ComposedName(const VcardContact& c) {
  return Joined({c[F::kPrefix], c[F::kGiven], c[F::kMiddle], c[F::kFamily], c[F::kSuffix]}, " ");
}

// The forms of the name a formatted name may take without saying more than the name parts do:
// given and family name, each with or without the prefix, the whole middle name and the suffix.
std::set<std::string> NameForms(const VcardContact& c, const std::string& middle) {
  std::set<std::string> forms;
  for (int mask = 0; mask < 8; ++mask) {
    forms.insert(Joined({mask & 1 ? c[F::kPrefix] : "", c[F::kGiven], mask & 2 ? middle : "",
                         c[F::kFamily], mask & 4 ? c[F::kSuffix] : ""},
                        " "));
  }
  return forms;
}

void AppendNote(std::string_view line, std::string* note) {
  if (line.empty()) return;
  if (!note->empty()) *note += "\r\n";
  *note += line;
}

}  // namespace

const VcardFieldInfo& InfoOf(VcardField field) { return kFields[static_cast<int>(field)]; }

VcardContact ContactOfCard(const VcardCard& card, const std::array<std::string, 3>& sublists) {
  VcardContact c;
  for (int i = 0; i < kVcardFieldCount; ++i) {
    if (kFields[i].type == T::kLogical) c.values[i] = "F";
  }
  std::string note;
  std::vector<std::string> extra;  // note lines after the card's own NOTE
  std::vector<const VcardProperty*> addresses;
  const VcardProperty* name = nullptr;
  std::string formatted;
  std::string full_middle;
  bool has_org = false;
  for (const VcardProperty& p : card.properties) {
    has_org = has_org || p.name == "ORG";
    if (p.name == "ADR") addresses.push_back(&p);
  }
  const VcardProperty* chosen_address = ChosenAddress(addresses, has_org);

  for (const VcardProperty& p : card.properties) {
    if (std::find(std::begin(kDropped), std::end(kDropped), p.name) != std::end(kDropped)) {
      if (p.name == "X-ROSTELLE-DATE") {
        std::string date = OneLine(p.value);
        if (date.size() == 8 &&
            std::all_of(date.begin(), date.end(), [](char d) { return d >= '0' && d <= '9'; })) {
          c[F::kDate] = date;
        } else {
          extra.push_back(NoteLine(p));
        }
      }
      continue;
    }
    if (p.name == "N" && name == nullptr) {
      name = &p;
    } else if (p.name == "FN" && formatted.empty()) {
      formatted = OneLine(VcardUnescape(p.value));
    } else if (p.name == "ORG" && c[F::kOrg].empty()) {
      c[F::kOrg] = Joined(VcardSplit(p.value, ';'), ", ");
    } else if (p.name == "TITLE" && c[F::kTitle].empty()) {
      c[F::kTitle] = OneLine(VcardUnescape(p.value));
    } else if (p.name == "ADR") {
      if (&p == chosen_address) {
        TakeAddress(p, &c);
      } else {
        VcardProperty flat = p;
        flat.value = VcardEscape(Joined(VcardSplit(p.value, ';'), ", "));
        extra.push_back(NoteLine(flat));
      }
    } else if (p.name == "TEL") {
      // The first of each type fills its field; a further one goes to the note.
      if (c[TelField(p)].empty()) {
        c[TelField(p)] = TelValue(p);
      } else {
        extra.push_back(NoteLine(p));
      }
    } else if (p.name == "NOTE") {
      AppendNote(MemoLines(Trim(VcardUnescape(p.value))), &note);
    } else if (p.name == "CATEGORIES") {
      std::vector<std::string> others;
      for (const std::string& category : VcardSplit(p.value, ',')) {
        std::string name_of = OneLine(category);
        bool matched = false;
        for (int i = 0; i < 3; ++i) {
          if (!sublists[i].empty() && EqualsIgnoringCase(name_of, Trim(sublists[i]))) {
            c.values[static_cast<int>(F::kList1) + i] = "T";
            matched = true;
          }
        }
        if (!matched && !name_of.empty()) others.push_back(name_of);
      }
      if (!others.empty()) extra.push_back("CATEGORIES: " + Joined(others, ","));
    } else if (p.name == "UID" && c.uid.empty()) {
      c.uid = OneLine(p.value);
    } else if (p.name.rfind("X-ROSTELLE-USER", 0) == 0 && p.name.size() == 16 &&
               p.name[15] >= '1' && p.name[15] <= '3' &&
               c.values[static_cast<int>(F::kUser1) + p.name[15] - '1'].empty()) {
      c.values[static_cast<int>(F::kUser1) + p.name[15] - '1'] = OneLine(VcardUnescape(p.value));
    } else {
      extra.push_back(NoteLine(p));
    }
  }

  if (name != nullptr) {
    std::vector<std::string> parts = VcardSplitRaw(name->value, ';');
    c[F::kFamily] = Component(parts, 0);
    c[F::kGiven] = Component(parts, 1);
    std::string middle = Component(parts, 2);
    full_middle = middle;
    c[F::kPrefix] = Component(parts, 3);
    c[F::kSuffix] = Component(parts, 4);
    // MI holds an initial: a longer middle name keeps its whole form in the note.
    if (CharacterCount(middle) <= 2) {
      c[F::kMiddle] = middle;
    } else {
      c[F::kMiddle] = middle.substr(0, FirstCharacterBytes(middle));
      extra.insert(extra.begin(), "Middle name: " + middle);
    }
  } else if (!formatted.empty()) {
    // No N (allowed from 4.0 on): the last word of the formatted name is taken as the family
    // name, the words before it as the given name.
    size_t blank = formatted.rfind(' ');
    c[F::kFamily] = blank == std::string::npos ? formatted : formatted.substr(blank + 1);
    c[F::kGiven] = blank == std::string::npos ? "" : Trim(formatted.substr(0, blank));
  }
  std::string composed = ComposedName(c);
  if (!formatted.empty() && !NameForms(c, full_middle).count(formatted)) {
    c[F::kFormatted] = formatted;
  }

  for (const std::string& name_skipped : card.skipped) {
    std::string line = name_skipped + ": (not kept)";
    if (std::find(extra.begin(), extra.end(), line) == extra.end()) extra.push_back(line);
  }
  if (!c.uid.empty() && note.find("UID: " + c.uid) == std::string::npos) {
    extra.push_back("UID: " + c.uid);
  }
  for (const std::string& line : extra) AppendNote(line, &note);
  c[F::kNote] = note;

  c[F::kLabel1] = composed.empty() ? formatted : composed;
  c[F::kLabel2] = c[F::kOrg];
  c[F::kLabel3] = c[F::kStreet];
  c[F::kLabel4] = c[F::kStreetMore];
  c[F::kLabel5] = Joined({c[F::kCity], c[F::kRegion], c[F::kPostcode]}, " ");
  c[F::kLabel6] = c[F::kCountry];
  return c;
}

bool VcardVersionFromText(std::string_view text, VcardVersion* version) {
  if (text == "3.0" || text == "3") {
    *version = VcardVersion::k30;
  } else if (text == "4.0" || text == "4") {
    *version = VcardVersion::k40;
  } else {
    return false;
  }
  return true;
}

std::string UidOfRecord(const VcardRecord& record, std::string_view table_name) {
  // A UID an earlier import left in the memo.
  size_t at = record.memo.find("UID: ");
  while (at != std::string::npos) {
    if (at == 0 || record.memo[at - 1] == '\n') {
      size_t end = record.memo.find_first_of("\r\n", at);
      std::string uid = Trim(record.memo.substr(at + 5, end == std::string::npos
                                                            ? std::string::npos
                                                            : end - at - 5));
      if (!uid.empty()) return uid;
    }
    at = record.memo.find("UID: ", at + 1);
  }
  // FNV-1a over what names the record, in two halves for 128 bits shown as a UUID.
  auto hash = [&](uint64_t seed) {
    uint64_t h = seed;
    auto add = [&h](std::string_view text) {
      for (unsigned char ch : text) {
        h ^= ch;
        h *= 1099511628211ULL;
      }
      h ^= 0x1F;
      h *= 1099511628211ULL;
    };
    add(table_name);
    for (const std::string* part : {&record.first, &record.last, &record.company,
                                    &record.mr_ms, &record.date, &record.postcode}) {
      add(TrimAscii(*part));
    }
    return h;
  };
  const uint64_t a = hash(14695981039346656037ULL), b = hash(0x9E3779B97F4A7C15ULL);
  std::string text = "urn:uuid:";
  auto hex = [&text](uint64_t value, int digits) {
    for (int i = digits - 1; i >= 0; --i) text += "0123456789abcdef"[(value >> (4 * i)) & 0xF];
  };
  hex(a >> 32, 8);
  text += '-';
  hex((a >> 16) & 0xFFFF, 4);
  text += "-5";
  hex(a & 0xFFF, 3);
  text += '-';
  hex(0x8000 | ((b >> 48) & 0x3FFF), 4);
  text += '-';
  hex(b & 0xFFFFFFFFFFFFULL, 12);
  return text;
}

void AppendFolded(std::string_view line, std::string* out) {
  size_t limit = 75;
  while (line.size() > limit) {
    size_t cut = limit;
    while (cut > 1 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out->append(line.substr(0, cut));
    out->append("\r\n ");
    line.remove_prefix(cut);
    limit = 74;  // the blank that opens a continuation counts
  }
  out->append(line);
  out->append("\r\n");
}

namespace {

// Blanks, tabs and line ends off both ends, by a plain loop (this runs for every field of
// every record an export writes).
std::string_view Stripped(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t begin = 0, end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// One property line at a time, written straight into the output and folded there when it
// comes out longer than a line may be (rare: most lines are short).
class CardLines {
 public:
  explicit CardLines(std::string* out) : out_(out) {}
  CardLines& Begin(std::string_view name) {
    start_ = out_->size();
    out_->append(name);
    out_->push_back(':');
    return *this;
  }
  CardLines& Raw(std::string_view text) {
    out_->append(text);
    return *this;
  }
  CardLines& Escaped(std::string_view text) {
    AppendVcardEscaped(text, out_);
    return *this;
  }
  void End() {
    if (out_->size() - start_ <= kFoldAt) {
      out_->append("\r\n");
      return;
    }
    const std::string line = out_->substr(start_);
    out_->resize(start_);
    AppendFolded(line, out_);
  }
  // A whole line of one escaped text, left out when the text is blank.
  void Text(std::string_view name, std::string_view value) {
    value = Stripped(value);
    if (!value.empty()) Begin(name).Escaped(value).End();
  }

 private:
  static constexpr size_t kFoldAt = 75;  // AppendFolded's first line
  std::string* out_;
  size_t start_ = 0;
};

}  // namespace

void AppendCard(const VcardRecord& r, VcardVersion version, std::string_view uid,
                std::string_view rev, const std::array<std::string, 3>& sublists,
                std::string* out) {
  const bool v4 = version == VcardVersion::k40;
  CardLines lines(out);
  out->append("BEGIN:VCARD\r\n");
  out->append(v4 ? "VERSION:4.0\r\n" : "VERSION:3.0\r\n");
  lines.Begin("UID").Raw(uid).End();
  std::string_view mail_name = Stripped(r.mail_name);
  std::string composed;
  if (mail_name.empty()) {
    composed = Joined({r.mr_ms, r.first, r.mi, r.last, r.honors}, " ");
    mail_name = composed;
  }
  lines.Begin("FN").Escaped(mail_name).End();
  lines.Begin("N").Escaped(Stripped(r.last)).Raw(";").Escaped(Stripped(r.first)).Raw(";")
      .Escaped(Stripped(r.mi)).Raw(";").Escaped(Stripped(r.mr_ms)).Raw(";")
      .Escaped(Stripped(r.honors)).End();
  lines.Text("ORG", r.company);
  lines.Text("TITLE", r.title);
  const std::string_view street1 = Stripped(r.address1), street2 = Stripped(r.address2);
  const std::string_view town = Stripped(r.town), county = Stripped(r.county),
                         postcode = Stripped(r.postcode), country = Stripped(r.country);
  if (!street1.empty() || !street2.empty() || !town.empty() || !county.empty() ||
      !postcode.empty() || !country.empty()) {
    const bool work = !Stripped(r.company).empty();
    lines.Begin(work ? (v4 ? "ADR;TYPE=work" : "ADR;TYPE=WORK")
                     : (v4 ? "ADR;TYPE=home" : "ADR;TYPE=HOME"))
        .Raw(";;")
        .Escaped(street1);
    if (!street2.empty()) {
      if (!street1.empty()) lines.Raw("\\n");
      lines.Escaped(street2);
    }
    lines.Raw(";").Escaped(town).Raw(";").Escaped(county).Raw(";").Escaped(postcode).Raw(";")
        .Escaped(country).End();
  }
  struct Phone {
    const std::string* value;
    const char* types3;
    const char* types4;
  } phones[] = {{&r.phone_home, "TEL;TYPE=HOME,VOICE", "TEL;TYPE=home,voice"},
                {&r.phone_work, "TEL;TYPE=WORK,VOICE", "TEL;TYPE=work,voice"},
                {&r.phone_fax, "TEL;TYPE=FAX", "TEL;TYPE=fax"},
                {&r.phone_car, "TEL;TYPE=CELL", "TEL;TYPE=cell"}};
  for (const Phone& p : phones) lines.Text(v4 ? p.types4 : p.types3, *p.value);
  bool any_list = false;
  for (int i = 0; i < 3; ++i) {
    if (!r.lists[i]) continue;
    if (!any_list) lines.Begin("CATEGORIES");
    if (any_list) lines.Raw(",");
    any_list = true;
    const std::string_view name = Stripped(sublists[i]);
    if (name.empty()) {
      lines.Raw("LIST" + std::to_string(i + 1));
    } else {
      lines.Escaped(name);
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
  const std::string_view date = Stripped(r.date);
  if (!date.empty()) lines.Begin("X-ROSTELLE-DATE").Raw(date).End();
  lines.Begin("REV").Raw(rev).End();
  out->append("END:VCARD\r\n");
}

}  // namespace rostelle
