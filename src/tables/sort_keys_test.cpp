// Sort-order keys: expression texts, and the order they put records in.
#include "tables/sort_keys.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tables/layouts.h"

namespace rostelle {
namespace {

// A stored Address Book record with the given first name, last name and company.
std::string Record(const RecordFormat& f, std::string first, std::string last,
                   std::string company) {
  std::string rec(f.record_length(), ' ');
  // Replaces as many bytes as the value has, so the record keeps its length. A value wider than
  // its field would spill into the next one.
  auto put = [&](int pos, const std::string& v) { rec.replace(f.field(pos).offset, v.size(), v); };
  put(2, first);
  put(4, last);
  put(8, company);
  return rec;
}

TEST(SortKeysTest, ExpressionTextsAndLengths) {
  RecordFormat ab(AddressBookLayout());
  RecordFormat gen(GenericLayout());
  struct Case {
    int kind, order;
    const char* text;
    int length;
    const char* path;
  } cases[] = {
      {0, 1, "substr(alltrim(upper(FIRST+LAST+COMPANY))+space(67), 1, 67)", 67, "/d/velradd.x01"},
      {0, 2, "substr(alltrim(upper(LAST+FIRST+COMPANY))+space(67), 1, 67)", 67, "/d/velradd.x02"},
      {0, 3, "substr(alltrim(upper(COMPANY+LAST+FIRST))+space(67), 1, 67)", 67, "/d/velradd.x03"},
      {0, 4, "upper(POSTCODE+COUNTY)", 25, "/d/velradd.x04"},
      {0, 5, "upper(USER1+LAST+FIRST)", 67, "/d/velradd.x05"},
      {0, 6, "DATE", 8, "/d/velradd.x06"},
      {1, 1, "upper(LINE1)", 36, "/d/velradd.g01"},
  };
  for (const Case& c : cases) {
    // Order numbers count from 1 and the list is in number order, so order n sits at index n - 1.
    const OrderSpec& order_spec = OrdersOfKind(c.kind)[c.order - 1];
    OrderKeyBuilder b(order_spec, c.kind == 0 ? ab : gen);
    EXPECT_EQ(b.expression(), c.text) << c.kind << "/" << c.order;
    // The length is the sum of the widths of the fields in the key, so orders 1 to 3, which use
    // the same three fields in different sequence, all come to 67.
    EXPECT_EQ(b.key_length(), c.length) << c.kind << "/" << c.order;
    EXPECT_EQ(IndexPath("/d/velradd.dbf", order_spec), c.path) << c.kind << "/" << c.order;
  }
}

// With both names blank, the key of "Acme Ltd" would start with blanks and sort ahead of every
// name. Dropping them makes the company the start of the key, so it falls between "ABEL" and
// "ADAM". "Baker", who has only a last name, moves up in the same way.
TEST(SortKeysTest, FirstNameOrderSortsACompanyOnlyRecordByCompany) {
  RecordFormat f(AddressBookLayout());
  OrderKeyBuilder b(OrdersOfKind(0)[0], f);
  std::vector<std::pair<std::string, std::string>> keyed;  // key, label
  for (auto [first, last, company, label] :
       {std::tuple{"Adam", "Zed", "", "AD"}, std::tuple{"", "", "Acme Ltd", "AC"},
        std::tuple{"abel", "Young", "", "AB"}, std::tuple{"", "Baker", "", "BA"}}) {
    std::string key;
    b.Build(Record(f, first, last, company), &key);
    // The key keeps its full length even when leading blanks were dropped, because the same number
    // is added at the end.
    ASSERT_EQ(key.size(), 67u);
    keyed.emplace_back(key, label);
  }
  // Pairs compare by key first. Upper-casing puts "abel" ahead of "Adam", where raw bytes would
  // sort the lower-case letter last.
  std::stable_sort(keyed.begin(), keyed.end());
  std::vector<std::string> order;
  for (auto& k : keyed) order.push_back(k.second);
  EXPECT_EQ(order, (std::vector<std::string>{"AB", "AC", "AD", "BA"}));
}

}  // namespace
}  // namespace rostelle
