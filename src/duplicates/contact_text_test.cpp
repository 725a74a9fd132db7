// The normal forms and the pair score on small cases.
#include "duplicates/contact_text.h"

#include <gtest/gtest.h>

#include "base/codepage.h"
#include "duplicates/nicknames.h"
#include "duplicates/pair_score.h"
#include "tables/layouts.h"

namespace rostelle {
namespace {

TEST(ContactText, FoldsCaseAccentsAndPunctuation) {
  struct Case {
    const char* utf8;
    const char* folded;
  } cases[] = {{"  O'Brien ", "o brien"}, {"JOSÉ", "jose"}, {"Müller-Lüdenscheidt", "muller ludenscheidt"},
               {"Straße", "strasse"}, {"", ""}, {"12a High St.", "12a high st"}};
  for (const Case& c : cases) EXPECT_EQ(FoldText(Utf8ToOem(c.utf8)), c.folded) << c.utf8;
}

TEST(ContactText, PhoneticKeysOfNamesThatSoundAlike) {
  EXPECT_EQ(PhoneticKey("smith"), PhoneticKey("smyth"));
  EXPECT_EQ(PhoneticKey("robert"), "R163");
  EXPECT_EQ(PhoneticKey("ashcraft"), "A261");
  EXPECT_NE(PhoneticKey("smith"), PhoneticKey("jones"));
  EXPECT_EQ(PhoneticKey(""), "");
}

TEST(ContactText, PhonesHouseNumbersAndPostcodes) {
  EXPECT_EQ(PhoneKey("0113 475 1230"), PhoneKey("+44 113-475-1230"));
  EXPECT_NE(PhoneKey("0113 475 1230"), PhoneKey("0113 475 1231"));
  EXPECT_EQ(PhoneKey("12345"), 0u);  // too short to tell people apart
  EXPECT_NE(PhoneKey("0123456"), PhoneKey("123456 7"));
  EXPECT_EQ(HouseNumber("Flat 3, 12 High St"), 3u);
  EXPECT_EQ(HouseNumber("12a High St"), 12u);
  EXPECT_EQ(HouseNumber("The Old Mill"), 0u);
  EXPECT_EQ(PostcodeKey("ls1 4ab"), "LS14AB");
  EXPECT_EQ(PostcodeKey(" LS1-4AB "), "LS14AB");
}

TEST(ContactText, EditDistanceCountsATranspositionOnce) {
  EXPECT_EQ(EditDistance("robert", "robret", 2), 1);
  EXPECT_EQ(EditDistance("smith", "smith", 2), 0);
  EXPECT_EQ(EditDistance("abcdef", "ghijkl", 2), 3);  // stops past the limit
}

TEST(Nicknames, ShippedTableKnowsTheCommonShortForms) {
  const NicknameTable& t = Nicknames();
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {{"bob", "robert", true},    {"bill", "william", true}, {"peggy", "margaret", true},
               {"liz", "elizabeth", true}, {"bert", "albert", true},  {"bert", "robert", true},
               {"mark", "mary", false},    {"albert", "robert", false}, {"john", "john", true}};
  for (const Case& c : cases) EXPECT_EQ(t.Equivalent(c.a, c.b), c.same) << c.a << " " << c.b;
  EXPECT_TRUE(t.Known("mark"));
  EXPECT_FALSE(t.Known("zebedee"));
  EXPECT_EQ(t.FullName("peggy"), "margaret");
}

ContactKey Key(std::map<int, std::string> fields) {
  RecordFormat format(AddressBookLayout());
  std::string record(static_cast<size_t>(format.record_length()), ' ');
  for (const auto& [position, value] : fields) {
    const FieldSlot& slot = format.field(position);
    record.replace(slot.offset, std::min<size_t>(value.size(), slot.desc.width),
                   Utf8ToOem(value).substr(0, slot.desc.width));
  }
  return MakeContactKey(format, record, 1);
}

TEST(PairScore, NamesMustAgreeAndTheAddressMustNotContradict) {
  std::map<int, std::string> base = {{abx::kFirst, "Robert"}, {abx::kLast, "Smith"},
                                     {abx::kAddress1, "12 High Street"}, {abx::kPostcode, "LS1 4AB"}};
  auto with = [&](std::map<int, std::string> changes) {
    std::map<int, std::string> f = base;
    for (auto& [k, v] : changes) f[k] = v;
    return Key(f);
  };
  ContactKey robert = Key(base);
  struct Case {
    const char* what;
    ContactKey other;
    bool matches;
  } cases[] = {
      {"nickname", with({{abx::kFirst, "Bob"}}), true},
      {"swapped", with({{abx::kFirst, "Smith"}, {abx::kLast, "Robert"}}), true},
      {"initial", with({{abx::kFirst, "R."}}), true},
      {"last-name typo", with({{abx::kLast, "Smtih"}}), true},
      {"postcode written otherwise", with({{abx::kPostcode, "ls14ab"}}), true},
      {"another known first name", with({{abx::kFirst, "Richard"}}), false},
      {"another house number", with({{abx::kAddress1, "14 High Street"}}), false},
      {"moved", with({{abx::kAddress1, "3 Mill Road"}, {abx::kPostcode, "YO1 2CD"}}), false},
  };
  for (const Case& c : cases) {
    PairScore s = ScorePair(robert, c.other, true);
    EXPECT_EQ(s.score >= kDefaultDuplicateThreshold, c.matches) << c.what << " " << s.score;
    if (c.matches) {
      EXPECT_FALSE(s.reasons.empty()) << c.what;
    }
  }
  // A shared phone number speaks for one person who moved.
  std::map<int, std::string> phoned = base;
  phoned[abx::kPhoneHome] = "0113 4751230";
  ContactKey a = Key(phoned);
  phoned[abx::kAddress1] = "3 Mill Road";
  phoned[abx::kPostcode] = "YO1 2CD";
  PairScore moved = ScorePair(a, Key(phoned), true);
  EXPECT_GE(moved.score, kDefaultDuplicateThreshold);
  EXPECT_EQ(moved.reasons.back(), "same phone number");
}

}  // namespace
}  // namespace rostelle
