// A card's values in the import's fields, and the card of a record on export.
#include "vcard/vcard_contact.h"

#include <algorithm>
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

namespace {

VcardRecordView ViewOf(const VcardRecord& r) {
  VcardRecordView v;
  v.set = VcardTextSet::kUtf8;
  v.mr_ms = r.mr_ms;
  v.first = r.first;
  v.mi = r.mi;
  v.last = r.last;
  v.honors = r.honors;
  v.mail_name = r.mail_name;
  v.title = r.title;
  v.company = r.company;
  v.address1 = r.address1;
  v.address2 = r.address2;
  v.town = r.town;
  v.county = r.county;
  v.postcode = r.postcode;
  v.country = r.country;
  v.phone_home = r.phone_home;
  v.phone_work = r.phone_work;
  v.phone_fax = r.phone_fax;
  v.phone_car = r.phone_car;
  v.user1 = r.user1;
  v.user2 = r.user2;
  v.user3 = r.user3;
  v.memo = r.memo;
  v.date = r.date;
  v.lists = r.lists;
  return v;
}

}  // namespace

std::string UidOfRecord(const VcardRecord& record, std::string_view table_name) {
  const VcardRecordView view = ViewOf(record);
  std::string uid(VcardUidMaker::MaxBytes(view), '\0');
  uid.resize(static_cast<size_t>(VcardUidMaker(table_name).Put(view, uid.data()) - uid.data()));
  return uid;
}

void AppendCard(const VcardRecord& record, VcardVersion version, std::string_view uid,
                std::string_view rev, const std::array<std::string, 3>& sublists,
                std::string* out) {
  const VcardRecordView view = ViewOf(record);
  VcardCardWriter writer(version, rev, sublists, "");
  const size_t start = out->size();
  out->resize(start + writer.MaxCardBytes(view) + kVcardBytesPerByte * uid.size());
  char* end = writer.PutCard(view, uid, out->data() + start);
  out->resize(static_cast<size_t>(end - out->data()));
}

void AppendFolded(std::string_view line, std::string* out) {
  const size_t start = out->size();
  out->resize(start + VcardFoldedBytes(line.size()));
  char* end = PutVcardFolded(line, out->data() + start);
  out->resize(static_cast<size_t>(end - out->data()));
}

}  // namespace rostelle
