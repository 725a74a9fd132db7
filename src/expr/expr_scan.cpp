// Direct tests on field bytes for the common shapes of conditions, the evaluator for the rest.
#include "expr/expr_scan.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "expr/expr_eval.h"
#include "expr/expr_text.h"

namespace rostelle::expr {
namespace {

// A text operand with its upper() calls looked through: a character field or a constant.
struct TextOperand {
  bool field = false;
  bool constant = false;
  bool upper = false;
  int offset = 0;
  int width = 0;
  std::string_view text;  // the constant's bytes
};

TextOperand Resolve(const Program& program, int index) {
  TextOperand operand;
  while (index >= 0 && program.code[index].op == Op::kUpper) {
    operand.upper = true;
    index = program.code[index].first;
  }
  if (index < 0) return operand;
  const Instr& in = program.code[index];
  if (in.op == Op::kCharField) {
    operand.field = true;
    operand.offset = in.offset;
    operand.width = in.width;
  } else if (in.op == Op::kConstText) {
    operand.constant = true;
    operand.text = std::string_view(program.pool).substr(in.text_begin, in.text_size);
  }
  return operand;
}

const unsigned char* MapOf(bool upper) { return CaseMap(upper); }

std::string Mapped(std::string_view text, bool upper) {
  const unsigned char* map = MapOf(upper);
  std::string out(text);
  for (char& c : out) c = static_cast<char>(map[static_cast<unsigned char>(c)]);
  return out;
}

// The bytes that `map` reads as `target`; false when there are more than four.
bool Preimages(const unsigned char* map, unsigned char target, unsigned char (&set)[4],
               int* count) {
  *count = 0;
  for (int b = 0; b < 256; ++b) {
    if (map[b] != target) continue;
    if (*count == 4) {
      *count = 0;
      return false;
    }
    set[(*count)++] = static_cast<unsigned char>(b);
  }
  return true;
}

#if defined(__SSE2__)
// Lanes of `bytes` equal to one of set[0..count).
inline __m128i MatchAny(__m128i bytes, const __m128i (&set)[4], int count) {
  __m128i hit = _mm_cmpeq_epi8(bytes, set[0]);
  for (int k = 1; k < count; ++k) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, set[k]));
  return hit;
}
#endif

}  // namespace

RecordScan::RecordScan(const Program& program) : program_(program) {
  if (program.root < 0 || program.uses_memo) return;
  // The direct test: the root itself, or the first operand of an .AND. at the root that has a
  // shape it knows (a part every satisfying record must pass).
  auto try_leaf = [this](int index) {
    const Instr& in = program_.code[index];
    if (in.op == Op::kContains) {
      const TextOperand needle = Resolve(program_, in.first);
      const TextOperand hay = Resolve(program_, in.second);
      if (!needle.constant || !hay.field || needle.text.empty()) return false;
      offset_ = hay.offset;
      width_ = hay.width;
      map_ = MapOf(hay.upper);
      needle_ = Mapped(needle.text, needle.upper);
      if (needle_.size() > static_cast<size_t>(width_)) {
        kind_ = Kind::kNever;
        return true;
      }
      kind_ = Kind::kContains;
      if (!Preimages(map_, static_cast<unsigned char>(needle_.front()), first_set_,
                     &first_count_) ||
          !Preimages(map_, static_cast<unsigned char>(needle_.back()), last_set_, &last_count_)) {
        first_count_ = last_count_ = 0;
      }
      return true;
    }
    if (in.op == Op::kCompareText && in.compare == CompareOp::kEqual) {
      // The prefix rule: equal over the shorter length, and the right side not the longer.
      const TextOperand left = Resolve(program_, in.first);
      const TextOperand right = Resolve(program_, in.second);
      const TextOperand* field = left.field ? &left : right.field ? &right : nullptr;
      const TextOperand* constant = left.constant ? &left : right.constant ? &right : nullptr;
      if (field == nullptr || constant == nullptr) return false;
      offset_ = field->offset;
      width_ = field->width;
      map_ = MapOf(field->upper);
      const size_t c = constant->text.size(), w = static_cast<size_t>(width_);
      const bool right_longer = field == &left ? c > w : w > c;
      if (right_longer) {
        kind_ = Kind::kNever;
        return true;
      }
      needle_ = Mapped(constant->text.substr(0, std::min(c, w)), constant->upper);
      kind_ = Kind::kPrefix;
      return true;
    }
    return false;
  };
  const Instr& root = program.code[program.root];
  if (try_leaf(program.root)) {
    decides_ = true;
  } else if (root.op == Op::kAnd) {
    for (int k = 0; k < root.count; ++k) {
      if (try_leaf(program.operands[root.first + k])) break;
    }
  }
}

