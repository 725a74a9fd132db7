// Taking the finder's key from a stored record.
#include "duplicates/contact_key.h"

#include <algorithm>
#include <cstring>

#include "duplicates/contact_text.h"
#include "duplicates/nicknames.h"

namespace rostelle {
namespace {

std::string_view Field(const RecordFormat& format, std::string_view record, int position) {
  const FieldSlot& slot = format.fields()[static_cast<size_t>(position - 1)];
  if (static_cast<size_t>(slot.offset + slot.desc.width) > record.size()) return {};
  return record.substr(slot.offset, slot.desc.width);
}

}  // namespace

uint32_t SoundCode(std::string_view folded) {
  uint32_t code = 0;
  for (char c : PhoneticKey(folded)) code = code << 8 | static_cast<unsigned char>(c);
  return code;
}

ContactKey MakeContactKey(const RecordFormat& format, std::string_view record, uint32_t recno) {
  ContactKey key;
  key.recno = recno;
  key.first = FoldText(Field(format, record, abx::kFirst));
  std::string last = FoldText(Field(format, record, abx::kLast));
  for (char c : last) {
    if (c != ' ') key.last.push_back(c);
  }
  key.last_sound = SoundCode(key.last);
  key.first_groups = Nicknames().Groups(key.first);
  key.last_groups = Nicknames().Groups(key.last);
  key.postcode = PostcodeKey(Field(format, record, abx::kPostcode));
  std::string_view address1 = Field(format, record, abx::kAddress1);
  key.house = HouseNumber(address1);
  key.street = FoldText(address1);
  std::string address2 = FoldText(Field(format, record, abx::kAddress2));
  if (!address2.empty()) {
    if (!key.street.empty()) key.street.push_back(' ');
    key.street += address2;
  }
  std::string company = FoldText(Field(format, record, abx::kCompany));
  if (!company.empty()) {
    uint64_t hash = kFnvOffset;
    for (char c : company) hash = (hash ^ static_cast<unsigned char>(c)) * kFnvPrime;
    key.company = hash | 1;
  }
  for (int i = 0; i < 4; ++i) {
    key.phones[static_cast<size_t>(i)] = PhoneKey(Field(format, record, abx::kPhoneHome + i));
  }
  key.fingerprint = RecordFingerprint(format, record);
  return key;
}

uint64_t RecordFingerprint(const RecordFormat& format, std::string_view record) {
  std::string bytes(record.substr(record.empty() ? 0 : 1));
  for (const FieldSlot& slot : format.fields()) {
    if (slot.desc.type == FieldType::kMemo && slot.offset >= 1 &&
        static_cast<size_t>(slot.offset + slot.desc.width) <= record.size()) {
      std::fill_n(bytes.begin() + (slot.offset - 1), slot.desc.width, ' ');
    }
  }
  // Eight bytes a step, then the tail: the record is long and every record is hashed.
  uint64_t hash = kFnvOffset ^ bytes.size();
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i, 8);
    hash = (hash ^ word) * kFnvPrime;
    hash ^= hash >> 29;
  }
  for (; i < bytes.size(); ++i) hash = (hash ^ static_cast<unsigned char>(bytes[i])) * kFnvPrime;
  return hash ^ (hash >> 32);
}

}  // namespace rostelle
