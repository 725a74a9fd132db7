// The Sort menu of the record view: which command stands for which order, the active order, and
// the command handler. Attaching the orders (DOUSENDX) and the menu marks are in shell/services/shell_services.h.
#ifndef ROSTELLE_SHELL_SERVICES_SORT_MENU_H_
#define ROSTELLE_SHELL_SERVICES_SORT_MENU_H_

namespace rostelle {

// The order number a Sort menu command selects (-1 when `command` is no sort command of `kind`).
int SortOrderOfCommand(int command, int kind);
// The Sort menu command of order `order` of `kind` (0 when there is none).
int SortCommandOfOrder(int order, int kind);

// The remembered active order of `kind` (LastIndex in section ZUD or GEN of VELR.INI); a value
// outside the kind's orders gives 0.
int LastIndexOfKind(int kind);

// The active order of the table in slot 1: 0 record order, else the order number.
int ActiveSortOrder();

// The order switch of Sort menu command `command`, once the form is saved: move the ticks, make
// the order active and write `LastIndex`. Nothing when `command` is no sort command of the kind.
void SwitchSortOrder(int command);

// The Sort menu command `command`: save the form, switch the order (SwitchSortOrder), show the
// record again and refresh the table view. With the commands (view_commands.cpp), since it
// calls the form.
void DOSORTCMD(int command);

}  // namespace rostelle

#endif  // ROSTELLE_SHELL_SERVICES_SORT_MENU_H_
