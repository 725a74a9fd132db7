// TEMPORARY: stand-ins for the platform's global blocks and atoms (platform/win.h, "DDE"), so
// that the printing code links before the platform's own DDE implementation is in. They work
// within this process only (enough for a conversation with a window of the same process) and
// are deleted, with their CMake target, as soon as the platform defines these calls.
#include <cctype>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/win.h"

namespace win {
namespace {

std::map<HGLOBAL, std::vector<char>>& blocks() {
  static std::map<HGLOBAL, std::vector<char>> b;
  return b;
}

struct AtomEntry {
  std::string name;
  int count = 0;
};
std::map<ATOM, AtomEntry>& atoms() {
  static std::map<ATOM, AtomEntry> a;
  return a;
}

bool SameName(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT, DWORD bytes) {
  for (HGLOBAL h = 1; h != 0; ++h) {
    if (blocks().count(h)) continue;
    blocks()[h].assign(bytes, '\0');
    return h;
  }
  return 0;
}
void* GlobalLock(HGLOBAL block) {
  auto it = blocks().find(block);
  return it == blocks().end() ? nullptr : it->second.data();
}
BOOL GlobalUnlock(HGLOBAL block) { return blocks().count(block) ? TRUE : FALSE; }
HGLOBAL GlobalFree(HGLOBAL block) { return blocks().erase(block) ? 0 : block; }
DWORD GlobalSize(HGLOBAL block) {
  auto it = blocks().find(block);
  return it == blocks().end() ? 0 : static_cast<DWORD>(it->second.size());
}

ATOM GlobalFindAtom(const char* name) {
  if (!name) return 0;
  for (const auto& [atom, entry] : atoms()) {
    if (SameName(entry.name, name)) return atom;
  }
  return 0;
}
ATOM GlobalAddAtom(const char* name) {
  if (!name || !*name) return 0;
  if (ATOM found = GlobalFindAtom(name)) {
    ++atoms()[found].count;
    return found;
  }
  for (ATOM a = 0xC000; a != 0; ++a) {
    if (atoms().count(a)) continue;
    atoms()[a] = AtomEntry{name, 1};
    return a;
  }
  return 0;
}
ATOM GlobalDeleteAtom(ATOM atom) {
  auto it = atoms().find(atom);
  if (it == atoms().end()) return atom;
  if (--it->second.count <= 0) atoms().erase(it);
  return 0;
}
UINT GlobalGetAtomName(ATOM atom, char* buffer, int size) {
  auto it = atoms().find(atom);
  if (it == atoms().end() || size <= 0) return 0;
  size_t n = std::min(it->second.name.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, it->second.name.data(), n);
  buffer[n] = '\0';
  return static_cast<UINT>(n);
}

}  // namespace win
