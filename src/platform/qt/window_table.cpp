// The per-process window table: handle allocation (slot and generation, with the process id in
// the high bits) and lookups. The GUI thread owns it; nothing here talks to Qt but the app start.
#include "platform/qt/window_table.h"

#include <unistd.h>

#include <QApplication>
#include <QVariant>
#include <array>
#include <clocale>
#include <cstdlib>
#include <map>

namespace win::backend {
namespace {

// Hands out window handles and turns them back into records. A handle packs the process id, a
// 16-bit generation and a 16-bit slot, so Find can refuse one from another process or one whose
// slot was reused. A destroyed window keeps its record, hidden from lookups, because code further
// up the stack may still hold a pointer to it; Forget frees it later. The creation sequence kept
// beside the slots orders the window lists, which slot numbers could not do once they wrap around.
constexpr int kSlots = 0x10000;

struct Table {
  std::array<std::unique_ptr<Window>, kSlots> entries;
  std::array<WORD, kSlots> generations{};
  // This map and sequence_of are inverses of each other and have to change together: NewWindow
  // fills both, Forget erases from both.
  std::map<std::uint64_t, HWND> order;  // creation sequence -> handle
  std::map<HWND, std::uint64_t> sequence_of;
  std::uint64_t next_sequence = 1;
  // Slot 0 stays unused, so a low word of 0 can stand for no window.
  int next_slot = 1;
};

Table& table() {
  static Table t;
  return t;
}

WORD SlotOf(HWND h) { return static_cast<WORD>(reinterpret_cast<std::uintptr_t>(h) & 0xFFFF); }
WORD GenerationOf(HWND h) {
  return static_cast<WORD>((reinterpret_cast<std::uintptr_t>(h) >> 16) & 0xFFFF);
}

}  // namespace

// Process id 0x1234, generation 2 and slot 5 give 0x0000123400020005. The shift by 32 needs
// pointers of 64 bits.
HWND MakeHandle(WORD slot, WORD generation) {
  std::uintptr_t pid = static_cast<std::uintptr_t>(getpid()) & 0xFFFFFFFFu;
  return reinterpret_cast<HWND>((pid << 32) | (static_cast<std::uintptr_t>(generation) << 16) |
                                slot);
}

Window* NewWindow() {
  Table& t = table();
  for (int tries = 0; tries < kSlots; ++tries) {
    int slot = t.next_slot;
    // The search goes on behind the last slot handed out instead of taking the lowest free one, so
    // a freed slot is not reused at once. After 0xFFFF it returns to 1.
    t.next_slot = slot + 1 >= kSlots ? 1 : slot + 1;
    if (t.entries[slot]) continue;
    // Raised with each use of the slot, so handles of the window that had it before no longer
    // match.
    WORD generation = static_cast<WORD>(t.generations[slot] + 1);
    t.generations[slot] = generation;
    auto w = std::make_unique<Window>();
    w->handle = MakeHandle(static_cast<WORD>(slot), generation);
    Window* raw = w.get();
    t.entries[slot] = std::move(w);
    t.order[t.next_sequence] = raw->handle;
    t.sequence_of[raw->handle] = t.next_sequence++;
    return raw;
  }
  return nullptr;
}

Window* Find(HWND h) {
  // The process is compared first, since slot and generation of a remote handle could happen to
  // match a window here.
  if (!h || ProcessOfWindow(h) != static_cast<DWORD>(getpid())) return nullptr;
  Table& t = table();
  Window* w = t.entries[SlotOf(h)].get();
  if (!w || GenerationOf(h) != t.generations[SlotOf(h)] || w->destroyed) return nullptr;
  return w;
}

Window* FindByLowWord(WORD low) {
  if (low == 0) return nullptr;
  // The low word carries neither generation nor process, so the result is whichever live window
  // holds the slot now. A WORD cannot index past the 0x10000 entries.
  Window* w = table().entries[low].get();
  return w && !w->destroyed ? w : nullptr;
}

Window* FindByWidget(const QWidget* widget) {
  if (!widget) return nullptr;
  // Only this widget's own mark counts; a caller holding an inner part of a control has to walk up
  // the parents, as GetFocus does.
  QVariant v = widget->property(kHandleProperty);
  if (!v.isValid()) return nullptr;
  return Find(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(v.toULongLong())));
}

void TagWidget(QWidget* widget, HWND handle) {
  widget->setProperty(kHandleProperty,
                      QVariant::fromValue(static_cast<qulonglong>(
                          reinterpret_cast<std::uintptr_t>(handle))));
}

void Forget(HWND h) {
  Table& t = table();
  auto it = t.sequence_of.find(h);
  if (it != t.sequence_of.end()) {
    t.order.erase(it->second);
    t.sequence_of.erase(it);
  }
  WORD slot = SlotOf(h);
  // The full handle is compared, so a second call or an old handle does not free a newer window in
  // the same slot.
  if (t.entries[slot] && t.entries[slot]->handle == h) t.entries[slot].reset();
}

void CollectDestroyed() {
  Table& t = table();
  // Collected first because Forget erases from the map being walked, which would invalidate the
  // loop's iterator.
  std::vector<HWND> dead;
  for (auto& [seq, h] : t.order) {
    Window* w = t.entries[SlotOf(h)].get();
    if (w && w->handle == h && w->destroyed) dead.push_back(h);
  }
  for (HWND h : dead) Forget(h);
}

int& SendDepth() {
  static int depth = 0;
  return depth;
}

std::vector<Window*> AllWindows() {
  // The list is a copy, so windows may be created or marked destroyed while a caller walks it. The
  // pointers hold only until their records are freed.
  std::vector<Window*> out;
  for (auto& [seq, h] : table().order) {
    if (Window* w = Find(h)) out.push_back(w);
  }
  return out;
}

std::vector<Window*> ChildrenOf(HWND parent) {
  std::vector<Window*> out;
  for (Window* w : AllWindows()) {
    if ((w->style & WS_CHILD) && w->parent == parent) out.push_back(w);
  }
  return out;
}

std::vector<Window*> OwnedBy(HWND owner) {
  std::vector<Window*> out;
  for (Window* w : AllWindows()) {
    if (!(w->style & WS_CHILD) && w->owner == owner) out.push_back(w);
  }
  return out;
}

Window* EnclosingDialog(Window* w) {
  while (w) {
    if (w->kind == Kind::kDialog) return w;
    // The walk stops at the first top-level window, so a dialog that merely owns the window is not
    // found. A dialog passed in counts as its own.
    w = (w->style & WS_CHILD) ? Find(w->parent) : nullptr;
  }
  return nullptr;
}

void EnsureApplication() {
  if (QApplication::instance()) return;
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") &&
      !std::getenv("WAYLAND_DISPLAY")) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
  // QApplication keeps references to these arguments, so they have to live as long as it does.
  static int argc = 1;
  static char name[] = "rostelle";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives until the process ends
  // Qt takes the whole locale from the environment; numbers in tables, settings files and
  // reports are written and read with a decimal point whatever the user's locale says.
  std::setlocale(LC_NUMERIC, "C");
}

}  // namespace win::backend

namespace win {

DWORD ProcessOfWindow(HWND window) {
  return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(window) >> 32);
}

HWND CommandWindow(LPARAM lParam) {
  // Gives null for a menu command, whose low word is 0, and when the control is already destroyed.
  backend::Window* w = backend::FindByLowWord(LOWORD(static_cast<std::uintptr_t>(lParam)));
  return w ? w->handle : nullptr;
}

}  // namespace win
