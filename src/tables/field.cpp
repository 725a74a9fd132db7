// Record layout from field descriptors.
#include "tables/field.h"

#include "base/ascii.h"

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
    if (EqualsIgnoringCase(fields_[i].desc.name, name)) return static_cast<int>(i) + 1;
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
