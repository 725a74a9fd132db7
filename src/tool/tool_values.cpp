// Parsing and showing field values for rostelle-tool.
#include "tool/tool_values.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/ascii.h"
#include "base/codepage.h"
#include "tool/tool_commands.h"
#include "transfer/core/code_pages.h"

namespace rostelle::tool {
namespace {

bool ParseLogical(std::string_view text, bool* value) {
  std::string u = AsciiUpperText(text);
  if (u == "T" || u == "Y" || u == "TRUE" || u == ".T.") return *value = true, true;
  if (u == "F" || u == "N" || u == "FALSE" || u == ".F.") return *value = false, true;
  return false;
}

bool ParseNumber(std::string_view text, const FieldDescriptor& field, double* value) {
  if (text.empty()) return *value = 0, true;
  if (text[0] == '+') text.remove_prefix(1);
  auto result = std::from_chars(text.data(), text.data() + text.size(), *value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() ||
      !std::isfinite(*value)) {
    return false;
  }
  char buffer[400];
  int n = std::snprintf(buffer, sizeof buffer, "%*.*f", field.width, field.decimals, *value);
  return n > 0 && n <= field.width;
}

std::string TrimRight(std::string_view text) {
  size_t end = text.find_last_not_of(' ');
  return std::string(end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1));
}

// Text a table stores must be code page 437 throughout: a character it lacks is refused rather
// than stored as "?".
void RequireOemText(const FieldDescriptor& field, std::string_view text) {
  std::string character;
  if (FirstCharacterOemLacks(text, &character) == std::string_view::npos) return;
  throw ToolFailure("value of " + field.name + " holds \"" + character +
                    "\", which code page 437 cannot hold");
}

}  // namespace

std::string EscapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      bool pair = i + 1 < text.size() && text[i + 1] == '\n';
      out += pair ? "\\n" : "\\r";
      if (pair) ++i;
    } else {
      out += c;
    }
  }
  return out;
}

std::string UnescapeMemo(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char next = text[++i];
    switch (next) {
      case 'n': out += "\r\n"; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      default: out += '\\'; out += next; break;
    }
  }
  return out;
}

std::vector<Assignment> ParseAssignments(const Table& table, const std::vector<std::string>& args,
                                         size_t first) {
  std::vector<Assignment> assignments;
  for (size_t i = first; i < args.size(); ++i) {
    const std::string& arg = args[i];
    size_t equals = arg.find('=');
    if (equals == std::string::npos || equals == 0) {
      throw ToolFailure("expected NAME=VALUE, got \"" + arg + "\"");
    }
    std::string name = arg.substr(0, equals);
    std::string_view text = std::string_view(arg).substr(equals + 1);
    int position = table.FieldPosition(name);
    if (position == 0) throw ToolFailure("unknown field " + name);
    const FieldDescriptor& field = table.format().field(position).desc;
    Assignment a{position, std::string()};
    switch (field.type) {
      case FieldType::kCharacter: {
        if (text.find_first_of("\r\n") != std::string_view::npos) {
          throw ToolFailure("value of " + field.name + " holds a line break");
        }
        RequireOemText(field, text);
        std::string oem = Utf8ToOem(text);
        if (oem.size() > static_cast<size_t>(field.width)) {
          throw ToolFailure("value of " + field.name + " longer than its width " +
                            std::to_string(field.width));
        }
        a.value = std::move(oem);
        break;
      }
      case FieldType::kMemo:
        RequireOemText(field, text);
        a.value = Utf8ToOem(UnescapeMemo(text));
        break;
      case FieldType::kNumeric:
      case FieldType::kFloat: {
        double number = 0;
        if (!ParseNumber(text, field, &number)) {
          throw ToolFailure("bad number for " + field.name + ": \"" + std::string(text) + "\"");
        }
        a.value = number;
        break;
      }
      case FieldType::kLogical: {
        bool logical = false;
        if (!ParseLogical(text, &logical)) {
          throw ToolFailure("bad logical for " + field.name + ": \"" + std::string(text) + "\"");
        }
        a.value = logical;
        break;
      }
      case FieldType::kDate: {
        Date date;
        if (!ParseIsoDate(text, &date)) {
          throw ToolFailure("bad date for " + field.name + ": \"" + std::string(text) + "\"");
        }
        a.value = date;
        break;
      }
    }
    assignments.push_back(std::move(a));
  }
  return assignments;
}

void ApplyAssignments(Table& table, const std::vector<Assignment>& assignments,
                      Table::RecordEdit::Kind kind) {
  Table::RecordEdit edit(table, kind);
  for (const Assignment& a : assignments) {
    if (!edit.PutField(a.position, a.value)) {
      throw ToolFailure("could not write field " + table.FieldName(a.position));
    }
  }
  if (!edit.Commit()) throw ToolFailure("could not write to " + table.path());
  if (!table.Commit()) throw ToolFailure("could not flush " + table.path());
}

uint32_t ParseRecordNumber(Table& table, const std::string& text) {
  uint32_t recno = 0;
  auto result = std::from_chars(text.data(), text.data() + text.size(), recno);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || recno == 0 ||
      recno > table.RecordCount()) {
    throw ToolFailure("no record \"" + text + "\" (the table has " +
                      std::to_string(table.RecordCount()) + ")");
  }
  return recno;
}

std::string DumpField(Table& table, int position) {
  const FieldDescriptor& field = table.format().field(position).desc;
  switch (field.type) {
    case FieldType::kCharacter:
      return EscapeText(OemToUtf8(TrimRight(table.FieldText(position))));
    case FieldType::kMemo:
      return EscapeText(OemToUtf8(table.FieldMemo(position)));
    case FieldType::kNumeric:
    case FieldType::kFloat: {
      std::string_view bytes = table.FieldBytes(position);
      size_t start = bytes.find_first_not_of(' ');
      return start == std::string_view::npos ? std::string()
                                             : EscapeText(OemToUtf8(TrimRight(bytes.substr(start))));
    }
    case FieldType::kLogical:
      return table.FieldLogical(position) ? "T" : "F";
    case FieldType::kDate:
      return DateToIso(table.FieldDate(position));
  }
  return {};
}

}  // namespace rostelle::tool