size_t RecordScan::FindContaining(const char* records, size_t length, size_t count) const {
  const size_t n = needle_.size();
  const size_t last = static_cast<size_t>(width_) - n;  // the last place the needle may start
  const unsigned char* needle = reinterpret_cast<const unsigned char*>(needle_.data());
  const char* limit = records + length * count;
  auto rest_matches = [&](const unsigned char* at) {
    for (size_t k = 1; k + 1 < n; ++k) {
      if (map_[at[k]] != needle[k]) return false;
    }
    return true;
  };
  // Whether the needle starts somewhere in [start, last] of `field`, one place at a time.
  auto scalar_from = [&](const unsigned char* field, size_t start) {
    for (; start <= last; ++start) {
      if (map_[field[start]] != needle[0] || map_[field[start + n - 1]] != needle[n - 1]) {
        continue;
      }
      if (rest_matches(field + start)) return true;
    }
    return false;
  };
#if defined(__SSE2__)
  if (first_count_ > 0) {
    __m128i first[4], final[4];
    for (int k = 0; k < first_count_; ++k) {
      first[k] = _mm_set1_epi8(static_cast<char>(first_set_[k]));
    }
    for (int k = 0; k < last_count_; ++k) {
      final[k] = _mm_set1_epi8(static_cast<char>(last_set_[k]));
    }
    for (size_t i = 0; i < count; ++i) {
      const char* field = records + i * length + offset_;
      const unsigned char* bytes = reinterpret_cast<const unsigned char*>(field);
      // Sixteen places at a time: the needle's first and last byte where they must be.
      size_t start = 0;
      bool found = false;
      for (; start <= last && field + start + n - 1 + 16 <= limit; start += 16) {
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + start));
        const __m128i tail =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + start + n - 1));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
            MatchAny(head, first, first_count_), MatchAny(tail, final, last_count_))));
        if (last - start < 15) mask &= (1u << (last - start + 1)) - 1;
        for (; mask != 0; mask &= mask - 1) {
          if (rest_matches(bytes + start + __builtin_ctz(mask))) {
            found = true;
            break;
          }
        }
        if (found) break;
      }
      if (found || scalar_from(bytes, start)) {
        if (decides_ || Evaluate(program_, std::string_view(records + i * length, length),
                                 nullptr)) {
          return i;
        }
      }
    }
    return count;
  }
#endif
  for (size_t i = 0; i < count; ++i) {
    const char* record = records + i * length;
    if (!scalar_from(reinterpret_cast<const unsigned char*>(record + offset_), 0)) continue;
    if (decides_ || Evaluate(program_, std::string_view(record, length), nullptr)) return i;
  }
  return count;
}

bool RecordScan::HasPrefix(const char* field) const {
  if (map_ == CaseMap(false)) return std::memcmp(field, needle_.data(), needle_.size()) == 0;
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(field);
  for (size_t i = 0; i < needle_.size(); ++i) {
    if (map_[bytes[i]] != static_cast<unsigned char>(needle_[i])) return false;
  }
  return true;
}

size_t RecordScan::FindFirst(const char* records, size_t length, size_t count) const {
  if (program_.root < 0 || length < static_cast<size_t>(program_.record_length)) return count;
  switch (kind_) {
    case Kind::kNever: return count;
    case Kind::kContains: return FindContaining(records, length, count);
    case Kind::kPrefix:
      for (size_t i = 0; i < count; ++i) {
        const char* record = records + i * length;
        if (!HasPrefix(record + offset_)) continue;
        if (decides_ || Evaluate(program_, std::string_view(record, length), nullptr)) return i;
      }
      return count;
    case Kind::kNone: break;
  }
  for (size_t i = 0; i < count; ++i) {
    if (Evaluate(program_, std::string_view(records + i * length, length), nullptr)) return i;
  }
  return count;
}

}  // namespace rostelle::expr
