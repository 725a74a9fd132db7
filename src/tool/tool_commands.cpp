// The command table and the dispatch of rostelle-tool.
#include "tool/tool_commands.h"

#include <exception>
#include <new>

#include "tables/error.h"
#include "tables/lock_region.h"

namespace rostelle::tool {

const std::vector<ToolCommand>& ToolCommands() {
  static const std::vector<ToolCommand> commands = {
      {"new", "addressbook|generic PATH", 2, 2, RunNew},
      {"kind", "PATH", 1, 1, RunKind},
      {"dump", "PATH [--hide-deleted] [--order N] [--filter EXPR]", 1, 6, RunDump},
      {"append", "PATH NAME=VALUE...", 1, -1, RunAppend},
      {"set", "PATH RECNO NAME=VALUE...", 3, -1, RunSet},
      {"delete", "PATH RECNO", 2, 2, RunDelete},
      {"recall", "PATH RECNO", 2, 2, RunRecall},
      {"count", "PATH [--filter EXPR] [--hide-deleted]", 1, 4, RunCount},
      {"reindex", "PATH", 1, 1, RunReindex},
      {"pack", "PATH", 1, 1, RunPack},
      {"export",
       "PATH OUT --csv|--sdf|--dbf|--vcard [--order N] [--filter EXPR] [--hide-deleted] "
       "[--encoding utf-8|437] [--header] [--version 3.0|4.0]",
       3, 12, RunExport},
      {"append-text", "PATH SOURCE --csv|--sdf", 3, 3, RunAppendText},
      {"import",
       "PATH SOURCE --same|--dbf|--csv|--sdf|--crd|--dta|--vcard [--skip-bad-cards] [--widths W1,W2...] [--match NAME=SOURCE...] "
       "[--encoding SET] [--separator comma|semicolon|tab] [--header|--no-header] "
       "[--unrepresentable=refuse|nearest|skip]",
       3, -1, RunImport},
      {"check", "PATH", 1, 1, RunCheck},
      {"labels",
       "TABLE --style N|NAME --pdf OUT [--order N] [--filter EXPR] [--hide-deleted] "
       "[--start-label N] [--copies N] [--bulk-mail] [--keep-blank-lines] [--styles PATH] "
       "[--households [--household-name family|first|full]] "
       "[--engine PATH] [--engine-timeout SECONDS] [--postal-barcode] [--presort] "
       "[--summary OUT] [--first-minimum N] [--second-minimum N]",
       1, -1, RunLabels},
      {"duplicates", "TABLE [--threshold N] [--order N] [--filter EXPR] [--hide-deleted]", 1, 8,
       RunDuplicates},
  };
  return commands;
}

namespace {

// One line naming every command.
void Usage(std::ostream& err) {
  err << "usage: rostelle-tool COMMAND ARGUMENTS, COMMAND one of:";
  for (const ToolCommand& c : ToolCommands()) err << " " << c.name;
  err << "\n";
}

}  // namespace

ToolFailure InUse(const std::string& path, const std::string& description) {
  std::string text = path + " is in use by another program";
  if (description.find(kWholeFileHolderText) != std::string::npos) {
    text += " that locks the whole file (an earlier copy of this tool or of Rostelle on a "
            "file server, or LibreOffice): close it there first";
  }
  return ToolFailure(text);
}

int RunTool(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err) {
  if (argv.size() < 2) {
    Usage(err);
    return 1;
  }
  for (const ToolCommand& command : ToolCommands()) {
    if (argv[1] != command.name) continue;
    CommandContext context{std::vector<std::string>(argv.begin() + 2, argv.end()), out};
    int n = static_cast<int>(context.args.size());
    if (n < command.min_args || (command.max_args >= 0 && n > command.max_args)) {
      err << "rostelle-tool " << command.name << ": usage: rostelle-tool " << command.name
          << " " << command.usage << "\n";
      return 1;
    }
    try {
      command.run(context);
      out.flush();
      return 0;
    } catch (const ToolFailure& failure) {
      err << "rostelle-tool " << command.name << ": " << failure.what() << "\n";
    } catch (const TableError& error) {
      err << "rostelle-tool " << command.name << ": " << DescribeError(error.record()) << "\n";
    } catch (const std::bad_alloc&) {
      err << "rostelle-tool " << command.name << ": out of memory\n";
    } catch (const std::exception& error) {
      // Nothing leaves a command unreported: a failure of any kind is its one line and exit 1.
      err << "rostelle-tool " << command.name << ": " << error.what() << "\n";
    }
    return 1;
  }
  err << "rostelle-tool: unknown command \"" << argv[1] << "\"; ";
  Usage(err);
  return 1;
}

}  // namespace rostelle::tool
