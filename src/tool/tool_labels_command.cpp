// rostelle-tool labels: a table's labels straight to PDF through the report engine's batch mode,
// with the label styles, the print layout and the label data of the Print Records dialog. The
// label data table and the report definition file live in a private temporary directory that
// is removed on every way out.
#include <sys/stat.h>

#include <cctype>

#include "base/ascii.h"
#include "base/codepage.h"
#include "base/profile.h"
#include "expr/table_condition.h"
#include "orders/table_bulk.h"
#include "print/household_labels.h"
#include "print/label_data.h"
#include "print/label_styles.h"
#include "print/postal_options.h"
#include "print/presort_summary.h"
#include "print/print_layout.h"
#include "print/report_definition.h"
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "tables/layouts.h"
#include "tables/table_layer.h"
#include "tables/temp_file.h"
#include "tool/tool_commands.h"
#include "tool/tool_engine.h"
#include "tool/tool_orders.h"
#include "tool/tool_settings.h"

namespace rostelle::tool {
namespace {

// Turns a table into a PDF by writing two temporary files, a label data table and a report
// definition that names it, and running the engine on the definition. RunLabels first settles what
// can fail cheaply: arguments, engine, style, and then the table with its walk options. The
// settings file supplies the layout, date format, list names, bitmap and return address. Later
// steps fail by throwing, so the destructors of the temporary files, their directory and the
// interrupt guard do the cleanup.
constexpr int kDefaultEngineTimeout = 1800;  // seconds

struct LabelsArguments {
  std::string table;
  std::string style;
  std::string pdf;
  std::string styles;  // empty: lbl_us.def in the program directory
  std::string engine;  // empty: RAZEZUZU in the program directory
  int timeout = kDefaultEngineTimeout;
  LabelOptions options;
  std::vector<std::string> walk;  // --order, --filter, --hide-deleted for ParseWalkOptions
  bool households = false;        // --households: one label per household
  HouseholdNaming household_naming = HouseholdNaming::kFamily;
  bool postal_barcode = false;
  bool presort = false;
  std::string summary;  // empty: OUT with ".summary.pdf" in place of ".pdf"
  int first_minimum = 0, second_minimum = 0;  // 0: as the settings (or 10)
};

// Accepts text only when stol consumed all of it, so "12x" fails with used at 2 of 3 characters. A
// value that stol rejects or that overflows a long leaves used at 0 and gets the same message. The
// limit of 100000 keeps the cast to int in range.
int Integer(const std::string& option, const std::string& text, int min) {
  size_t used = 0;
  long value = 0;
  try {
    value = std::stol(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != text.size() || value < min || value > 100000) {
    throw ToolFailure(option + " needs a whole number" + (min > 0 ? " from 1" : "") + ", not \"" +
                      text + "\"");
  }
  return static_cast<int>(value);
}

LabelsArguments ParseLabelsArguments(const std::vector<std::string>& args) {
  LabelsArguments a;
  a.table = args[0];
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& o = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw ToolFailure(o + " needs a value");
      return args[++i];
    };
    if (o == "--style") {
      a.style = value();
    } else if (o == "--pdf") {
      a.pdf = value();
    } else if (o == "--styles") {
      a.styles = value();
    } else if (o == "--engine") {
      a.engine = value();
    } else if (o == "--engine-timeout") {
      a.timeout = Integer(o, value(), 1);
    } else if (o == "--start-label") {
      a.options.starting_label = Integer(o, value(), -100000);
    } else if (o == "--copies") {
      a.options.copies = Integer(o, value(), -100000);
    } else if (o == "--bulk-mail") {
      a.options.letter_case = LetterCase::kUpper;
    } else if (o == "--keep-blank-lines") {
      a.options.blank_lines = BlankLines::kKeep;
    } else if (o == "--order" || o == "--filter") {
      a.walk.push_back(o);
      a.walk.push_back(value());
    } else if (o == "--hide-deleted") {
      a.walk.push_back(o);
    } else if (o == "--households") {
      a.households = true;
    } else if (o == "--household-name") {
      if (!ParseHouseholdNaming(value(), &a.household_naming)) {
        throw ToolFailure("--household-name is family, first or full, not \"" + args[i] + "\"");
      }
    } else if (o == "--postal-barcode") {
      a.postal_barcode = true;
    } else if (o == "--presort") {
      a.presort = true;
    } else if (o == "--summary") {
      a.summary = value();
    } else if (o == "--first-minimum") {
      a.first_minimum = Integer(o, value(), 1);
    } else if (o == "--second-minimum") {
      a.second_minimum = Integer(o, value(), 1);
    } else {
      throw ToolFailure("unknown option " + o);
    }
  }
  if (a.style.empty()) throw ToolFailure("--style N|NAME is required");
  if (a.pdf.empty()) throw ToolFailure("--pdf OUT is required");
  if (!a.presort && (!a.summary.empty() || a.first_minimum || a.second_minimum)) {
    throw ToolFailure("--summary and the minimums go with --presort");
  }
  if (a.presort && a.summary.empty()) a.summary = PresortSummaryPath(a.pdf);
  return a;
}

bool AllDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    // The cast is needed because isdigit is undefined for negative char values, which bytes above
    // 127 can be.
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// The style's row: a number (from 1), else the name, exactly or failing that without regard
// to case.
int StyleRow(const std::string& styles_path, const std::string& wanted) {
  std::vector<LabelStyle> styles;
  if (!ReadLabelStyles(styles_path, &styles)) throw ToolFailure("cannot read " + styles_path);
  int count = static_cast<int>(styles.size());
  if (AllDigits(wanted)) {
    // More than six digits become row 0, which the range test refuses, so stoi never sees a number
    // too large for an int. A wanted text made only of digits is always a row and is not compared
    // with the names.
    int row = wanted.size() > 6 ? 0 : std::stoi(wanted);
    if (row < 1 || row > count) {
      throw ToolFailure("no style " + wanted + " in " + styles_path + " (it has " +
                        std::to_string(count) + ")");
    }
    return row;
  }
  // Style names are compared in the OEM code page, so the command line's UTF-8 text is converted
  // first.
  std::string name = Utf8ToOem(wanted);
  for (int i = 0; i < count; ++i) {
    if (styles[i].name == name) return i + 1;
  }
  // A separate second pass, so that an exact match further down wins over an earlier one that
  // differs in case.
  for (int i = 0; i < count; ++i) {
    if (EqualsIgnoringCase(styles[i].name, name)) return i + 1;
  }
  throw ToolFailure("no style named \"" + wanted + "\" in " + styles_path);
}

// The date format and sublist names the program would print with.
LabelTexts TextsFromSettings(const std::string& settings, const Table& table) {
  LabelTexts texts;
  texts.date_format =
      DateFormatFromCode(ProfileNumber(GetProfileText(settings, "ZUD", "Date Format", "1")));
  const std::array<std::string, 3> names = SublistNames(settings, table);
  for (int n = 0; n < 3; ++n) texts.list_names[n] = names[n];
  return texts;
}

// The label data of --households, and the count of labels it saves.
void MakeHouseholdLabelData(const LabelSource& source, const LabelOptions& options,
                            HouseholdNaming naming, const std::string& path, std::ostream& out) {
  if (source.kind != kAddressBook) {
    throw ToolFailure("--households needs an Address Book: a Generic table has no addresses");
  }
  Households households;
  if (!MakeHouseholdLabels(source, options, naming, path, &households)) {
    throw ToolFailure("cannot write the label data table " + path);
  }
  out << households.records << " records, " << households.members.size()
      << " household labels, " << households.labels_saved() << " labels saved\n";
}

// The engine's batch mode writing `pdf` from `definition`; an engine that writes nothing fails.
void RunEngine(const std::string& engine, const std::string& pdf, const std::string& definition,
               int timeout) {
  RunProgram({engine, "--pdf", pdf, definition}, "the report engine", timeout);
  struct stat st;
  if (::stat(pdf.c_str(), &st) != 0) {
    throw ToolFailure("the report engine ended without writing " + pdf);
  }
}

}  // namespace

