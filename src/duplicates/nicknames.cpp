// Parsing and looking up the nickname table.
#include "duplicates/nicknames.h"

#include <algorithm>

#include "duplicates/contact_text.h"

namespace rostelle {

NicknameTable::NicknameTable(std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    bool singles = line[0] == '+';
    std::string folded = FoldText(singles ? line.substr(1) : line);
    uint32_t group = 0;
    bool first = true;
    for (std::string_view name : Words(folded)) {
      if (singles || first) {
        group = static_cast<uint32_t>(full_names_.size());
        full_names_.emplace_back(name);
        first = false;
      }
      std::vector<uint32_t>& of = groups_[std::string(name)];
      if (std::find(of.begin(), of.end(), group) == of.end()) of.push_back(group);
    }
  }
}

const std::vector<uint32_t>* NicknameTable::Groups(std::string_view name) const {
  auto it = groups_.find(std::string(name));
  return it == groups_.end() ? nullptr : &it->second;
}

bool NicknameTable::ShareGroup(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  for (uint32_t g : a) {
    if (std::find(b.begin(), b.end(), g) != b.end()) return true;
  }
  return false;
}

bool NicknameTable::Equivalent(std::string_view a, std::string_view b) const {
  if (a == b) return true;
  const std::vector<uint32_t>* x = Groups(a);
  const std::vector<uint32_t>* y = Groups(b);
  return x != nullptr && y != nullptr && ShareGroup(*x, *y);
}

std::string_view NicknameTable::FullName(std::string_view name) const {
  auto it = groups_.find(std::string(name));
  if (it == groups_.end() || it->second.empty()) return name;
  return full_names_[it->second.front()];
}

const NicknameTable& Nicknames() {
  static const NicknameTable table(NicknameText());
  return table;
}

}  // namespace rostelle
