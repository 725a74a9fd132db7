// Sort orders as the record view uses them: attaching them with the wait cursor and the status
// texts, the remembered order (LastIndex), the Sort menu's ticks and the order switch of the
// Sort commands (DOSORTCMD itself, which also saves and shows the form, is with the commands). The
// storage side (index files, free space) belongs to the table layer's sort orders; AttachOrders,
// ActivateOrder and CurrentOrder are the only places that reach into it.
#include "shell/services/sort_menu.h"

#include "base/profile.h"
#include "orders/sort_orders.h"
#include "resources/command_ids.h"
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "shell/services/shell_services.h"
#include "shell/services/stand_ins.h"
#include "shell/state/shell_state.h"
#include "tables/layouts.h"
#include "tables/sort_keys.h"
#include "tables/table.h"
#include "tables/table_layer.h"

namespace rostelle {
namespace {

struct SortItem {
  int command;
  int order;
  int kind;
};

constexpr SortItem kSortItems[] = {
    {ids::kSortRecordOrder, 0, kAddressBook}, {ids::kSortFirstName, 1, kAddressBook},
    {ids::kSortLastName, 2, kAddressBook},    {ids::kSortCompany, 3, kAddressBook},
    {ids::kSortPostCode, 4, kAddressBook},    {ids::kSortUser1, 5, kAddressBook},
    {ids::kSortDate, 6, kAddressBook},        {ids::kSortRecordOrder, 0, kGeneric},
    {ids::kSortLine1, 1, kGeneric},
};

const char* SectionOfKind(int kind) { return kind == kGeneric ? "GEN" : "ZUD"; }

// The status-bar text of a step of the index files.
std::string StepText(IndexStep step, const std::string& path) {
  switch (step) {
    case IndexStep::kCreatingIndex: return res::String(res::kIdsCreatingIndex);
    case IndexStep::kCreatingIndexes: return res::String(res::kIdsCreatingIndexes);
    case IndexStep::kOpeningIndex: return res::String(res::kIdsOpeningIndex) + " " + path + "...";
  }
  return {};
}

// Attaches the orders of the table in slot 1 and makes the remembered one active. Returns true
// when the orders are unavailable for lack of disk space.
bool AttachOrders(int kind, win::HWND window, bool rebuild, const std::string& table_path) {
  SortOrderCallbacks callbacks;
  callbacks.progress = [window](IndexStep step, const std::string& path) {
    XMESSAGE(window, StepText(step, path));
  };
  callbacks.no_space = [](const std::string& directory) {
    std::string text = res::String(res::kIdsNoSpaceForIndex) + " " + directory;
    win::MessageBox(nullptr, text.c_str(), res::String(res::kIdsCreatingIndex).c_str(),
                    win::MB_ICONEXCLAMATION);
  };
  bool unavailable =
      AttachSortOrders(kind, rebuild ? Rebuild::kAll : Rebuild::kMissingOnly, table_path,
                       Tables().slot(1), IndexesOfSlot(1), LastIndexOfKind(kind), callbacks);
  // A file rebuilt later, because another program changed the table behind it, says so in
  // whichever record view is showing then.
  IndexesOfSlot(1).SetProgress([](IndexStep step, const std::string& path) {
    if (RecordView) XMESSAGE(RecordView, StepText(step, path));
  });
  return unavailable;
}

// Makes order `order` of the table in slot 1 active without moving off the current record.
// Returns the order that is active afterwards.
int ActivateOrder(int order) {
  IndexesOfSlot(1).SetOrder(order);
  return IndexesOfSlot(1).active_order();
}

int CurrentOrder() { return IndexesOfSlot(1).active_order(); }

}  // namespace

int LastIndexOfKind(int kind) {
  std::string ini = ResolveProfilePath("VELR.INI");
  int n = ProfileNumber(GetProfileText(ini, SectionOfKind(kind), "LastIndex", "0"));
  int orders = static_cast<int>(OrdersOfKind(kind).size());
  return n >= 0 && n <= orders ? n : 0;
}

int SortOrderOfCommand(int command, int kind) {
  for (const SortItem& item : kSortItems) {
    if (item.command == command && item.kind == (kind == kGeneric ? kGeneric : kAddressBook)) {
      return item.order;
    }
  }
  return -1;
}

int SortCommandOfOrder(int order, int kind) {
  for (const SortItem& item : kSortItems) {
    if (item.order == order && item.kind == (kind == kGeneric ? kGeneric : kAddressBook)) {
      return item.command;
    }
  }
  return 0;
}

int ActiveSortOrder() { return CurrentOrder(); }

bool DOUSENDX(int kind, win::HWND window, bool rebuild, const std::string& table_path) {
  if (stand_ins::dousendx) return stand_ins::dousendx(kind, window, rebuild, table_path);
  win::HCURSOR previous = win::SetCursor(win::LoadCursor(nullptr, win::IDC_WAIT));
  bool unavailable = AttachOrders(kind, window, rebuild, table_path);
  win::SetCursor(previous);
  return unavailable;
}

void DOUNNDX(bool unavailable, int kind, win::HMENU menu) {
  if (stand_ins::dounndx) return stand_ins::dounndx(unavailable, kind, menu);
  if (unavailable || !menu) return;
  for (const SortItem& item : kSortItems) {
    if (item.kind != (kind == kGeneric ? kGeneric : kAddressBook)) continue;
    win::CheckMenuItem(menu, static_cast<win::UINT>(item.command),
                       win::MF_BYCOMMAND | win::MF_UNCHECKED);
  }
}

void DOCKNDX(bool unavailable, int kind, win::HMENU menu) {
  if (stand_ins::dockndx) return stand_ins::dockndx(unavailable, kind, menu);
  if (unavailable || !menu) return;
  int command = SortCommandOfOrder(CurrentOrder(), kind);
  if (command) {
    win::CheckMenuItem(menu, static_cast<win::UINT>(command), win::MF_BYCOMMAND | win::MF_CHECKED);
  }
}

void SwitchSortOrder(int command) {
  int kind = TableKind == kGeneric ? kGeneric : kAddressBook;
  int order = SortOrderOfCommand(command, kind);
  if (order < 0) return;
  win::HMENU menu = win::GetMenu(RecordView);
  DOUNNDX(SortOrdersUnavailable, kind, menu);
  int active = SortOrdersUnavailable ? ActivateOrder(0) : ActivateOrder(order);
  // Record Order is remembered for the open table's kind, every other order for its own kind.
  const char* section = command == ids::kSortRecordOrder ? SectionOfKind(kind)
                        : command == ids::kSortLine1     ? "GEN"
                                                         : "ZUD";
  WriteSetting(section, "LastIndex", PlainNumber(active));
  DOCKNDX(SortOrdersUnavailable, kind, menu);
}

}  // namespace rostelle
