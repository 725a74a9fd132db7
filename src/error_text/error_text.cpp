// Texts of the error alert and the error report.
#include "error_text/error_text.h"

#include <cstdio>
#include <map>

namespace rostelle {
namespace {

const std::map<int, const char*>& GenCodeNames() {
  static const std::map<int, const char*> names = {
      {1, "EG_ARG"},          {2, "EG_BOUND"},       {3, "EG_STROVERFLOW"}, {4, "EG_NUMOVERFLOW"},
      {5, "EG_ZERODIV"},      {6, "EG_NUMERR"},      {7, "EG_SYNTAX"},      {8, "EG_COMPLEXITY"},
      {11, "EG_MEM"},         {12, "EG_NOFUNC"},     {13, "EG_NOMETHOD"},   {14, "EG_NOVAR"},
      {15, "EG_NOALIAS"},     {16, "EG_NOVARMETHOD"}, {17, "EG_BADALIAS"},  {18, "EG_DUPALIAS"},
      {20, "EG_CREATE"},      {21, "EG_OPEN"},       {22, "EG_CLOSE"},      {23, "EG_READ"},
      {24, "EG_WRITE"},       {25, "EG_PRINT"},      {30, "EG_UNSUPPORTED"}, {31, "EG_LIMIT"},
      {32, "EG_CORRUPTION"},  {33, "EG_DATATYPE"},   {34, "EG_DATAWIDTH"},  {35, "EG_NOTABLE"},
      {36, "EG_NOORDER"},     {37, "EG_SHARED"},     {38, "EG_UNLOCKED"},   {39, "EG_READONLY"},
      {40, "EG_APPENDLOCK"},
  };
  return names;
}

const std::map<int, const char*>& DosErrorTexts() {
  static const std::map<int, const char*> texts = {
      {1, "Invalid function number"},
      {2, "File not found"},
      {3, "Path not found"},
      {4, "Too many files open (no handles left)"},
      {5, "Access denied"},
      {6, "Invalid handle"},
      {7, "Memory control blocks destroyed (oh, my)"},
      {8, "Insufficient memory"},
      {9, "Invalid memory block address"},
      {10, "Invalid environment"},
      {11, "Invalid format"},
      {12, "Invalid access code"},
      {13, "Invalid data"},
      {15, "Invalid drive was specified"},
      {16, "Attempt to remove the current directory"},
      {17, "Not same device"},
      {18, "No more files"},
      {19, "Attempt to write on write-protected diskette"},
      {20, "Unknown unit"},
      {21, "Drive not ready"},
      {22, "Unknown command"},
      {23, "Data error (CRC)"},
      {24, "Bad request structure length"},
      {25, "Seek error"},
      {26, "Unknown media type"},
      {27, "Sector not found"},
      {28, "Printer out of paper"},
      {29, "Write fault"},
      {30, "Read fault"},
      {31, "General failure"},
      {32, "Sharing violation"},
      {33, "Lock violation"},
      {34, "Invalid disk change"},
      {35, "FCB unavailable"},
      {36, "Sharing buffer overflow"},
      {50, "Network request not supported"},
      {51, "Remote computer not listening"},
      {52, "Duplicate name on network"},
      {53, "Network name not found"},
      {54, "Network busy"},
      {55, "Network device no longer exists"},
      {56, "Network BIOS command limit exceeded"},
      {57, "Network adapter hardware error"},
      {58, "Incorrect response from network"},
      {59, "Unexpected network error"},
      {60, "Incompatible remote adapter"},
      {61, "Print queue full"},
      {62, "Not enough space for print file"},
      {63, "Print file deleted (not enough space)"},
      {64, "Network name deleted"},
      {65, "Access denied"},
      {66, "Network device type incorrect"},
      {67, "Network name not found"},
      {68, "Network name limit exceeded"},
      {69, "Network BIOS session limit exceeded"},
      {70, "Temporarily paused"},
      {71, "Network request not accepted"},
      {72, "Print or disk redirection paused"},
      {80, "File already exists"},
      {82, "Cannot make directory entry"},
      {83, "Fail on INT 24h"},
      {84, "Too many redirections"},
      {85, "Duplicate redirection"},
      {86, "Invalid password"},
      {87, "Invalid parameter"},
      {88, "Network device fault"},
  };
  return texts;
}

// Numbers as the report prints them: without blanks, no decimals for whole numbers.
std::string NumberText(double value) {
  char buf[64];
  if (value == static_cast<double>(static_cast<long long>(value))) {
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
  } else {
    std::snprintf(buf, sizeof buf, "%g", value);
  }
  return buf;
}

std::string Label(const char* label, const std::string& value) {
  std::string line = label;
  line.resize(14, ' ');
  return line + value;
}

}  // namespace

std::string IFEMPTY(std::string_view text) {
  if (text.empty()) return "<none>";
  return std::string(text.substr(0, 68));
}

std::string CONVERTARG(const std::vector<ErrorArg>& args, DateFormat format) {
  if (args.empty()) return IFEMPTY("");
  std::string text = "{ ";
  bool first = true;
  for (const ErrorArg& arg : args) {
    std::string part;
    switch (arg.kind) {
      case ErrorArg::Kind::kNil: part = "NIL"; break;
      case ErrorArg::Kind::kText: part = arg.text; break;
      case ErrorArg::Kind::kNumber: part = NumberText(arg.number); break;
      case ErrorArg::Kind::kLogical: part = arg.logical ? ".T." : ".F."; break;
      case ErrorArg::Kind::kDate:
        part = FormatDate(Date{arg.date.year, arg.date.month, arg.date.day}, format);
        break;
    }
    if (!first) text += ", ";
    text += part;
    first = false;
  }
  text += " }";
  return IFEMPTY(text);
}

std::string GENCODETEX(int code) {
  auto it = GenCodeNames().find(code);
  if (code > 40 || it == GenCodeNames().end()) return "41: Unknown or reserved";
  return std::to_string(code) + ": " + it->second;
}

std::string DOSERRTEXT(int code) {
  auto it = DosErrorTexts().find(code);
  if (code > 88 || it == DosErrorTexts().end()) return "Undefined or reserved error code!";
  return it->second;
}

std::string DOSERRCODE(const ErrorRecord& error) {
  if (error.os_code <= 0) return "(not an operating system error)";
  return std::to_string(error.os_code) + ": " + DOSERRTEXT(error.os_code).substr(0, 37);
}

std::string ERRORMESSA(const ErrorRecord& error) {
  std::string text = error.severity > 1 ? "Error " : "Warning ";
  text += error.sub_system.empty() ? "???" : error.sub_system;
  text += "/" + std::to_string(error.sub_code);
  if (!error.description.empty()) text += "  " + error.description;
  if (!error.filename.empty()) {
    text += ": " + error.filename;
  } else if (!error.operation.empty()) {
    text += ": " + error.operation;
  }
  return text;
}

ErrorAlert ErrorAlertFor(const ErrorRecord& error) {
  ErrorAlert alert;
  alert.lines.push_back(ERRORMESSA(error));
  if (error.os_code != 0) {
    if (error.gen_code == kEgOpen && error.os_code == kOsTooManyFiles) {
      alert.lines.push_back("File handle limit exceeded...");
      alert.lines.push_back(
          "Check the open-file limit (ulimit -n) and the run time's file-handle setting.");
    } else {
      alert.lines.push_back("(DOS Error " + std::to_string(error.os_code) + ")");
    }
  }
  alert.buttons.push_back("Quit");
  if (error.can_retry) alert.buttons.push_back("Retry");
  if (error.can_default) alert.buttons.push_back("Default");
  return alert;
}

std::string ErrorReport(const ErrorRecord& error, const ReportContext& context) {
  std::vector<std::string> lines;
  lines.push_back("Run-time error occurred on " + context.date_text + " at " + context.time_text);
  lines.push_back("Application name: Velliran Rostelle for Windows");
  lines.push_back("Current drive/directory: " + context.directory +
                  "   Available diskspace: " + std::to_string(context.free_bytes));
  lines.push_back("Crucial environmental variables:");
  lines.push_back("PATH    = " + context.path_variable);
  lines.push_back("COMSPEC = " + context.comspec);
  lines.push_back("");
  lines.push_back("Traceback: Procedure/Method Name (Line)");
  lines.push_back(std::string(39, '-'));
  for (const TraceEntry& entry : context.traceback) {
    lines.push_back(entry.routine + "(" + std::to_string(entry.line) + ")");
  }
  lines.push_back("");
  lines.push_back("Instance Var  Contents");
  lines.push_back(std::string(50, '-'));
  lines.push_back(Label("args", CONVERTARG(error.args, context.date_format)));
  lines.push_back(Label("description", error.description));
  lines.push_back(Label("filename", IFEMPTY(error.filename)));
  lines.push_back(Label("genCode", GENCODETEX(error.gen_code)));
  lines.push_back(Label("operation", IFEMPTY(error.operation)));
  lines.push_back(Label("osCode", DOSERRCODE(error)));
  lines.push_back(Label("severity", std::to_string(error.severity)));
  lines.push_back(Label("subCode", std::to_string(error.sub_code)));
  lines.push_back(Label("subSystem", error.sub_system));
  lines.push_back(Label("tries", std::to_string(error.tries)));
  lines.push_back(std::string(45, '-'));
  static const char* const kMemoryLabels[] = {"Free memory   (0)  ", "Largest block (1)  ",
                                              "Run area      (2)  ", "VM available  (3)  ",
                                              "EMS available (4)  "};
  for (int i = 0; i < 5; ++i) {
    lines.push_back(kMemoryLabels[i] + std::to_string(context.memory[i]));
  }
  lines.push_back("");
  lines.push_back(std::string(79, '='));

  std::string report;
  for (const std::string& line : lines) report += "\n" + line;
  report += "\f";
  return report;
}

}  // namespace rostelle
