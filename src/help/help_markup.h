// The body markup of the help file (described in help_file.h): checks a topic body and turns it
// into HTML. Used by the help file reader; callers outside src/help use HelpFile instead.
#ifndef ROSTELLE_HELP_HELP_MARKUP_H_
#define ROSTELLE_HELP_HELP_MARKUP_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rostelle::help {

struct MarkupError {
  int line = 0;
  std::string message;
};

// Gives the title of the topic with the given id, or nothing when no such topic exists.
using TitleLookup = std::function<std::optional<std::string>(std::string_view id)>;

// True when `id` is a valid topic id: 1 to 64 of [a-z0-9-], not starting with '-'.
bool IsValidTopicId(std::string_view id);

// Appends `text` to `out` with &, <, >, " and ' replaced by character references.
void AppendEscaped(std::string_view text, std::string* out);

// Renders the body lines (the first is line `first_line` of the file). `html` and `links` may
// be null: with both null the call only checks the markup. Returns false and fills `error` on
// malformed markup (an unclosed **, ` or [[, a bad link target, uneven table rows, an
// unclosed preformatted block).
bool RenderBody(const std::vector<std::string_view>& lines, int first_line,
                const TitleLookup& lookup, std::string* html, std::vector<std::string>* links,
                MarkupError* error);

}  // namespace rostelle::help

#endif  // ROSTELLE_HELP_HELP_MARKUP_H_
