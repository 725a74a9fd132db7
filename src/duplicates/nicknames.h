// The nickname table: which first names stand for one another (Bob = Robert, Peggy = Margaret),
// read from the text shipped with the program (data/duplicates/nicknames.txt, built in). One
// process-wide table, built on first use; read-only afterwards.
#ifndef ROSTELLE_DUPLICATES_NICKNAMES_H_
#define ROSTELLE_DUPLICATES_NICKNAMES_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rostelle {

class NicknameTable {
 public:
  // Parses the text: one group a line, names separated by blanks, "#" comment lines; a line that
  // starts with "+" lists names that are each a group of their own.
  explicit NicknameTable(std::string_view text);

  // Whether two folded first names share a group (the same name counts).
  bool Equivalent(std::string_view a, std::string_view b) const;
  // Whether the folded name is in the table.
  bool Known(std::string_view name) const { return groups_.count(std::string(name)) != 0; }
  // The groups of a folded name, null when it is not in the table; two names are equivalent
  // when their lists share a group.
  const std::vector<uint32_t>* Groups(std::string_view name) const;
  static bool ShareGroup(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);
  // The full name of the first group a folded name belongs to (itself when unknown), for the
  // reasons shown with a match.
  std::string_view FullName(std::string_view name) const;

 private:
  std::unordered_map<std::string, std::vector<uint32_t>> groups_;
  std::vector<std::string> full_names_;
};

// The table built from the shipped text.
const NicknameTable& Nicknames();

// The shipped text (generated from data/duplicates/nicknames.txt).
std::string_view NicknameText();

}  // namespace rostelle

#endif  // ROSTELLE_DUPLICATES_NICKNAMES_H_
