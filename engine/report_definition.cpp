// Parsing of report definitions: line splitting, the value forms (strings, lengths, pairs,
// boxes, fonts, keywords) and the checks that run once every key has been read.
#include "engine/report_definition.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "base/ascii.h"
#include "base/codepage.h"
#include "engine/barcode.h"
#include "engine/regular_file.h"

namespace rostelle::engine {
namespace {

// Bounds on what one definition may ask for: no sheet is a metre long; no style needs more.
constexpr double kMaxLengthPt = 1000 * kPointsPerMm;
constexpr int kMaxDefinitionLines = 10000;
constexpr std::size_t kMaxColumns = 100;
constexpr std::size_t kMaxDefinitionBytes = 1 << 20;
// The largest paper a printer is set to (legal), for a label sheet that names no page.
constexpr double kLargestPaperPt = 1008;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Splits at runs of spaces and tabs, so blanks at the ends or doubled between words give no empty
// tokens. The tokens are views into `s` and are valid only as long as its text.
std::vector<std::string_view> Tokens(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    size_t start = i;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// A failure while reading one value; the caller adds the line number.
struct ValueError {
  std::string message;
};

double ParseNumber(std::string_view token, const char* what) {
  double value = 0;
  const char* first = token.data();
  const char* last = token.data() + token.size();
  if (!token.empty() && token.front() == '+') ++first;
  auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last || first == last || !std::isfinite(value)) {
    throw ValueError{std::string("\"") + std::string(token) + "\" is not " + what};
  }
  return value;
}

// Unlike ParseNumber this takes no plus sign, and "3.0" fails because the point is left over. A
// value too large for int comes back as an error code and is rejected as well.
int ParseInteger(std::string_view token, const char* what) {
  int value = 0;
  auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (ec != std::errc() || end != token.data() + token.size() || token.empty()) {
    throw ValueError{std::string("\"") + std::string(token) + "\" is not " + what};
  }
  return value;
}

double ParseLength(std::string_view token) {
  if (token == "0") return 0;
  struct Unit {
    const char* suffix;
    double points;
  };
  static constexpr Unit kUnits[] = {{"mm", kPointsPerMm}, {"in", 72.0}, {"pt", 1.0}};
  std::string lower = AsciiLowerText(token);
  for (const Unit& unit : kUnits) {
    size_t n = std::strlen(unit.suffix);
    if (lower.size() > n && lower.compare(lower.size() - n, n, unit.suffix) == 0) {
      double points = ParseNumber(token.substr(0, token.size() - n), "a number") * unit.points;
      if (std::fabs(points) > kMaxLengthPt) {
        throw ValueError{"\"" + std::string(token) + "\" is longer than any sheet (1000mm)"};
      }
      return points;
    }
  }
  throw ValueError{"\"" + std::string(token) + "\" is not a length (a number with mm, in or pt)"};
}

// Takes exactly `count` lengths; one too many is an error just like one too few. `what` names the
// expected form in the message.
std::vector<double> ParseLengths(std::string_view value, size_t count, const char* what) {
  std::vector<std::string_view> tokens = Tokens(value);
  if (tokens.size() != count) {
    throw ValueError{std::string("expected ") + what + " (" + std::to_string(count) +
                     " lengths), found \"" + std::string(value) + "\""};
  }
  std::vector<double> out;
  for (std::string_view t : tokens) out.push_back(ParseLength(t));
  return out;
}

// Zero and negative values pass, since origins and paddings share this form with sizes. Handlers
// for sizes add their own check.
SizePt ParsePair(std::string_view value) {
  std::vector<double> v = ParseLengths(value, 2, "a pair");
  return {v[0], v[1]};
}

BoxPt ParseBox(std::string_view value) {
  std::vector<double> v = ParseLengths(value, 4, "a box: x y width height");
  // Only the size has to be positive; x and y may be zero or negative.
  if (v[2] <= 0 || v[3] <= 0) throw ValueError{"a box needs a positive width and height"};
  return {v[0], v[1], v[2], v[3]};
}

// A quoted string at the start of `value`; *rest gets what follows the closing quote.
std::string ParseString(std::string_view value, std::string_view* rest = nullptr) {
  if (value.empty() || value.front() != '"') {
    throw ValueError{"expected a string in double quotes, found \"" + std::string(value) + "\""};
  }
  // The last quote in the value closes the string, so quotes inside need no escape: "a "b" c"
  // reads as a "b" c.
  size_t close = value.rfind('"');
  // The only quote found is the opening one.
  if (close == 0) throw ValueError{"the string has no closing double quote"};
  std::string_view inner = value.substr(1, close - 1);
  std::string out;
  for (size_t i = 0; i < inner.size(); ++i) {
    // A doubled backslash becomes one, and a single one before any other character stays as it is.
    // Both C:\\data and C:\data therefore read as C:\data, but a path that begins with two
    // backslashes has to be written with four.
    if (inner[i] == '\\' && i + 1 < inner.size() && inner[i + 1] == '\\') ++i;
    out += inner[i];
  }
  std::string_view after = TrimAscii(value.substr(close + 1));
  if (rest) {
    *rest = after;
  } else if (!after.empty()) {
    throw ValueError{"unexpected \"" + std::string(after) + "\" after the string"};
  }
  return out;
}

bool ParseYesNo(std::string_view value) {
  std::string v = AsciiLowerText(value);
  if (v == "yes") return true;
  if (v == "no") return false;
  throw ValueError{"expected yes or no, found \"" + std::string(value) + "\""};
}

// One of `names`; returns its index.
int ParseKeyword(std::string_view value, std::initializer_list<const char*> names) {
  std::string v = AsciiLowerText(value);
  // The index follows the order in `names`, and callers test it as 0 or 1, so reordering a list at
  // a call swaps its meanings.
  int i = 0;
  std::string choices;
  for (const char* name : names) {
    if (v == name) return i;
    choices += (i ? " or " : "") + std::string(name);
    ++i;
  }
  throw ValueError{"expected " + choices + ", found \"" + std::string(value) + "\""};
}

// Form: a quoted family, a size, and optionally the word bold. ParseString hands back what follows
// the closing quote, so a family name may contain blanks.
FontStyle ParseFont(std::string_view value) {
  std::string_view rest;
  FontStyle font;
  font.family = ParseString(value, &rest);
  if (font.family.empty()) throw ValueError{"the font needs a family name"};
  std::vector<std::string_view> tokens = Tokens(rest);
  if (tokens.empty() || tokens.size() > 2) {
    throw ValueError{"expected a font: \"family\" size [bold]"};
  }
  font.size = ParseNumber(tokens[0], "a font size in points");
  // The accepted range is above 0 up to and including 500 points.
  if (font.size <= 0 || font.size > 500) throw ValueError{"the font size must be above 0"};
  if (tokens.size() == 2) {
    if (AsciiLowerText(tokens[1]) != "bold") {
      throw ValueError{"expected bold after the font size, found \"" + std::string(tokens[1]) + "\""};
    }
    font.bold = true;
  }
  return font;
}

// The heading may be an empty string, but its quotes are required. The line number counts from 1
// and is held to kMaxLines.
ListColumn ParseColumn(std::string_view value) {
  std::string_view rest;
  ListColumn column;
  column.heading = ParseString(value, &rest);
  std::vector<std::string_view> tokens = Tokens(rest);
  if (tokens.size() != 2) throw ValueError{"expected a column: \"heading\" width line"};
  column.width = ParseLength(tokens[0]);
  if (column.width <= 0) throw ValueError{"the column width must be above 0"};
  column.line = ParseInteger(tokens[1], "a line number");
  if (column.line < 1 || column.line > kMaxLines) {
    throw ValueError{"the column's line number must be 1 to 12"};
  }
  return column;
}

// What the keys set, with the flags the final checks need.
struct Parsed {
  ReportDefinition def;
  std::optional<SizePt> page;
  bool has_data = false, has_size = false, has_origin = false, has_pitch = false;
  bool has_text_box = false, has_bitmap_box = false, has_return_box = false;
  bool has_return_font = false;
  bool has_barcode_at = false;
  int return_line_no = 0, bitmap_line_no = 0;
  int size_line_no = 0;  // where label.size was given
};

using KeyHandler = std::function<void(Parsed&, std::string_view)>;

const std::map<std::string, KeyHandler>& Handlers() {
  static const std::map<std::string, KeyHandler> handlers = [] {
    std::map<std::string, KeyHandler> h;
    h["name"] = [](Parsed& p, std::string_view v) { p.def.name = ParseString(v); };
    h["kind"] = [](Parsed& p, std::string_view v) {
      p.def.kind = ParseKeyword(v, {"labels", "list"}) ? ReportKind::kList : ReportKind::kLabels;
    };
    h["page"] = [](Parsed& p, std::string_view v) {
      if (auto named = NamedPageSize(AsciiLowerText(v))) {
        p.page = named;
        return;
      }
      if (Tokens(v).size() != 2) {
        throw ValueError{"unknown page \"" + std::string(v) +
                         "\" (letter, legal, a4, a5, envelope-10, envelope-dl, envelope-c5 or "
                         "width height)"};
      }
      SizePt size = ParsePair(v);
      if (size.width <= 0 || size.height <= 0) throw ValueError{"the page size must be positive"};
      p.page = size;
    };
    h["orientation"] = [](Parsed& p, std::string_view v) {
      p.def.landscape = ParseKeyword(v, {"portrait", "landscape"}) == 1;
    };
    h["data"] = [](Parsed& p, std::string_view v) {
      p.def.data_path = ParseString(v);
      p.has_data = true;
    };
    h["lines"] = [](Parsed& p, std::string_view v) {
      p.def.lines = ParseInteger(v, "a number of lines");
      if (p.def.lines < 1 || p.def.lines > kMaxLines) throw ValueError{"lines must be 1 to 12"};
    };
    h["font"] = [](Parsed& p, std::string_view v) { p.def.font = ParseFont(v); };
    h["align"] = [](Parsed& p, std::string_view v) {
      p.def.align = ParseKeyword(v, {"left", "center"}) ? HAlign::kCenter : HAlign::kLeft;
    };
    h["valign"] = [](Parsed& p, std::string_view v) {
      p.def.valign = ParseKeyword(v, {"top", "middle"}) ? VAlign::kMiddle : VAlign::kTop;
    };
    h["upper"] = [](Parsed& p, std::string_view v) { p.def.upper = ParseYesNo(v); };
    h["label.size"] = [](Parsed& p, std::string_view v) {
      p.def.label_size = ParsePair(v);
      if (p.def.label_size.width <= 0 || p.def.label_size.height <= 0) {
        throw ValueError{"the label size must be positive"};
      }
      p.has_size = true;
    };
    h["label.origin"] = [](Parsed& p, std::string_view v) {
      SizePt pair = ParsePair(v);
      p.def.label_origin = {pair.width, pair.height};
      p.has_origin = true;
    };
    h["label.pitch"] = [](Parsed& p, std::string_view v) {
      p.def.label_pitch = ParsePair(v);
      if (p.def.label_pitch.width <= 0 || p.def.label_pitch.height <= 0) {
        throw ValueError{"the label pitch must be positive"};
      }
      p.has_pitch = true;
    };
    h["label.grid"] = [](Parsed& p, std::string_view v) {
      std::vector<std::string_view> t = Tokens(v);
      if (t.size() != 2) throw ValueError{"expected two numbers: across down"};
      p.def.across = ParseInteger(t[0], "a number of labels across");
      p.def.down = ParseInteger(t[1], "a number of labels down");
      if (p.def.across < 1 || p.def.down < 1 || p.def.across > 100 || p.def.down > 100) {
        throw ValueError{"across and down must be 1 to 100"};
      }
    };
    h["label.radius"] = [](Parsed& p, std::string_view v) {
      p.def.radius = ParseLength(TrimAscii(v));
      if (Tokens(v).size() != 1) throw ValueError{"expected one length"};
    };
    h["label.padding"] = [](Parsed& p, std::string_view v) { p.def.padding = ParsePair(v); };
    h["label.order"] = [](Parsed& p, std::string_view v) {
      p.def.order = ParseKeyword(v, {"across", "down"}) ? FillOrder::kDown : FillOrder::kAcross;
    };
    h["text.box"] = [](Parsed& p, std::string_view v) {
      p.def.text_box = ParseBox(v);
      p.has_text_box = true;
    };
    h["text.shrink"] = [](Parsed& p, std::string_view v) { p.def.shrink = ParseYesNo(v); };
    h["barcode"] = [](Parsed& p, std::string_view v) {
      if (AsciiLowerText(v) == kPostalBarcode) {
        p.def.barcode = kPostalBarcode;
      } else if (std::optional<Symbology> symbology = SymbologyNamed(v)) {
        p.def.barcode = SymbologyName(*symbology);
      } else {
        throw ValueError{"unknown barcode \"" + std::string(v) +
                         "\" (imb, rm4scc, kix, auspost, code128, qr or postal)"};
      }
    };
    h["barcode.data"] = [](Parsed& p, std::string_view v) {
      for (std::string_view field : Tokens(v)) {
        std::string name = AsciiUpperText(field);
        if (name.size() > 10) {
          throw ValueError{"\"" + std::string(field) + "\" is not a field name"};
        }
        p.def.barcode_fields.push_back(name);
      }
    };
    h["barcode.at"] = [](Parsed& p, std::string_view v) {
      SizePt pair = ParsePair(v);
      p.def.barcode_at = {pair.width, pair.height};
      p.has_barcode_at = true;
    };
    h["barcode.height"] = [](Parsed& p, std::string_view v) {
      if (Tokens(v).size() != 1) throw ValueError{"expected one length"};
      p.def.barcode_height = ParseLength(TrimAscii(v));
      if (p.def.barcode_height <= 0) throw ValueError{"the barcode height must be above 0"};
    };
    h["bitmap"] = [](Parsed& p, std::string_view v) { p.def.bitmap_path = ParseString(v); };
    h["bitmap.box"] = [](Parsed& p, std::string_view v) {
      p.def.bitmap_box = ParseBox(v);
      p.has_bitmap_box = true;
    };
    for (int n = 1; n <= kReturnLines; ++n) {
      h["return." + std::to_string(n)] = [n](Parsed& p, std::string_view v) {
        p.def.return_lines[n - 1] = ParseString(v);
        p.def.has_return = true;
      };
    }
    h["return.box"] = [](Parsed& p, std::string_view v) {
      p.def.return_box = ParseBox(v);
      p.has_return_box = true;
    };
    h["return.font"] = [](Parsed& p, std::string_view v) {
      p.def.return_font = ParseFont(v);
      p.has_return_font = true;
    };
    h["list.title"] = [](Parsed& p, std::string_view v) { p.def.list_title = ParseString(v); };
    h["list.margins"] = [](Parsed& p, std::string_view v) {
      std::vector<double> m = ParseLengths(v, 4, "margins: top right bottom left");
      p.def.margin_top = m[0];
      p.def.margin_right = m[1];
      p.def.margin_bottom = m[2];
      p.def.margin_left = m[3];
    };
    h["list.row"] = [](Parsed& p, std::string_view v) {
      if (Tokens(v).size() != 1) throw ValueError{"expected one length"};
      p.def.list_row = ParseLength(TrimAscii(v));
      if (p.def.list_row <= 0) throw ValueError{"the row height must be above 0"};
    };
    h["list.column"] = [](Parsed& p, std::string_view v) {
      if (p.def.columns.size() == kMaxColumns) {
        throw ValueError{"a list has at most " + std::to_string(kMaxColumns) + " columns"};
      }
      p.def.columns.push_back(ParseColumn(v));
    };
    h["list.rule"] = [](Parsed& p, std::string_view v) { p.def.list_rule = ParseYesNo(v); };
    h["list.page-numbers"] = [](Parsed& p, std::string_view v) {
      p.def.page_numbers = ParseYesNo(v);
    };
    return h;
  }();
  return handlers;
}

// The checks and defaults that need every key; returns an empty message when all is well, and
// sets *line when the fault is one key's.
std::string Finish(Parsed& p, int* line) {
  ReportDefinition& d = p.def;
  if (p.page) {
    d.page = *p.page;
    d.page_given = true;
  }
  if (d.landscape) std::swap(d.page.width, d.page.height);
  if (!p.has_data) return "the key \"data\" (the label data table) is missing";
  if (d.kind == ReportKind::kLabels) {
    if (!p.has_size) return "the key \"label.size\" is missing";
    if (!p.has_origin) return "the key \"label.origin\" is missing";
    SizePt sheet = d.page_given ? d.page : SizePt{kLargestPaperPt, kLargestPaperPt};
    if (d.label_size.width > sheet.width || d.label_size.height > sheet.height) {
      *line = p.size_line_no;
      return "label.size: the label is larger than the page";
    }
    if (!p.has_pitch) d.label_pitch = d.label_size;
    if (!p.has_text_box) {
      d.text_box = {d.padding.width, d.padding.height, d.label_size.width - 2 * d.padding.width,
                    d.label_size.height - 2 * d.padding.height};
      if (d.text_box.width <= 0 || d.text_box.height <= 0) {
        return "the label padding leaves no room for the text";
      }
    }
  } else if (d.columns.empty()) {
    return "a list needs at least one \"list.column\"";
  }
  if (!d.bitmap_path.empty() && !p.has_bitmap_box) return "\"bitmap\" needs a \"bitmap.box\"";
  if (!d.barcode.empty() && !p.has_barcode_at) return "\"barcode\" needs a \"barcode.at\"";
  if (!d.barcode.empty() && d.barcode_fields.empty()) d.barcode_fields.push_back(kBarcodeField);
  if (d.has_return && !p.has_return_box) return "\"return.n\" lines need a \"return.box\"";
  if (!p.has_return_font) {
    d.return_font = d.font;
    d.return_font.size = d.font.size * 0.8;
  }
  if (d.kind == ReportKind::kList &&
      d.margin_top + d.margin_bottom >= d.page.height) {
    return "the list margins leave no room on the page";
  }
  return {};
}

}  // namespace

std::string DefinitionError::ToString(std::string_view source) const {
  std::string out(source);
  if (line > 0) out += (out.empty() ? "line " : ": line ") + std::to_string(line);
  if (!out.empty()) out += ": ";
  return out + message;
}

// Sizes are upright and in points: envelope-10 is 297 x 684. The comparison is exact and in lower
// case, so callers lower the name first. An unknown or empty name returns nullopt.
std::optional<SizePt> NamedPageSize(std::string_view name) {
  struct Named {
    const char* name;
    double width, height;  // points
  };
  static constexpr Named kPages[] = {
      {"letter", 612, 792},
      {"legal", 612, 1008},
      {"a4", 210 * kPointsPerMm, 297 * kPointsPerMm},
      {"a5", 148 * kPointsPerMm, 210 * kPointsPerMm},
      {"envelope-10", 4.125 * 72, 9.5 * 72},
      {"envelope-dl", 110 * kPointsPerMm, 220 * kPointsPerMm},
      {"envelope-c5", 162 * kPointsPerMm, 229 * kPointsPerMm},
  };
  for (const Named& page : kPages) {
    if (name == page.name) return SizePt{page.width, page.height};
  }
  return std::nullopt;
}

bool ParseReportDefinition(std::string_view text, ReportDefinition* definition,
                           DefinitionError* error) {
  if (!text.empty() && text.back() == '\x1A') text.remove_suffix(1);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::string converted;
  if (!IsValidUtf8(text)) {
    converted = OemToUtf8(text);
    text = converted;
  }
  Parsed parsed;
  std::set<std::string> seen;
  bool have_magic = false;
  int line_no = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = TrimAscii(text.substr(pos, end - pos));
    pos = end + 1;
    ++line_no;
    if (line.empty()) continue;
    if (line_no > kMaxDefinitionLines) {
      *error = {line_no, "a report definition has at most " +
                             std::to_string(kMaxDefinitionLines) + " lines"};
      return false;
    }
    if (!have_magic) {
      std::vector<std::string_view> t = Tokens(line);
      if (t.empty() || t[0] != kReportMagic) {
        *error = {line_no, "not a report definition (it must begin with \"ROSTELLE-REPORT 1\")"};
        return false;
      }
      if (t.size() != 2 || t[1] != std::to_string(kReportVersion)) {
        *error = {line_no, "unsupported report definition version \"" +
                               std::string(line.substr(t[0].size())) + "\" (this engine reads 1)"};
        return false;
      }
      have_magic = true;
      continue;
    }
    if (line.front() == '#') continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      *error = {line_no, "expected key = value, found \"" + std::string(line) + "\""};
      return false;
    }
    std::string key = AsciiLowerText(TrimAscii(line.substr(0, eq)));
    std::string_view value = TrimAscii(line.substr(eq + 1));
    auto handler = Handlers().find(key);
    if (handler == Handlers().end()) {
      *error = {line_no, "unknown key \"" + key + "\""};
      return false;
    }
    if (key != "list.column" && !seen.insert(key).second) {
      *error = {line_no, "the key \"" + key + "\" is given twice"};
      return false;
    }
    if (value.empty()) {
      *error = {line_no, "the key \"" + key + "\" has no value"};
      return false;
    }
    if (key == "label.size") parsed.size_line_no = line_no;
    try {
      handler->second(parsed, value);
    } catch (const ValueError& e) {
      *error = {line_no, key + ": " + e.message};
      return false;
    }
  }
  if (!have_magic) {
    *error = {0, "not a report definition (the file is empty)"};
    return false;
  }
  int finish_line = 0;
  if (std::string message = Finish(parsed, &finish_line); !message.empty()) {
    *error = {finish_line, message};
    return false;
  }
  *definition = std::move(parsed.def);
  return true;
}

bool ReadReportDefinitionFile(const std::string& path, ReportDefinition* definition,
                              DefinitionError* error) {
  std::string text, why;
  if (!ReadRegularFile(path, kMaxDefinitionBytes, &text, &why)) {
    *error = {0, "cannot read the report definition: " + why};
    return false;
  }
  return ParseReportDefinition(text, definition, error);
}

}  // namespace rostelle::engine
