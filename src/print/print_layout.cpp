// The print layout in the settings file and the default layout.
#include "print/print_layout.h"

#include "base/profile.h"
#include "tables/layouts.h"

namespace rostelle {
namespace {

constexpr std::string_view kSetKey = "Custom Print Def Set";

std::string TextKey(int line) { return "Custom Print Def T" + std::to_string(line); }
std::string FieldKey(int line) { return "Custom Print Def D" + std::to_string(line); }

}  // namespace

const std::vector<CombinedField>& CombinedFields() {
  static const std::vector<CombinedField> fields = [] {
    FieldList layout = AddressBookLayout();
    const std::vector<std::vector<int>> joins = {{2, 4},   {1, 2, 4}, {11, 12, 13},
                                                 {11, 12}, {12, 13},  {13, 11}};
    std::vector<CombinedField> combined;
    for (const std::vector<int>& positions : joins) {
      std::string name;
      for (int position : positions) {
        if (!name.empty()) name += '+';
        name += layout[position - 1].name;
      }
      combined.push_back({name, positions});
    }
    return combined;
  }();
  return fields;
}

std::string_view LayoutSection(int kind) { return kind == kGeneric ? "GEN" : "ZUD"; }

bool LayoutStored(const std::string& settings_path, int kind) {
  return ProfileNumber(GetProfileText(settings_path, LayoutSection(kind), kSetKey, "0")) != 0;
}

PrintLayout ReadPrintLayout(const std::string& settings_path, int kind) {
  PrintLayout layout;
  std::string_view section = LayoutSection(kind);
  for (int n = 1; n <= kLayoutLines; ++n) {
    layout.texts[n - 1] = GetProfileText(settings_path, section, TextKey(n), "");
    layout.fields[n - 1] = GetProfileText(settings_path, section, FieldKey(n), "");
  }
  return layout;
}

PrintLayout DefaultLayout(int kind) {
  PrintLayout layout;
  FieldList fields = LayoutOfKind(kind == kGeneric ? kGeneric : kAddressBook);
  if (kind == kGeneric) {
    for (int n = 0; n < 6; ++n) layout.fields[n] = fields[n].name;
  } else {
    for (int n = 0; n < 5; ++n) layout.fields[n] = fields[5 + n].name;
    layout.fields[5] = CombinedFields()[2].name;
  }
  return layout;
}

bool DOSETLAYOU(const std::string& settings_path, int kind) {
  PrintLayout layout = DefaultLayout(kind);
  std::string_view section = LayoutSection(kind);
  bool written = true;
  for (int n = 1; n <= kLayoutLines; ++n) {
    const std::string& field = layout.fields[n - 1];
    written &=
        WriteProfileText(settings_path, section, FieldKey(n), field.empty() ? nullptr : &field);
    written &= WriteProfileText(settings_path, section, TextKey(n), nullptr);
  }
  const std::string set = "1";
  return written && WriteProfileText(settings_path, section, kSetKey, &set);
}

PrintLayout LayoutForPrinting(const std::string& settings_path, int kind) {
  return LayoutStored(settings_path, kind) ? ReadPrintLayout(settings_path, kind)
                                           : DefaultLayout(kind);
}

}  // namespace rostelle
