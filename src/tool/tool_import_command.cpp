// rostelle-tool import: every import source through the same code as the import commands, with
// Match All or the joins given on the command line. A refused source appends nothing.
#include <cstdlib>

#include "base/codepage.h"
#include "tables/error.h"
#include "tables/file_io.h"
#include "tables/table_layer.h"
#include "tool/tool_commands.h"
#include "tool/tool_orders.h"
#include "tool/tool_settings.h"
#include "transfer/core/charset.h"
#include "transfer/core/import_sources.h"
#include "transfer/core/text_import.h"

namespace rostelle::tool {
namespace {

struct ImportOptions {
  ImportType type = ImportType::kDbase;
  bool type_given = false;
  ImportJoins joins;
  std::vector<int> widths;
  std::string charset;  // --encoding
  char separator = 0;
  int headings = -1;
  Unrepresentable unrepresentable = Unrepresentable::kRefuse;
  bool skip_bad_cards = false;
};

ImportOptions ParseImportOptions(const std::vector<std::string>& args) {
  static const std::pair<const char*, ImportType> kFlags[] = {
      {"--same", ImportType::kSameKind},    {"--dbf", ImportType::kDbase},
      {"--csv", ImportType::kDelimited},    {"--sdf", ImportType::kFixedLength},
      {"--crd", ImportType::kCardfile},     {"--dta", ImportType::kDosList},
      {"--vcard", ImportType::kVcard},
  };
  ImportOptions options;
  for (size_t i = 2; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool known = false;
    for (const auto& [flag, type] : kFlags) {
      if (arg != flag) continue;
      if (options.type_given) throw ToolFailure("give one source type");
      options.type = type;
      options.type_given = known = true;
    }
    if (known) continue;
    if (arg == "--match" && i + 1 < args.size()) {
      const std::string& pair = args[++i];
      const size_t equals = pair.find('=');
      if (equals == std::string::npos || equals == 0 || equals + 1 == pair.size()) {
        throw ToolFailure("expected --match NAME=SOURCE, got \"" + pair + "\"");
      }
      options.joins.push_back({Utf8ToOem(pair.substr(equals + 1)), Utf8ToOem(pair.substr(0, equals))});
    } else if (arg == "--widths" && i + 1 < args.size()) {
      const std::string& list = args[++i];
      for (size_t start = 0; start <= list.size();) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        const std::string piece = list.substr(start, comma - start);
        char* end = nullptr;
        const long width = std::strtol(piece.c_str(), &end, 10);
        if (piece.empty() || *end != '\0' || width < 1 || width > 254) {
          throw ToolFailure("bad width \"" + piece + "\"");
        }
        options.widths.push_back(static_cast<int>(width));
        start = comma + 1;
      }
    } else if (arg == "--encoding" && i + 1 < args.size()) {
      options.charset = CanonicalCharset(args[++i]);
      if (options.charset.empty()) throw ToolFailure("unknown character set \"" + args[i] + "\"");
    } else if (arg == "--separator" && i + 1 < args.size()) {
      if (!SeparatorFromName(args[++i], &options.separator)) {
        throw ToolFailure("--separator takes comma, semicolon or tab, not \"" + args[i] + "\"");
      }
    } else if (arg == "--skip-bad-cards") {
      options.skip_bad_cards = true;
    } else if (arg == "--header" || arg == "--no-header") {
      options.headings = arg == "--header" ? 1 : 0;
    } else if (arg.rfind("--unrepresentable=", 0) == 0) {
      const std::string choice = arg.substr(arg.find('=') + 1);
      if (!UnrepresentableFromText(choice, &options.unrepresentable)) {
        throw ToolFailure("--unrepresentable takes refuse, nearest or skip, not \"" + choice + "\"");
      }
    } else {
      throw ToolFailure("unknown option " + arg);
    }
  }
  if (!options.type_given) {
    throw ToolFailure("give one of --same, --dbf, --csv, --sdf, --crd, --dta, --vcard");
  }
  if (options.skip_bad_cards && options.type != ImportType::kVcard) {
    throw ToolFailure("--skip-bad-cards goes with --vcard");
  }
  if (options.type == ImportType::kFixedLength && options.widths.empty()) {
    throw ToolFailure("--sdf needs --widths W1,W2,...");
  }
  return options;
}

}  // namespace

void RunImport(CommandContext& context) {
  const std::string& path = context.args[0];
  std::string source = context.args[1];
  ImportOptions options = ParseImportOptions(context.args);
  if (options.type == ImportType::kDelimited || options.type == ImportType::kFixedLength) {
    source = TextFilePath(source);
  }
  if (SameFile(path, source)) throw ToolFailure("cannot import a table into itself");
  TableLayer& layer = Tables();
  layer.Select("1");
  bool opened;
  std::string refusal;
  {
    ScopedErrorHandler quiet([&](const ErrorRecord& error) {
      refusal = error.description;
      return ErrorAction::kDefault;
    });
    opened = layer.Open(path, OpenMode::kShared, Access::kReadWrite);
  }
  if (!opened) {
    if (layer.open_failed_for_sharing()) throw InUse(path, refusal);
    throw ToolFailure("cannot open " + path);
  }
  Table& table = layer.table();
  AttachExistingOrders(table);
  ImportSettings settings;
  settings.kind = StructureKind(table.Structure());
  settings.today = Today();
  settings.joins_name_fields = true;
  settings.charset = options.charset;
  settings.separator = options.separator;
  settings.headings = options.headings;
  settings.unrepresentable = options.unrepresentable;
  settings.sublists = SublistNames(ToolSettingsPath(), table);
  // Cards that cannot be read: the others are imported only with --skip-bad-cards; without it
  // the refusal names every card.
  std::vector<std::string> bad_cards;
  settings.accept_partial = [&](const std::vector<std::string>& refused) {
    bad_cards = refused;
    return options.skip_bad_cards;
  };
  ImportOutcome outcome;
  const bool done = ImportFile(options.type, source, table, options.joins, options.widths,
                               settings, &outcome);
  if (!outcome.problem.empty()) {
    if (bad_cards.empty() || options.skip_bad_cards) throw ToolFailure(outcome.problem);
    std::string text = source + ": " + std::to_string(bad_cards.size()) +
                       (bad_cards.size() == 1 ? " card" : " cards") +
                       " cannot be read (--skip-bad-cards imports the others):";
    for (const std::string& line : bad_cards) text += "\n  " + line;
    throw ToolFailure(text);
  }
  if (!done) {
    throw ToolFailure("stopped after importing " + std::to_string(outcome.appended) + " records");
  }
  context.out << outcome.appended << "\n";
  const std::string summary = outcome.Summary();
  if (!summary.empty()) context.out << summary << "\n";
  if (!bad_cards.empty()) {
    context.out << bad_cards.size() << (bad_cards.size() == 1 ? " card" : " cards")
                << " left out:\n";
    for (const std::string& line : bad_cards) context.out << "  " << line << "\n";
  }
}

}  // namespace rostelle::tool
