// Sort-order keys.
#include "tables/sort_keys.h"

#include <cstring>

#include "base/codepage.h"
#include "tables/file_io.h"

namespace rostelle {

// Defines the sort orders of both table kinds and turns each into an index expression and a
// fixed-length key per record. OrdersOfKind supplies the specs. An OrderKeyBuilder resolves a
// spec's fields once, adding up their widths and composing the expression text, and then cuts keys
// straight from stored record bytes. The text and the key bytes describe the same rule in two
// forms, so a change to one needs the same change in the other.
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
      // The pad and the cut both use the summed field widths, so trimming never changes the key
      // length.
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
  key->resize(size_t(key_length_));
  BuildInto(record, key->data());
}

void OrderKeyBuilder::BuildInto(std::string_view record, char* key) const {
  char* out = key;
  if (kind_ == OrderKey::kDate) {
    for (const FieldSlot& slot : fields_) {
      // Table files store dates as YYYYMMDD digits, so the raw bytes already sort by time.
      std::memcpy(out, record.data() + slot.offset, size_t(slot.desc.width));
      out += slot.desc.width;
    }
    return;
  }
  for (const FieldSlot& slot : fields_) {
    const char* in = record.data() + slot.offset;
    // Bytes are mapped one for one, so each field keeps its width and the key its length.
    for (int i = 0; i < slot.desc.width; ++i) out[i] = OemUpper(in[i]);
    out += slot.desc.width;
  }
  if (kind_ == OrderKey::kTrimmedNames) {
    // Leading blanks dropped, blanks appended to the key length.
    size_t first = 0;
    while (first < size_t(key_length_) && key[first] == ' ') ++first;
    // Only blanks at the front need work, since those at the end already serve as padding. The two
    // ranges can overlap, hence memmove. For an entirely blank key, first equals the key length:
    // nothing moves and the blanks are written again.
    if (first > 0) {
      std::memmove(key, key + first, size_t(key_length_) - first);
      std::memset(key + key_length_ - first, ' ', first);
    }
  }
}

std::string IndexPath(std::string_view table_path, const OrderSpec& order_spec) {
  return CompanionName(std::string(table_path), order_spec.extension);
}

}  // namespace rostelle
