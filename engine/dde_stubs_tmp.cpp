// TEMPORARY, to be deleted when the platform layer's DDE calls land: stand-ins for the global
// block and atom calls of platform/win.h, working within this one process only (no messages
// reach other processes), so the engine links and its in-process tests run meanwhile.
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/win.h"

namespace win {
namespace {

std::map<HGLOBAL, std::vector<char>>& Blocks() {
  static std::map<HGLOBAL, std::vector<char>> blocks;
  return blocks;
}

struct AtomEntry {
  std::string name;
  int count = 0;
};
std::map<ATOM, AtomEntry>& Atoms() {
  static std::map<ATOM, AtomEntry> atoms;
  return atoms;
}

bool SameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

}  // namespace

HGLOBAL GlobalAlloc(UINT, DWORD bytes) {
  static HGLOBAL next = 0;
  for (int tries = 0; tries < 0xFFFF; ++tries) {
    if (++next == 0) next = 1;
    if (!Blocks().count(next)) {
      Blocks()[next].assign(bytes, 0);
      return next;
    }
  }
  return 0;
}
void* GlobalLock(HGLOBAL block) {
  auto it = Blocks().find(block);
  return it == Blocks().end() ? nullptr : it->second.data();
}
BOOL GlobalUnlock(HGLOBAL block) { return Blocks().count(block) ? TRUE : FALSE; }
HGLOBAL GlobalFree(HGLOBAL block) { return Blocks().erase(block) ? 0 : block; }
DWORD GlobalSize(HGLOBAL block) {
  auto it = Blocks().find(block);
  return it == Blocks().end() ? 0 : static_cast<DWORD>(it->second.size());
}

ATOM GlobalFindAtom(const char* name) {
  if (!name) return 0;
  for (auto& [atom, entry] : Atoms()) {
    if (SameName(entry.name, name)) return atom;
  }
  return 0;
}
ATOM GlobalAddAtom(const char* name) {
  if (!name || !*name) return 0;
  if (ATOM atom = GlobalFindAtom(name)) {
    ++Atoms()[atom].count;
    return atom;
  }
  ATOM atom = static_cast<ATOM>(0xC000 + Atoms().size());
  while (Atoms().count(atom)) ++atom;
  Atoms()[atom] = {name, 1};
  return atom;
}
ATOM GlobalDeleteAtom(ATOM atom) {
  auto it = Atoms().find(atom);
  if (it == Atoms().end()) return atom;
  if (--it->second.count <= 0) Atoms().erase(it);
  return 0;
}
UINT GlobalGetAtomName(ATOM atom, char* buffer, int size) {
  auto it = Atoms().find(atom);
  if (it == Atoms().end() || size <= 0) return 0;
  size_t n = std::min<size_t>(it->second.name.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, it->second.name.data(), n);
  buffer[n] = '\0';
  return static_cast<UINT>(n);
}

}  // namespace win
