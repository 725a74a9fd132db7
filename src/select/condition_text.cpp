// Building condition texts from typed input. Field names come from the table's own list and
// operators from fixed tables; only the literal carries what the user typed.
#include "select/condition_text.h"

namespace rostelle::select {
namespace {

constexpr std::string_view kTwoQuotes = "\"\"";
constexpr std::string_view kDeletedSuffix = ".and.deleted()";

std::string Upper(std::string_view inner) { return "upper(" + std::string(inner) + ")"; }

// "T"$F or upper("T")$upper(F).
std::string ContainsTerm(std::string_view field, std::string_view text, MatchCase match_case) {
  const std::string literal = TextLiteral(text);
  if (match_case == MatchCase::kExact) return literal + "$" + std::string(field);
  return Upper(literal) + "$" + Upper(field);
}

// F op "T" or upper(F) op upper("T").
std::string CompareTerm(std::string_view field, std::string_view op, std::string_view text,
                        MatchCase match_case) {
  const std::string literal = TextLiteral(text);
  if (match_case == MatchCase::kExact) return std::string(field) + std::string(op) + literal;
  return Upper(field) + std::string(op) + Upper(literal);
}

bool IsTrueOrFalse(std::string_view text, bool dotted) {
  if (dotted) {
    return text.size() == 3 && text[0] == '.' && text[2] == '.' &&
           IsTrueOrFalse(text.substr(1, 1), false);
  }
  return text == "T" || text == "t" || text == "F" || text == "f";
}

}  // namespace

std::string TextLiteral(std::string_view text) {
  std::string literal;
  literal.reserve(text.size() + 2);
  literal.push_back('"');
  for (char c : text) {
    literal.push_back(c);
    if (c == '"') literal.push_back('"');
  }
  literal.push_back('"');
  return literal;
}

bool IsBlankText(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

std::string RewriteDate(std::string_view text, DateFormat format) {
  return FormatDate(ParseDate(text, format), format);
}

bool IsValidDateText(std::string_view text, DateFormat format) {
  return RewriteDate(text, format) != EmptyDateText(format);
}

std::string FindCondition(std::string_view field, FieldType type, std::string_view text,
                          MatchCase match_case, FindPlace place) {
  const std::string f(field);
  switch (type) {
    case FieldType::kDate:
      return f + "=ctod(" + TextLiteral(text) + ")";
    case FieldType::kLogical:
      return f + "=." + std::string(text) + ".";
    default:
      break;
  }
  const bool anywhere = place == FindPlace::kAnywhere || type == FieldType::kMemo;
  if (text == kTwoQuotes) return "empty(" + f + ")";
  if (text == "\"") return anywhere ? "chr(34)$" + f : f + "=chr(34)";
  return anywhere ? ContainsTerm(field, text, match_case) : CompareTerm(field, "=", text, match_case);
}

std::string SimpleExpression(std::string_view field, FieldType type, std::string_view text,
                             MatchCase match_case, DeletedOnly deleted_only, int sublist) {
  const bool deleted = deleted_only == DeletedOnly::kYes;
  std::string expression;
  if (!IsBlankText(text)) {
    if (type == FieldType::kDate) {
      expression = std::string(field) + "=ctod(" + TextLiteral(text) + ")";
    } else if (text == kTwoQuotes) {
      expression = "empty(" + std::string(field) + ")";
    } else {
      expression = ContainsTerm(field, text, match_case);
    }
  } else if (sublist >= 1 && sublist <= 3) {
    expression = "list" + std::to_string(sublist) + "=.t.";
  } else {
    return deleted ? "deleted()" : "";
  }
  if (deleted) expression += kDeletedSuffix;
  return expression;
}

Term AdvancedTerm(std::string_view field, FieldType type, std::string_view op,
                  std::string_view value, MatchCase match_case, DeletedOnly deleted_only,
                  DateFormat format) {
  Term term;
  term.value = std::string(value);
  const bool deleted = deleted_only == DeletedOnly::kYes;
  if (IsBlankText(value)) {
    if (deleted) {
      term.status = TermStatus::kTerm;
      term.text = "deleted()";
    }
    return term;
  }
  const std::string f(field);
  const std::string_view text = value == kTwoQuotes ? std::string_view() : value;
  switch (type) {
    case FieldType::kDate: {
      term.value = RewriteDate(value, format);
      if (term.value == EmptyDateText(format)) {
        term.status = TermStatus::kBadDate;
        return term;
      }
      term.text = f + std::string(op) + "ctod(" + TextLiteral(term.value) + ")";
      break;
    }
    case FieldType::kLogical:
      if (!IsTrueOrFalse(value, true)) {
        term.status = TermStatus::kBadLogical;
        return term;
      }
      term.text = f + std::string(op) + std::string(value);
      break;
    case FieldType::kMemo:
      term.text = ContainsTerm(field, text, match_case);
      break;
    default:
      if (op == "$") {
        term.text = ContainsTerm(field, text, match_case);
      } else if (value == kTwoQuotes && op == "=") {
        term.text = "empty(" + f + ")";
      } else if (value == kTwoQuotes && op == "<>") {
        term.text = "!empty(" + f + ")";
      } else {
        term.text = CompareTerm(field, op, text, match_case);
      }
      break;
  }
  if (deleted) term.text += kDeletedSuffix;
  term.status = TermStatus::kTerm;
  return term;
}

std::vector<std::string_view> OperatorsForType(FieldType type) {
  switch (type) {
    case FieldType::kMemo: return {"$"};
    case FieldType::kDate: return {"=", "<", ">", "<=", ">=", "<>"};
    case FieldType::kLogical: return {"=", "<>"};
    default: return {"=", "<", ">", "<=", ">=", "<>", "$"};
  }
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) {
    joined += std::string_view(line).substr(!line.empty() && line[0] == '\t' ? 1 : 0);
  }
  return joined;
}

}  // namespace rostelle::select
