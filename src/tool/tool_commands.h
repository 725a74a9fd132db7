// rostelle-tool: the command-line tool over the table layer, so that every storage behaviour
// can be reached without a window. One table of commands ({name, arguments, handler}); adding a
// command is adding a row and its handler.
#ifndef ROSTELLE_TOOL_TOOL_COMMANDS_H_
#define ROSTELLE_TOOL_TOOL_COMMANDS_H_

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace rostelle::tool {

// A failure the tool reports as one line on stderr with exit status 1.
class ToolFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The failure of a command refused because another program holds `path`; `description` is
// the refusal's error record's, which may tell that a program of another lock scheme holds it.
ToolFailure InUse(const std::string& path, const std::string& description);

// What a command receives: its arguments (after the command name) and the output stream.
struct CommandContext {
  std::vector<std::string> args;
  std::ostream& out;
};

struct ToolCommand {
  const char* name;
  const char* usage;  // the arguments, for the usage text
  int min_args;
  int max_args;  // -1: no limit
  void (*run)(CommandContext& context);
};

// The commands, in the order the usage text lists them.
const std::vector<ToolCommand>& ToolCommands();

// Runs the tool on `argv` (argv[0] is the program name); returns the exit status.
int RunTool(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err);

// Handlers (tool_table_commands.cpp, tool_edit_commands.cpp, tool_order_commands.cpp,
// tool_check_commands.cpp).
void RunNew(CommandContext& context);
void RunKind(CommandContext& context);
void RunDump(CommandContext& context);
void RunAppend(CommandContext& context);
void RunSet(CommandContext& context);
void RunDelete(CommandContext& context);
void RunRecall(CommandContext& context);
// tool_order_commands.cpp
void RunCount(CommandContext& context);
void RunReindex(CommandContext& context);
void RunPack(CommandContext& context);
void RunExport(CommandContext& context);
void RunAppendText(CommandContext& context);
// tool_check_commands.cpp
void RunCheck(CommandContext& context);
// tool_labels_command.cpp
void RunLabels(CommandContext& context);
// tool_import_command.cpp
void RunImport(CommandContext& context);
// tool_duplicates_command.cpp
void RunDuplicates(CommandContext& context);

}  // namespace rostelle::tool

#endif  // ROSTELLE_TOOL_TOOL_COMMANDS_H_
