// Record layout from field descriptors.
#include "tables/field.h"

#include <cctype>

namespace rostelle {

RecordFormat::RecordFormat(const FieldList& fields) {
  fields_.reserve(fields.size());
  for (const FieldDescriptor& desc : fields) {
    fields_.push_back(FieldSlot{desc, record_length_});
    record_length_ += desc.width;
  }
}

int RecordFormat::Position(std::string_view name) const {
  for (size_t i = 0; i < fields_.size(); ++i) {
    const std::string& have = fields_[i].desc.name;
    if (have.size() != name.size()) continue;
    bool same = true;
    for (size_t k = 0; k < name.size() && same; ++k) {
      same = std::toupper(static_cast<unsigned char>(have[k])) ==
             std::toupper(static_cast<unsigned char>(name[k]));
    }
    if (same) return static_cast<int>(i) + 1;
  }
  return 0;
}

FieldList RecordFormat::descriptors() const {
  FieldList list;
  list.reserve(fields_.size());
  for (const FieldSlot& f : fields_) list.push_back(f.desc);
  return list;
}

}  // namespace rostelle
