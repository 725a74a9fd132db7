// Evaluation allocates nothing: every form is tested on records while global operator new
// counts. (This file replaces operator new for the whole test program; the counter is only
// read around evaluation.)
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "expr/expr_test_records.h"
#include "expr/filter.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace rostelle::expr {
namespace {

TEST(FilterAllocTest, EvaluationDoesNotAllocate) {
  const RecordFormat format(testing::AddressBookFields());
  const std::string records[] = {
      testing::RecordBuilder(format).Set("LAST", "Goldsmith").Set("LIST1", "T")
          .Set("DATE", "19930102").Set("MEMO", "1").bytes(),
      testing::RecordBuilder(format).Set("LAST", "Jones").Set("COMPANY", "\"Q\"").Deleted().bytes(),
  };
  const char* texts[] = {
      "upper(\"smith\")$upper(LAST)",
      "\"smith\"$LAST.OR.LAST=\"Jo\"",
      "upper(LAST)>=upper(\"h\").AND.!empty(COMPANY)",
      "DATE<=ctod(\"01/02/93\").OR.empty(DATE)",
      "list1=.t..and.deleted().OR.LIST2<>.T.",
      "chr(34)$COMPANY.OR.COMPANY=chr(34)",
      "upper(\"FAIR\")$upper(MEMO).OR.empty(MEMO)",
  };
  const MemoReader memo = [](int, std::string_view) { return std::string_view("Met at the fair"); };
  for (const char* text : texts) {
    CompileResult result = Compile(text, format, DateFormat::kAmerican, 2026);
    ASSERT_TRUE(result.ok()) << text;
    const Filter& filter = *result.filter;
    const long before = allocations.load();
    int matches = 0;
    for (int round = 0; round < 100; ++round) {
      for (const std::string& record : records) matches += filter.Matches(record, memo);
    }
    EXPECT_EQ(allocations.load(), before) << text;
    EXPECT_GT(matches, 0) << text;
  }
}

}  // namespace
}  // namespace rostelle::expr
