// The condition texts that Find and the two Select Records dialogs build from what the user
// typed. Typed text only ever becomes one text literal (each quote in it doubled), so whatever
// it holds it can neither add a term nor make the condition fail to parse. Pure functions.
#ifndef ROSTELLE_SELECT_CONDITION_TEXT_H_
#define ROSTELLE_SELECT_CONDITION_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

#include "tables/date.h"
#include "tables/field.h"

namespace rostelle::select {

enum class MatchCase { kIgnore, kExact };
enum class FindPlace { kAnywhere, kAtBeginning };
enum class DeletedOnly { kNo, kYes };

// `text` between double quotes with each quote in it doubled: a literal whose value is `text`,
// byte for byte (NUL and non-ASCII bytes included).
std::string TextLiteral(std::string_view text);

// Whether `text` is empty or only blanks.
bool IsBlankText(std::string_view text);

// `text` read as a date in `format` and written again in it ("1/2/93" -> "01/02/93"); the empty
// date's text ("  /  /  ") when it is no valid date.
std::string RewriteDate(std::string_view text, DateFormat format);
bool IsValidDateText(std::string_view text, DateFormat format);

// Find's condition on field `field` of type `type` for the search text `text` as typed. For D,
// `text` must be a valid date, for L one of T, F (either case). Memo fields always match
// anywhere.
std::string FindCondition(std::string_view field, FieldType type, std::string_view text,
                          MatchCase match_case, FindPlace place);

// The simple Select Records dialog's expression. `sublist` is 0 for none or 1 to 3. Returns
// the empty text when nothing was chosen (an empty text with neither sublist nor Deleted Records
// Only); a D field's text must already be rewritten and valid.
std::string SimpleExpression(std::string_view field, FieldType type, std::string_view text,
                             MatchCase match_case, DeletedOnly deleted_only, int sublist);

// One term of the advanced dialog: field, operator symbol ("=", "<", ">", "<=", ">=", "<>",
// "$"), value as typed.
enum class TermStatus { kTerm, kNothing, kBadDate, kBadLogical };
struct Term {
  TermStatus status = TermStatus::kNothing;
  std::string text;   // the term, for kTerm
  std::string value;  // the value to remember: a date as rewritten, else as typed
};
Term AdvancedTerm(std::string_view field, FieldType type, std::string_view op,
                  std::string_view value, MatchCase match_case, DeletedOnly deleted_only,
                  DateFormat format);

// The operator symbols the advanced dialog offers for a field type, in list order.
std::vector<std::string_view> OperatorsForType(FieldType type);

// The executed expression of the advanced dialog's lines: joined in order, each line's leading
// group tab removed (a tab typed inside a literal stays).
std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace rostelle::select

#endif  // ROSTELLE_SELECT_CONDITION_TEXT_H_
