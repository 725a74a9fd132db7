// The shell state the services read, for test programs that do not link the shell itself
// (the program takes it from the shell library).
#include "app/shell_state.h"

namespace rostelle {

win::HINSTANCE Instance = nullptr;

}  // namespace rostelle
