// XHELP: the program's help topics and the WinHelp command and data each one asks for. The
// dialog topics' context numbers are the menu ids of the commands that open those dialogs.
#include "shell/support/support.h"

namespace rostelle {
namespace {

struct HelpTopicEntry {
  const char* topic;
  win::UINT command;
  win::DWORD data;
};

constexpr HelpTopicEntry kHelpTopics[] = {
    {"Contents", win::HELP_CONTENTS, 0},  {"Search", win::HELP_PARTIALKEY, 0},
    {"How", win::HELP_HELPONHELP, 0},     {"Locate", win::HELP_CONTEXT, 4107},
    {"Print", win::HELP_CONTEXT, 4007},   {"Duplicates", win::HELP_CONTEXT, 4505},   {"Filter", win::HELP_CONTEXT, 4202},
    {"Quit", win::HELP_QUIT, 0},
};

constexpr const char* kHelpFileName = "DOZAR.HLP";

}  // namespace

void XHELP(const std::string& topic, win::HWND window, const std::string& program_dir) {
  for (const HelpTopicEntry& entry : kHelpTopics) {
    if (topic == entry.topic) {
      std::string file = program_dir + kHelpFileName;
      win::WinHelp(window, file.c_str(), entry.command, entry.data);
      return;
    }
  }
}

}  // namespace rostelle
