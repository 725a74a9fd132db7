// Routines of commands whose behaviour is built later by the subsystems that own it. Each does
// nothing yet (or only the least the menu state needs); the record view's command table calls
// them where their commands are dispatched, so wiring one in is a change to its body alone.
#ifndef ROSTELLE_APP_PENDING_ROUTINES_H_
#define ROSTELLE_APP_PENDING_ROUTINES_H_

#include <string>

#include "platform/win.h"

namespace rostelle::pending {

// The import sources and export targets the File menu offers.
enum class Transfer { kOwnKind, kDbase, kDosList, kDelimited, kFixed, kCardfile };

void DOIMPABX(Transfer source);
void DOEXPABX(Transfer target);
void DOPRINTABX(win::HWND window, const std::string& program_dir, const std::string& table_path,
                const std::string& label_file, int kind, const std::string& bitmap_file);
bool XLOCATE(win::HWND window, int kind, const std::string& program_dir);
void XCONT(win::HWND window, int kind);
bool DOFILTER();  // true when a selection is in force afterwards
void DODELON();
void DODELOFF();
void DOCOUNT(win::HWND window, bool hide_deleted);
void DOMDELETE();
void DOMRECALL();
void DOPACK(int kind, win::HWND window, const std::string& table_path);

}  // namespace rostelle::pending

#endif  // ROSTELLE_APP_PENDING_ROUTINES_H_
