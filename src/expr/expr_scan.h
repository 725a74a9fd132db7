// Tests a compiled condition on many stored records at once. The shapes conditions mostly take
// (a constant text contained in a field, a field equal to a constant, either alone or as one
// part of an .AND.) are checked straight on the field's bytes, case-blind where upper() asks
// for it; whatever they leave undecided goes to the evaluator. The answers are the evaluator's.
#ifndef ROSTELLE_EXPR_EXPR_SCAN_H_
#define ROSTELLE_EXPR_EXPR_SCAN_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "expr/expr_program.h"

namespace rostelle::expr {

class RecordScan {
 public:
  // `program` must outlive the scan and stay unchanged.
  explicit RecordScan(const Program& program);

  // The index of the first of `count` records of `length` bytes each, stored back to back at
  // `records`, that satisfies the program; `count` when none does. For programs that read no
  // memo field (memo text reads as empty here).
  size_t FindFirst(const char* records, size_t length, size_t count) const;

  // Whether a check on the field bytes runs before (or instead of) the evaluator.
  bool has_direct_test() const { return kind_ != Kind::kNone; }

 private:
  enum class Kind {
    kNone,      // the evaluator alone
    kNever,     // no record can satisfy the direct test
    kContains,  // needle_ (as read) occurs in the field (as read through map_)
    kPrefix,    // the first needle_.size() bytes of the field (through map_) are needle_
  };

  size_t FindContaining(const char* records, size_t length, size_t count) const;
  bool HasPrefix(const char* field) const;

  const Program& program_;
  Kind kind_ = Kind::kNone;
  bool decides_ = false;  // the direct test is the whole condition
  int offset_ = 0;        // of the field in the record
  int width_ = 0;
  const unsigned char* map_ = nullptr;  // how the field's bytes are read: identity or upper
  std::string needle_;                  // as the comparison reads it
  // The bytes that read as the needle's first and last byte (up to four each; more: none).
  unsigned char first_set_[4] = {};
  unsigned char last_set_[4] = {};
  int first_count_ = 0;
  int last_count_ = 0;
};

}  // namespace rostelle::expr

#endif  // ROSTELLE_EXPR_EXPR_SCAN_H_
