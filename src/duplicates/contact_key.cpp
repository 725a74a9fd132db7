// Taking the finder's key from a stored record.
#include "duplicates/contact_key.h"

#include "duplicates/contact_text.h"
#include "duplicates/nicknames.h"

namespace rostelle {
namespace {

std::string_view Field(const RecordFormat& format, std::string_view record, int position) {
  const FieldSlot& slot = format.fields()[static_cast<size_t>(position - 1)];
  if (static_cast<size_t>(slot.offset + slot.desc.width) > record.size()) return {};
  return record.substr(slot.offset, slot.desc.width);
}

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;

}  // namespace

ContactKey MakeContactKey(const RecordFormat& format, std::string_view record, uint32_t recno) {
  ContactKey key;
  key.recno = recno;
  key.first = FoldText(Field(format, record, abx::kFirst));
  std::string last = FoldText(Field(format, record, abx::kLast));
  for (char c : last) {
    if (c != ' ') key.last.push_back(c);
  }
  key.first_groups = Nicknames().Groups(key.first);
  key.postcode = PostcodeKey(Field(format, record, abx::kPostcode));
  std::string_view address1 = Field(format, record, abx::kAddress1);
  key.house = HouseNumber(address1);
  key.street = FoldText(address1);
  std::string address2 = FoldText(Field(format, record, abx::kAddress2));
  if (!address2.empty()) {
    if (!key.street.empty()) key.street.push_back(' ');
    key.street += address2;
  }
  key.company = FoldText(Field(format, record, abx::kCompany));
  for (int i = 0; i < 4; ++i) {
    key.phones[static_cast<size_t>(i)] = PhoneKey(Field(format, record, abx::kPhoneHome + i));
  }
  key.fingerprint = RecordFingerprint(format, record);
  return key;
}

uint64_t RecordFingerprint(const RecordFormat& format, std::string_view record) {
  uint64_t hash = kFnvOffset;
  size_t skip_from = 0;
  size_t skip_to = 0;
  for (const FieldSlot& slot : format.fields()) {
    if (slot.desc.type == FieldType::kMemo) {
      skip_from = slot.offset;
      skip_to = slot.offset + slot.desc.width;
    }
  }
  for (size_t i = 1; i < record.size(); ++i) {
    if (i >= skip_from && i < skip_to) continue;
    hash = (hash ^ static_cast<unsigned char>(record[i])) * kFnvPrime;
  }
  return hash;
}

}  // namespace rostelle
