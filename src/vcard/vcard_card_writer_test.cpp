// Cards written from a table's stored bytes (code page 437, blank padded): the same card as from
// the record's UTF-8 text, lines folded at the last whole character within 75 octets wherever
// a character of two or three bytes or an escape meets the fold, and UIDs as earlier versions
// derived them.
#include "vcard/vcard_card_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "base/codepage.h"
#include "vcard/vcard_contact.h"

namespace rostelle {
namespace {

const std::array<std::string, 3> kSublists = {"Friends", "", "Fa,mily"};
constexpr char kRev[] = "20270105T010000Z";

std::string Padded(std::string_view oem, size_t width) {
  std::string field(oem);
  field.resize(width, ' ');
  return field;
}

// Fields as a table stores them, and the same record as UTF-8 text.
struct StoredRecord {
  std::array<std::string, 23> fields;  // in VcardRecordView's order, memo and date included
  std::array<bool, 3> lists{};

  VcardRecordView View() const {
    VcardRecordView v;
    v.set = VcardTextSet::kOem;
    for (size_t i = 0; i < fields.size(); ++i) v.*kVcardRecordTexts[i] = fields[i];
    v.lists = lists;
    return v;
  }
  // As the export read records before it wrote from their bytes: each text without its
  // padding, in UTF-8; the date's bytes as they are.
  VcardRecord Utf8() const {
    auto text = [this](int i) {
      std::string_view f = fields[i];
      while (!f.empty() && f.back() == ' ') f.remove_suffix(1);
      while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
      return OemToUtf8(f);
    };
    VcardRecord r;
    std::string* texts[] = {&r.mr_ms,    &r.first,      &r.mi,         &r.last,
                            &r.honors,   &r.mail_name,  &r.title,      &r.company,
                            &r.address1, &r.address2,   &r.town,       &r.county,
                            &r.postcode, &r.country,    &r.phone_home, &r.phone_work,
                            &r.phone_fax, &r.phone_car, &r.user1,      &r.user2,
                            &r.user3};
    for (int i = 0; i < 21; ++i) *texts[i] = text(i);
    r.memo = OemToUtf8(fields[21]);
    r.date = std::string(fields[22].substr(0, fields[22].find(' ')));
    r.lists = lists;
    return r;
  }
};

std::string CardOf(const VcardRecordView& view, VcardVersion version) {
  VcardCardWriter writer(version, kRev, kSublists, "book.dbf");
  std::string out(writer.MaxCardBytes(view), '\0');
  out.resize(static_cast<size_t>(writer.PutCard(view, out.data()) - out.data()));
  return out;
}

TEST(VcardCardWriterTest, StoredBytesGiveTheCardOfTheirUtf8Text) {
  StoredRecord s;
  const char* oem[] = {" Dr\x82 ", "\tJ\x81rgen\r\n", "\xC4", "M\x81ller\r\nSmith ", "x,y;z\\",
                       "", "Ch\x82" "f, \xC9quipe\n", "\x94l; \xAB\xBB", "\xB0\xB1\xB2 1",
                       "Apt \xE1", "K\x94ln", "NRW", "50667\t", "Deutschland", "+49 \xF8",
                       "", "fax", "", "\xA8u1?", "a\rb", "u3", "", "20240229"};
  for (size_t i = 0; i < 23; ++i) s.fields[i] = Padded(oem[i], i == 21 || i == 22 ? 8 : 36);
  s.fields[21] = "Line \x82one\r\nUID no\r\n\r\n  ";
  for (bool with_name : {false, true}) {
    s.fields[5] = Padded(with_name ? "The M\x81llers\r\n" : "", 36);
    s.lists = {true, true, with_name};
    const VcardRecord utf8 = s.Utf8();
    for (VcardVersion version : {VcardVersion::k30, VcardVersion::k40}) {
      std::string want;
      AppendCard(utf8, version, UidOfRecord(utf8, "book.dbf"), kRev, kSublists, &want);
      EXPECT_EQ(CardOf(s.View(), version), want) << with_name;
    }
  }
}

// The NOTE line of a card.
std::string NoteLines(const std::string& card) {
  const size_t begin = card.find("\r\nNOTE:") + 2;
  size_t end = begin;
  do {
    end = card.find("\r\n", end) + 2;
  } while (card[end] == ' ');
  return card.substr(begin, end - begin);
}

size_t CharacterBytes(unsigned char lead) { return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : 3; }

TEST(VcardCardWriterTest, LinesFoldAtTheLastWholeCharacterWithin75Octets) {
  // A two-byte letter, a three-byte box character and an escape at every place around the fold.
  for (size_t lead = 60; lead <= 80; ++lead) {
    StoredRecord s;
    s.fields[3] = "Smith";
    s.fields[21] = std::string(lead, 'x') + "\x82\xC4,\x82\xC4" + std::string(150, 'y');
    const std::string logical = "NOTE:" + std::string(lead, 'x') +
                                "\xC3\xA9\xE2\x94\x80\\,\xC3\xA9\xE2\x94\x80" +
                                std::string(150, 'y');
    const std::string folded = NoteLines(CardOf(s.View(), VcardVersion::k40));
    std::string unfolded;
    size_t at = 0;
    while (at < folded.size()) {
      const size_t end = folded.find("\r\n", at);
      const bool first = at == 0;
      const std::string physical = folded.substr(at, end - at);
      const std::string content = first ? physical : physical.substr(1);
      ASSERT_LE(physical.size(), 75u) << lead;
      ASSERT_FALSE(content.empty()) << lead;
      EXPECT_NE(static_cast<unsigned char>(content[0]) & 0xC0, 0x80) << lead;
      unfolded += content;
      // Folded no earlier than it must: the next character would not have fitted.
      if (end + 2 < folded.size() && unfolded.size() < logical.size()) {
        const size_t next = CharacterBytes(static_cast<unsigned char>(logical[unfolded.size()]));
        EXPECT_GT(physical.size() + next, 75u) << lead << " line " << physical;
      }
      at = end + 2;
    }
    EXPECT_EQ(unfolded, logical) << lead;
  }
}

TEST(VcardCardWriterTest, UidsAreThoseEarlierVersionsDerived) {
  struct Case {
    const char* first;
    const char* last;
    const char* company;
    const char* mr_ms;
    const char* date;
    const char* postcode;
    const char* uid;
  } cases[] = {
      {"Bob", "Smith", "", "", "19991231", "", "urn:uuid:39bc8cb8-9ad5-56bc-ac1a-c17c3735f52c"},
      {"Zo\x89", "\x8Fngstr\x94m", "Smith; Sons, Ltd", "Mrs", "20240229", "62704",
       "urn:uuid:4c4f745f-07d7-5c67-9f70-06bc0e120a57"},
      {"", "", "Acme", "", "", "", "urn:uuid:b1fbd51c-5990-54eb-8a1d-302aec7cf8db"},
  };
  for (const Case& c : cases) {
    StoredRecord s;
    s.fields[1] = Padded(c.first, 13);
    s.fields[3] = Padded(c.last, 18);
    s.fields[7] = Padded(c.company, 36);
    s.fields[0] = Padded(c.mr_ms, 10);
    s.fields[22] = Padded(c.date, 8);
    s.fields[12] = Padded(c.postcode, 10);
    const std::string card = CardOf(s.View(), VcardVersion::k30);
    EXPECT_NE(card.find(std::string("\r\nUID:") + c.uid + "\r\n"), std::string::npos) << card;
    const VcardRecord utf8 = s.Utf8();
    EXPECT_EQ(UidOfRecord(utf8, "book.dbf"), c.uid);
  }
}

}  // namespace
}  // namespace rostelle
