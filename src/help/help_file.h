// The reader of the program's help file DOZAR.HLP: parses it into topics, looks topics up by id,
// context number and role, searches keywords, and renders a topic body to HTML for the viewer.
// Pure C++ (no Qt); a HelpFile is immutable after parsing and owns all its topics.
//
// File format (UTF-8 text, LF or CR LF line ends, an optional UTF-8 byte-order mark):
//
//   @dozar-help 1                 signature and format version; the first line that is not
//                                 blank or a comment
//   @title Rostelle Help          file header, optional: title of the whole help file
//   @contents contents            file header, optional: id of the Contents topic (default:
//                                 the first topic)
//   @helponhelp using-help        file header, optional: id of the "How to Use Help" topic
//
//   @topic find                   starts a topic; id = lower-case letters, digits and '-',
//                                 beginning with a letter or digit, at most 64 characters
//   @title Finding records        required, once
//   @context 4107                 optional, repeatable: a context number (1 to 999999999),
//                                 unique in the file
//   @keywords Find; Find Next     optional, repeatable: keywords separated by ';'
//                                 (a blank line may follow the header lines)
//   body ...                      markup, up to the next "@topic" line or the end of the file
//
// Lines starting with "%%" are comments everywhere except inside a preformatted block. In a
// body, any other line starting with '@' is an error (write "\@" for a literal '@').
//
// Body markup, by line:
//   blank line            ends a paragraph, list or table
//   == Heading            a heading;  === Subheading  a smaller one
//   - item                a bulleted list item
//   1. item               a numbered list item (any number followed by ". ")
//   |a|b|                 a table row, cells between '|'; the first row of a table is its
//                         heading row; every row of a table has the same number of cells
//   ```                   opens or closes a preformatted block, copied verbatim
//   (indented line)       continues the list item or paragraph above it
//   other text            paragraph text; consecutive lines are joined with one blank
// Inline markup: **bold**, `code`, [[topic-id|link text]] and [[topic-id]] (the link text is
// then the target's title); a backslash before a punctuation character makes it literal.
#ifndef ROSTELLE_HELP_HELP_FILE_H_
#define ROSTELLE_HELP_HELP_FILE_H_

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rostelle {

// One topic as read from the file. `body` holds the markup lines, joined with '\n'.
struct HelpTopic {
  std::string id;
  std::string title;
  std::vector<int> contexts;
  std::vector<std::string> keywords;
  std::string body;
  int line = 0;                       // line of the "@topic" line
  int body_line = 0;                  // line of the first body line
  std::vector<std::string> links;     // every link target of the body, in order
};

// Why a help file could not be read: the 1-based line (0 when no line applies) and the reason.
struct HelpFileError {
  int line = 0;
  std::string message;
  // "DOZAR.HLP, line 12: <message>" (or without the line part when line is 0).
  std::string ToString(std::string_view file_name) const;
};

// A keyword of the search and the topics that list it, in file order.
struct HelpKeyword {
  std::string keyword;  // as first spelled in the file
  std::vector<const HelpTopic*> topics;
};

class HelpFile;

// The outcome of parsing: ok() and a file, or an error.
struct HelpParseResult;

class HelpFile {
 public:
  // Parses a whole help file. Never throws on bad input; malformed text gives an error.
  static HelpParseResult Parse(std::string_view text);
  // Reads and parses the file at `path`.
  static HelpParseResult Load(const std::string& path);

  HelpFile() = default;
  HelpFile(const HelpFile&) = delete;
  HelpFile& operator=(const HelpFile&) = delete;
  HelpFile(HelpFile&&) = default;
  HelpFile& operator=(HelpFile&&) = default;

  const std::string& title() const { return title_; }
  const std::vector<HelpTopic>& topics() const { return topics_; }

  // Lookups; each gives null when the file has no such topic.
  const HelpTopic* FindById(std::string_view id) const;
  const HelpTopic* FindByContext(int context) const;
  const HelpTopic* Contents() const;    // the @contents topic, else the first topic
  const HelpTopic* HelpOnHelp() const;  // the @helponhelp topic

  // The keywords that begin with `typed` (ASCII letters compared without regard to case;
  // leading blanks of `typed` ignored), sorted the same way. An empty `typed` lists all.
  std::vector<HelpKeyword> SearchKeywords(std::string_view typed) const;

  // Link targets that name no topic, as "topic-id -> target" texts, in file order.
  std::vector<std::string> BrokenLinks() const;

  // The topic as an HTML fragment: its title as <h1>, then its body. All text is escaped;
  // links become <a href="topic:ID">; a link to a missing topic is shown as plain text.
  std::string RenderHtml(const HelpTopic& topic) const;

 private:
  friend class HelpFileParser;

  struct KeywordEntry {
    std::string folded;  // lower-case form, the sort key
    std::string keyword;
    std::vector<std::size_t> topics;
  };

  std::string title_;
  std::vector<HelpTopic> topics_;
  std::map<std::string, std::size_t, std::less<>> by_id_;
  std::map<int, std::size_t> by_context_;
  std::vector<KeywordEntry> keywords_;  // sorted by `folded`
  std::string contents_id_;
  std::string help_on_help_id_;
};

struct HelpParseResult {
  bool ok() const { return error.message.empty(); }
  HelpFile file;
  HelpFileError error;
};

}  // namespace rostelle

#endif  // ROSTELLE_HELP_HELP_FILE_H_
