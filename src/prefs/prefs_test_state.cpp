// The part of the shell state the Preferences dialogs use, defined for their tests alone; the
// program takes these from the shell (app/shell_state.cpp).
#include "app/shell_state.h"

namespace rostelle {

win::HINSTANCE Instance = nullptr;
std::string IniFile;
std::string DateFormatCode = "1";
std::string CurrentTablePath;
std::string ListNames[3];
std::string UserNames[3];
std::string LineNames[6];

}  // namespace rostelle