void RunLabels(CommandContext& context) {
  LabelsArguments a = ParseLabelsArguments(context.args);
  InterruptGuard interrupts;
  std::string program_dir = ToolProgramDirectory();
  std::string styles_path = a.styles.empty() ? program_dir + "/" + kLabelStyleFile : a.styles;
  std::string engine = a.engine.empty() ? program_dir + "/RAZEZUZU" : a.engine;
  CheckProgram(engine, "the report engine");

  int row = StyleRow(styles_path, a.style);
  LabelStyle style;
  if (!ReadLabelStyle(styles_path, row, &style)) throw ToolFailure("cannot read " + styles_path);
  if (style.lines < 1 || style.lines > kMaxLabelLines) {
    throw ToolFailure("style " + std::to_string(row) + " (" + OemToUtf8(style.name) + ") has " +
                      std::to_string(style.lines) + " lines; a style prints 1 to 12");
  }
  a.options.lines = style.lines;

  TableLayer& layer = Tables();
  layer.Select("1");
  if (!layer.Open(a.table, OpenMode::kShared, Access::kReadOnly)) {
    throw ToolFailure("cannot open " + a.table);
  }
  Table& table = layer.table();
  int kind = KindWithOrders(table);
  TableCondition condition;
  ApplyWalkOptions(table, ParseWalkOptions(a.walk, 0, {"hide-deleted", "order", "filter"}),
                   &condition);

  std::string settings = ToolSettingsPath();
  PrintLayout layout = LayoutForPrinting(settings, kind);
  LabelTexts texts = TextsFromSettings(settings, table);
  std::string bitmap = GetProfileText(settings, "ZUD", "LastBitmap", program_dir + "/velr.bmp");

  // Declared in this order so that the files go before their directory.
  PrivateDirectory dir;
  ErrorRecord error;
  TempFile data = TempFile::Create(dir.path(), 'P', ".pro", &error);
  TempFile definition = TempFile::Create(dir.path(), 'R', ".ret", &error);
  if (!data.valid() || !definition.valid()) throw TableError(error);
  data.CloseFd();
  definition.CloseFd();

  std::string text = DefinitionText(style, data.path(), bitmap, ReadReturnAddress(settings));
  if (!WriteReportDefinition(definition.path(), text)) {
    throw ToolFailure("cannot write " + definition.path());
  }
  PostalOptions postal = ReadPostalOptions(settings);
  if (a.postal_barcode) {
    if (!style.postal_barcode) {
      throw ToolFailure("style " + std::to_string(row) + " (" + OemToUtf8(style.name) +
                        ") has no postal barcode");
    }
    a.options.postal = &postal;
  }
  PresortOptions presort = ReadPresortOptions(settings);
  if (a.presort) {
    if (kind != kAddressBook) throw ToolFailure("--presort needs an Address Book table");
    if (a.first_minimum) presort.minimums.first = a.first_minimum;
    if (a.second_minimum) presort.minimums.second = a.second_minimum;
    a.options.presort = &presort;
  }
  LabelSource source{table, kind, layout, texts};
  if (a.households) {
    MakeHouseholdLabelData(source, a.options, a.household_naming, data.path(), context.out);
  } else if (!DOMAKEPRO(source, a.options, data.path())) {
    throw ToolFailure("cannot write the label data table " + data.path());
  }
  InterruptGuard::Check();
  RunEngine(engine, a.pdf, definition.path(), a.timeout);
  if (a.postal_barcode && postal.left_out > 0) {
    const int unencoded = postal.left_out - postal.missing_ids;
    context.out << postal.left_out << (postal.left_out == 1 ? " label" : " labels")
                << " without a postal barcode (";
    if (postal.missing_ids > 0) {
      context.out << postal.missing_ids
                  << (postal.missing_ids == 1 ? " US address" : " US addresses")
                  << " for want of the Intelligent Mail ids, which Postal Details sets";
      if (unencoded > 0) context.out << "; ";
    }
    if (unencoded > 0) {
      context.out << unencoded << (unencoded == 1 ? " postcode" : " postcodes")
                  << " that cannot be encoded";
    }
    context.out << ")\n";
  }
  if (a.presort) {
    TempFile summary_data = TempFile::Create(dir.path(), 'P', ".pro", &error);
    TempFile summary_definition = TempFile::Create(dir.path(), 'R', ".ret", &error);
    if (!summary_data.valid() || !summary_definition.valid()) throw TableError(error);
    summary_data.CloseFd();
    summary_definition.CloseFd();
    if (!WritePresortSummary(presort.result, summary_data.path(), summary_definition.path())) {
      throw ToolFailure("cannot write the presort summary");
    }
    for (const std::vector<std::string>& line : PresortSummaryRows(presort.result)) {
      context.out << line[0] << "\t" << line[1] << "\n";
    }
    RunEngine(engine, a.summary, summary_definition.path(), a.timeout);
  }
}

}  // namespace rostelle::tool
