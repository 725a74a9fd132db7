// A record's UID: the one its memo keeps, else FNV-1a over what names the record, in two
// halves for 128 bits shown as a version 5 UUID.
#include "vcard/vcard_uid.h"

#include "base/ascii.h"

namespace rostelle {
namespace {

constexpr uint64_t kPrime = 1099511628211ULL;
constexpr uint64_t kSeeds[2] = {14695981039346656037ULL, 0x9E3779B97F4A7C15ULL};
constexpr char kUuidPrefix[] = "urn:uuid:";
constexpr size_t kDerivedBytes = sizeof kUuidPrefix - 1 + 36;

// The UID an earlier import left in `memo` ("UID: " opening a line), or empty.
std::string_view UidInMemo(std::string_view memo) {
  for (size_t at = memo.find("UID: "); at != std::string_view::npos;
       at = memo.find("UID: ", at + 1)) {
    if (at != 0 && memo[at - 1] != '\n') continue;
    const size_t end = memo.find_first_of("\r\n", at);
    const std::string_view uid =
        TrimAscii(memo.substr(at + 5, end == std::string_view::npos ? end : end - at - 5));
    if (!uid.empty()) return uid;
  }
  return {};
}

// Both halves' hashes, fed the same bytes.
struct Halves {
  uint64_t h[2];
  void Add(unsigned char c) {
    h[0] = (h[0] ^ c) * kPrime;
    h[1] = (h[1] ^ c) * kPrime;
  }
  // A text's bytes (in UTF-8 where `forms` says so) and the separator after it.
  void AddText(std::string_view text, const VcardByteForms* forms) {
    for (char c : text) {
      const unsigned char b = static_cast<unsigned char>(c);
      if (b < 0x80 || forms == nullptr) {
        Add(b);
      } else {
        const VcardByteForm& form = (*forms)[b];
        for (int i = 0; i < form.length; ++i) Add(static_cast<unsigned char>(form.bytes[i]));
      }
    }
    Add(0x1F);
  }
};

char* PutHex(uint64_t value, int digits, char* p) {
  for (int i = digits - 1; i >= 0; --i) *p++ = "0123456789abcdef"[(value >> (4 * i)) & 0xF];
  return p;
}

}  // namespace

VcardUidMaker::VcardUidMaker(std::string_view table_name) {
  Halves halves{{kSeeds[0], kSeeds[1]}};
  halves.AddText(table_name, nullptr);
  seeded_[0] = halves.h[0];
  seeded_[1] = halves.h[1];
}

size_t VcardUidMaker::MaxBytes(const VcardRecordView& record) {
  return kDerivedBytes + 3 * record.memo.size();
}

char* VcardUidMaker::Put(const VcardRecordView& r, char* p) const {
  const std::string_view kept = UidInMemo(r.memo);
  if (!kept.empty()) return PutVcardUtf8(kept, r.set, p);
  // The forms give the UTF-8 of a code page 437 byte; UTF-8 and the date go in as they are.
  const VcardByteForms* forms = r.set == VcardTextSet::kOem ? &EscapedForms(r.set) : nullptr;
  Halves halves{{seeded_[0], seeded_[1]}};
  for (std::string_view text : {r.first, r.last, r.company, r.mr_ms}) {
    halves.AddText(VcardStripped(text), forms);
  }
  halves.AddText(VcardStripped(r.date), nullptr);
  halves.AddText(VcardStripped(r.postcode), forms);
  const uint64_t a = halves.h[0], b = halves.h[1];
  for (char c : std::string_view(kUuidPrefix)) *p++ = c;
  p = PutHex(a >> 32, 8, p);
  *p++ = '-';
  p = PutHex((a >> 16) & 0xFFFF, 4, p);
  *p++ = '-';
  *p++ = '5';
  p = PutHex(a & 0xFFF, 3, p);
  *p++ = '-';
  p = PutHex(0x8000 | ((b >> 48) & 0x3FFF), 4, p);
  *p++ = '-';
  return PutHex(b & 0xFFFFFFFFFFFFULL, 12, p);
}

}  // namespace rostelle
