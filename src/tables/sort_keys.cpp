// Sort-order keys.
#include "tables/sort_keys.h"

#include "platform/codepage.h"
#include "tables/file_io.h"

namespace rostelle {

const std::vector<OrderSpec>& OrdersOfKind(int kind) {
  static const std::vector<OrderSpec> address_book = {
      {1, ".x01", OrderKey::kTrimmedNames, {2, 4, 8}, 75, 4301},
      {2, ".x02", OrderKey::kTrimmedNames, {4, 2, 8}, 75, 4303},
      {3, ".x03", OrderKey::kTrimmedNames, {8, 4, 2}, 75, 4305},
      {4, ".x04", OrderKey::kUpper, {13, 12}, 30, 4306},
      {5, ".x05", OrderKey::kUpper, {19, 4, 2}, 75, 4304},
      {6, ".x06", OrderKey::kDate, {26}, 25, 4302},
  };
  static const std::vector<OrderSpec> generic = {
      {1, ".g01", OrderKey::kUpper, {1}, 55, 4307},
  };
  return kind == 0 ? address_book : generic;
}

OrderKeyBuilder::OrderKeyBuilder(const OrderSpec& order_spec, const RecordFormat& format)
    : kind_(order_spec.key) {
  std::string names;
  for (int position : order_spec.positions) {
    const FieldSlot& slot = format.field(position);
    fields_.push_back(slot);
    key_length_ += slot.desc.width;
    if (!names.empty()) names += "+";
    names += slot.desc.name;
  }
  switch (kind_) {
    case OrderKey::kTrimmedNames: {
      std::string n = std::to_string(key_length_);
      expression_ = "substr(alltrim(upper(" + names + "))+space(" + n + "), 1, " + n + ")";
      break;
    }
    case OrderKey::kUpper:
      expression_ = "upper(" + names + ")";
      break;
    case OrderKey::kDate:
      expression_ = names;
      break;
  }
}

void OrderKeyBuilder::Build(std::string_view record, std::string* key) const {
  key->clear();
  for (const FieldSlot& slot : fields_) {
    key->append(record.substr(slot.offset, slot.desc.width));
  }
  if (kind_ == OrderKey::kDate) return;
  for (char& c : *key) c = OemUpper(c);
  if (kind_ == OrderKey::kTrimmedNames) {
    size_t first = key->find_first_not_of(' ');
    if (first == std::string::npos) first = key->size();
    key->erase(0, first);
    key->resize(key_length_, ' ');
  }
}

std::string IndexPath(std::string_view table_path, const OrderSpec& order_spec) {
  return CompanionName(std::string(table_path), order_spec.extension);
}

}  // namespace rostelle
