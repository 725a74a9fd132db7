// What the duplicate finder knows of one Address Book record: its name, address, phones and
// company in the normal forms of contact_text.h, taken once from the stored bytes, and the
// fingerprint that names the record in remembered "not duplicates" pairs.
#ifndef ROSTELLE_DUPLICATES_CONTACT_KEY_H_
#define ROSTELLE_DUPLICATES_CONTACT_KEY_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tables/field.h"

namespace rostelle {

// Field positions of the Address Book layout the finder reads.
namespace abx {
inline constexpr int kFirst = 2;
inline constexpr int kLast = 4;
inline constexpr int kCompany = 8;
inline constexpr int kAddress1 = 9;
inline constexpr int kAddress2 = 10;
inline constexpr int kPostcode = 13;
inline constexpr int kPhoneHome = 15;
inline constexpr int kPhoneCar = 18;
inline constexpr int kMemo = 25;
}  // namespace abx

struct ContactKey {
  uint32_t recno = 0;
  std::string first;    // folded, words joined by blanks
  std::string last;     // folded, without blanks ("O'Brien" -> "obrien")
  uint32_t last_sound = 0;  // SoundCode of `last`
  const std::vector<uint32_t>* first_groups = nullptr;  // nickname groups, null when unknown
  const std::vector<uint32_t>* last_groups = nullptr;   // of `last` as a first name
  std::string postcode;  // PostcodeKey
  uint32_t house = 0;    // of ADDRESS1
  std::string street;    // ADDRESS1 and ADDRESS2 folded
  uint64_t company = 0;  // a hash of the folded company, 0 for none
  std::array<uint64_t, 4> phones{};  // PhoneKey of the four phone fields
  uint64_t fingerprint = 0;
};

// FNV-1a, the hash of the keys and blocks.
inline constexpr uint64_t kFnvOffset = 14695981039346656037ull;
inline constexpr uint64_t kFnvPrime = 1099511628211ull;

// The phonetic key of a folded name packed in four bytes (0 for none), as keys store it.
uint32_t SoundCode(std::string_view folded);

// The key of a stored Address Book record (deleted flag first) of `format`.
ContactKey MakeContactKey(const RecordFormat& format, std::string_view record, uint32_t recno);

// A 64-bit hash of the record's bytes after the deleted flag, memo references left out: the
// same record keeps it while nobody changes it, whatever its number.
uint64_t RecordFingerprint(const RecordFormat& format, std::string_view record);

}  // namespace rostelle

#endif  // ROSTELLE_DUPLICATES_CONTACT_KEY_H_
