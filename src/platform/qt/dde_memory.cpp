// Global memory blocks and atoms. Both are tables of this process: a block handle is a word
// below 0xC000 naming a byte buffer with its lock count; an atom is a word from 0xC000 up naming
// a counted string, found again by its name without regard to case. The two ranges never meet,
// so a word of a DDE lParam that may be either can be told apart.
#include "platform/qt/dde_memory.h"

#include <map>
#include <memory>
#include <new>
#include <vector>

#include "base/ascii.h"

namespace win::backend {
namespace {

struct Block {
  std::vector<char> bytes;
  UINT flags = 0;
  int locks = 0;
  std::uint64_t serial = 0;
};

struct Blocks {
  std::map<HGLOBAL, Block> live;
  HGLOBAL next = 1;  // handed out in turn, so a freed handle is not reused at once
  std::uint64_t next_serial = 1;
};

Blocks& blocks() {
  static Blocks b;
  return b;
}

Block* FindBlock(HGLOBAL h) {
  auto it = blocks().live.find(h);
  return it == blocks().live.end() ? nullptr : &it->second;
}

constexpr ATOM kFirstAtom = 0xC000;
constexpr HGLOBAL kLastBlock = kFirstAtom - 1;
constexpr std::size_t kAtomSlots = 0x10000 - kFirstAtom;
constexpr std::size_t kMaxAtomName = 255;

struct AtomEntry {
  std::string name;
  int count = 0;
};

struct Atoms {
  std::vector<AtomEntry> slots = std::vector<AtomEntry>(kAtomSlots);
  std::map<std::string, ATOM> by_key;  // lower-case name -> atom
};

Atoms& atoms() {
  static Atoms a;
  return a;
}

std::string Key(const std::string& name) { return rostelle::AsciiLowerText(name); }

AtomEntry* FindAtomEntry(ATOM atom) {
  if (atom < kFirstAtom) return nullptr;
  AtomEntry& e = atoms().slots[atom - kFirstAtom];
  return e.count > 0 ? &e : nullptr;
}

}  // namespace

bool BlockBytes(HGLOBAL block, std::string* bytes) {
  Block* b = FindBlock(block);
  if (!b) return false;
  bytes->assign(b->bytes.begin(), b->bytes.end());
  return true;
}

HGLOBAL BlockWithBytes(const std::string& bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, static_cast<DWORD>(bytes.size()));
  if (Block* b = FindBlock(h)) std::copy(bytes.begin(), bytes.end(), b->bytes.begin());
  return h;
}

std::uint64_t BlockSerial(HGLOBAL block) {
  Block* b = FindBlock(block);
  return b ? b->serial : 0;
}

bool AtomName(ATOM atom, std::string* name) {
  AtomEntry* e = FindAtomEntry(atom);
  if (!e) return false;
  *name = e->name;
  return true;
}

}  // namespace win::backend

namespace win {
using namespace backend;

HGLOBAL GlobalAlloc(UINT flags, DWORD bytes) {
  Blocks& t = blocks();
  if (bytes == 0 || t.live.size() >= kLastBlock) return 0;
  while (t.next == 0 || t.next > kLastBlock || t.live.count(t.next)) {
    t.next = t.next >= kLastBlock ? 1 : t.next + 1;
  }
  HGLOBAL h = t.next++;
  Block block;
  try {
    block.bytes.assign(bytes, '\0');  // always zeroed, so GMEM_ZEROINIT holds whatever is asked
  } catch (const std::bad_alloc&) {
    return 0;
  }
  block.flags = flags;
  block.serial = t.next_serial++;
  t.live.emplace(h, std::move(block));
  return h;
}

void* GlobalLock(HGLOBAL block) {
  Block* b = FindBlock(block);
  if (!b) return nullptr;
  ++b->locks;
  return b->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL block) {
  Block* b = FindBlock(block);
  if (!b || b->locks == 0) return FALSE;
  return --b->locks > 0 ? TRUE : FALSE;
}

HGLOBAL GlobalFree(HGLOBAL block) { return blocks().live.erase(block) ? 0 : block; }

DWORD GlobalSize(HGLOBAL block) {
  Block* b = FindBlock(block);
  return b ? static_cast<DWORD>(b->bytes.size()) : 0;
}

ATOM GlobalAddAtom(const char* name) {
  if (!name || !*name) return 0;
  std::string text(name);
  if (text.size() > kMaxAtomName) return 0;
  Atoms& t = atoms();
  std::string key = Key(text);
  if (auto it = t.by_key.find(key); it != t.by_key.end()) {
    ++t.slots[it->second - kFirstAtom].count;
    return it->second;
  }
  for (std::size_t i = 0; i < kAtomSlots; ++i) {
    if (t.slots[i].count > 0) continue;
    t.slots[i] = AtomEntry{text, 1};
    ATOM atom = static_cast<ATOM>(kFirstAtom + i);
    t.by_key[key] = atom;
    return atom;
  }
  return 0;
}

ATOM GlobalFindAtom(const char* name) {
  if (!name || !*name) return 0;
  auto it = atoms().by_key.find(Key(name));
  return it == atoms().by_key.end() ? 0 : it->second;
}

ATOM GlobalDeleteAtom(ATOM atom) {
  AtomEntry* e = FindAtomEntry(atom);
  if (!e) return atom;
  if (--e->count == 0) {
    atoms().by_key.erase(Key(e->name));
    e->name.clear();
  }
  return 0;
}

UINT GlobalGetAtomName(ATOM atom, char* buffer, int size) {
  std::string name;
  if (!buffer || size <= 0 || !AtomName(atom, &name)) return 0;
  std::size_t n = std::min(name.size(), static_cast<std::size_t>(size - 1));
  name.copy(buffer, n);
  buffer[n] = '\0';
  return static_cast<UINT>(n);
}

}  // namespace win
