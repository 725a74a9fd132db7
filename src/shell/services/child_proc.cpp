// The window procedure that sits in front of each subclassed control of the record view: it
// turns the navigation keys, F1 and the Ctrl letters into commands for the record view and
// makes plain Enter start a new line in the memo. One table for the program; the record view
// that exists now owns every control in it.
#include "shell/services/child_proc.h"

#include <array>

#include "resources/command_ids.h"
#include "shell/services/shell_services.h"
#include "shell/services/stand_ins.h"

namespace rostelle {
namespace {

struct KeyCommand {
  int key;
  int command;
};

// Table 1: with Ctrl held, on every subclassed control.
constexpr KeyCommand kCtrlNavigation[] = {
    {win::VK_HOME, ids::kFirstRecord},     {win::VK_PRIOR, ids::kFirstRecord},
    {win::VK_END, ids::kLastRecord},       {win::VK_NEXT, ids::kLastRecord},
    {win::VK_COMMA, ids::kPreviousRecord}, {win::VK_PERIOD, ids::kNextRecord},
};

// Table 2: with or without Shift.
constexpr KeyCommand kPlainKeys[] = {
    {win::VK_F1, ids::kHelpKey},
    {win::VK_PRIOR, ids::kPreviousRecord},
    {win::VK_NEXT, ids::kNextRecord},
};

// Table 3: Ctrl letters, by their control character (A = 1).
constexpr KeyCommand kCtrlLetters[] = {
    {1, ids::kOpenAddressBook},
    {2, ids::kUndoRecord},
    {3, ids::kCopy},
    {4, ids::kDeleteRecord},
    {5, ids::kCopyFieldFromLast},
    {6, ids::kFind},
    {7, ids::kOpenGeneric},
    {12, ids::kFindNext},
    {14, ids::kNewRecord},
    {15, ids::kZoom},
    {16, ids::kPrint},
    {17, ids::kExit},
    {18, ids::kShowAllRecords},
    {19, ids::kSelectRecords},
    {20, ids::kTableView},
    {22, ids::kPaste},
    {24, ids::kCut},
    {25, ids::kCopyToNewRecord},
    {26, ids::kUndoField},
};

template <std::size_t N>
int Lookup(const KeyCommand (&table)[N], int key) {
  for (const KeyCommand& entry : table) {
    if (entry.key == key) return entry.command;
  }
  return 0;
}

struct SubclassTable {
  std::array<win::HWND, kSubclassSlots> controls{};
  std::array<win::WNDPROC, kSubclassSlots> previous{};
  int used = 0;
  win::HWND record_view = nullptr;
  win::WNDPROC instance = nullptr;
};

SubclassTable& table() {
  static SubclassTable t;
  return t;
}

bool force_control = false;

int SlotOf(win::HWND window) {
  const SubclassTable& t = table();
  for (int i = 0; i < kSubclassSlots; ++i) {
    if (t.controls[i] == nullptr) return -1;
    if (t.controls[i] == window) return i;
  }
  return -1;
}

bool ControlHeld() { return force_control || (win::GetKeyState(win::VK_CONTROL) & 0x8000) != 0; }

bool IsButtonOrListBox(int id) {
  return (id >= ids::kFirstRecord && id <= ids::kZoomButton) ||
         (id >= ids::kList1 && id <= ids::kList3);
}

// Sends the command to the record view and hands the control a WM_NULL in place of the key.
win::LRESULT SendAndSwallow(int slot, win::HWND window, int command, win::LPARAM source) {
  SubclassTable& t = table();
  win::SendMessage(t.record_view, win::WM_COMMAND, static_cast<win::WPARAM>(command), source);
  return win::CallWindowProc(t.previous[slot], window, win::WM_NULL, 0, 0);
}

}  // namespace

int CtrlNavigationCommand(int virtual_key) { return Lookup(kCtrlNavigation, virtual_key); }
int PlainKeyCommand(int virtual_key) { return Lookup(kPlainKeys, virtual_key); }
int CtrlLetterCommand(int character) { return Lookup(kCtrlLetters, character); }
int SubclassedCount() { return table().used; }
void ForceControlHeld(bool held) { force_control = held; }

void MAKEPROCCW(win::HINSTANCE instance) {
  table().instance = win::MakeProcInstance(&CHILDWINDOWPROC, instance);
}

void INITINFOCW() {
  if (stand_ins::initinfocw) return stand_ins::initinfocw();
  SubclassTable& t = table();
  t.controls.fill(nullptr);
  t.previous.fill(nullptr);
  t.used = 0;
}

void SUBCLSCW(win::HINSTANCE instance, win::HWND control, win::HWND dialog) {
  if (stand_ins::subclscw) return stand_ins::subclscw(instance, control, dialog);
  SubclassTable& t = table();
  // No view subclasses more than 35 controls; a control beyond the table keeps its procedure.
  if (t.used >= kSubclassSlots || control == nullptr) return;
  if (t.instance == nullptr) t.instance = &CHILDWINDOWPROC;
  int slot = t.used++;
  t.controls[slot] = control;
  t.previous[slot] = reinterpret_cast<win::WNDPROC>(win::GetWindowLong(control, win::GWL_WNDPROC));
  t.record_view = dialog;
  win::SetWindowLong(control, win::GWL_WNDPROC, reinterpret_cast<win::LPARAM>(t.instance));
}

void FREEPROCCW() {
  SubclassTable& t = table();
  win::FreeProcInstance(t.instance);
  t.instance = nullptr;
}

win::LRESULT CHILDWINDOWPROC(win::HWND window, win::UINT message, win::WPARAM wParam,
                             win::LPARAM lParam) {
  int slot = SlotOf(window);
  if (slot < 0) return 0;
  win::WNDPROC previous = table().previous[slot];
  int id = win::GetDlgCtrlID(window);
  int key = static_cast<int>(wParam);

  if (id == ids::kMemo && message == win::WM_CHAR && key == win::VK_RETURN && !ControlHeld()) {
    constexpr win::LPARAM kEnterKeyData = 1 | (28 << 16);
    return win::CallWindowProc(previous, window, win::WM_CHAR, 10, kEnterKeyData);
  }
  if (message == win::WM_KEYDOWN && ControlHeld()) {
    if (int command = CtrlNavigationCommand(key)) return SendAndSwallow(slot, window, command, 1);
  }
  if (IsButtonOrListBox(id)) {
    if (message != win::WM_KEYDOWN)
      return win::CallWindowProc(previous, window, message, wParam, lParam);
    if (int command = PlainKeyCommand(key)) return SendAndSwallow(slot, window, command, 1);
    if (ControlHeld()) {
      // Ctrl chords the tables do not list are withheld from the button all the same.
      int command = key >= 'A' && key <= 'Z' ? CtrlLetterCommand(key - 'A' + 1) : 0;
      if (command) return SendAndSwallow(slot, window, command, 0);
      return win::CallWindowProc(previous, window, win::WM_NULL, 0, 0);
    }
    return win::CallWindowProc(previous, window, message, wParam, lParam);
  }
  if (message == win::WM_KEYDOWN) {
    if (int command = PlainKeyCommand(key)) return SendAndSwallow(slot, window, command, 1);
  } else if (message == win::WM_CHAR) {
    if (int command = CtrlLetterCommand(key)) return SendAndSwallow(slot, window, command, 0);
  }
  return win::CallWindowProc(previous, window, message, wParam, lParam);
}

win::UINT GETDBLCT() { return win::GetDoubleClickTime(); }

}  // namespace rostelle
