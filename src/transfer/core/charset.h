// The character sets of text from other programs: which set a file's bytes are in (a byte-order
// mark, valid UTF-8, else a Windows/ISO or DOS code page, found from a bounded sample), and the
// conversion of such text into code page 437, the set the tables hold, with the user's choice
// for the characters 437 lacks. Built on ICU's detector, converters and transliterator.
#ifndef ROSTELLE_TRANSFER_CORE_CHARSET_H_
#define ROSTELLE_TRANSFER_CORE_CHARSET_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rostelle {

// Sets are named as offered to the user ("UTF-8", "windows-1252", "IBM437", ...; see
// OfferedCharsets); any other name ICU knows works too.
inline constexpr std::string_view kOemCharset = "IBM437";  // the tables' own set
inline constexpr std::string_view kUtf8Charset = "UTF-8";
// How much of a file detection looks at.
inline constexpr size_t kCharsetSampleBytes = 64 * 1024;

struct CharsetGuess {
  std::string charset;   // the set the text is taken to be in
  size_t bom_bytes = 0;  // length of the byte-order mark the text starts with (never text)
  bool plain = false;    // the sample holds ASCII bytes only: every set reads it alike, and
                         // it is taken as the tables' own set (read byte for byte)
};

// Finds the set of a text from its start. Only the first kCharsetSampleBytes of `sample` are
// looked at; a UTF-8 sequence cut by the sample's end is no fault. Order: a byte-order mark
// (UTF-8, UTF-16LE/BE); UTF-16 without one (NUL bytes at every other place); ASCII only
// (kOemCharset, plain); valid UTF-8; else the most plausible
// of ICU's best single-byte guess, windows-1252 and the DOS code pages 437 and 850, judged by
// where their letters fall (a DOS page wins a tie: the tables' own text stays byte-exact).
CharsetGuess DetectCharset(std::string_view sample);
// The same for the first kCharsetSampleBytes of a file. False when it cannot be read.
bool DetectFileCharset(const std::string& path, CharsetGuess* guess);

// The sets offered to the user, in the order shown, and the label shown for one
// ("Unicode (UTF-8)", "Western Europe (Windows-1252)", "DOS (code page 437)").
const std::vector<std::string>& OfferedCharsets();
std::string CharsetLabel(std::string_view charset);
// The offered name for any name or alias ICU knows ("utf8", "cp1252", "latin1", "cp437" ...),
// the name itself when ICU knows it but we do not offer it, empty when ICU does not know it.
std::string CanonicalCharset(std::string_view name);
// Length of the byte-order mark of `charset` that `text` starts with, 0 when there is none.
size_t ByteOrderMarkLength(std::string_view text, std::string_view charset);
// Whether the set keeps ASCII bytes as they are (so separators, quotes and line ends can be
// found in its bytes); false for UTF-16 and UTF-32, which go through ConvertToUtf8 first.
bool IsAsciiCompatible(std::string_view charset);
// Converts a whole text of `charset` into UTF-8 (invalid bytes become U+FFFD). False when ICU
// does not know the set.
bool ConvertToUtf8(std::string_view text, std::string_view charset, std::string* out);

// What becomes of a value holding a character code page 437 lacks: the import is refused,
// the character becomes its nearest letters (ICU transliteration: ø -> o, Ł -> L), or the
// record is left out.
enum class Unrepresentable { kRefuse, kNearest, kSkip };
// "refuse", "nearest", "skip".
bool UnrepresentableFromText(std::string_view text, Unrepresentable* choice);

// Converts values of one set into code page 437 bytes. Values of plain ASCII are copied as
// they are; text already in code page 437 (kOemCharset) is copied byte for byte. Decomposed
// accents (e + U+0301) are composed first. Not for use from two threads at once.
class OemConverter {
 public:
  enum class Result {
    kExact,    // every character is in code page 437
    kNearest,  // some were not and became their nearest letters
    kLacking,  // some were not; "?" stands in their places in the output
  };

  OemConverter();
  ~OemConverter();
  OemConverter(OemConverter&&) noexcept;
  OemConverter& operator=(OemConverter&&) noexcept;

  // False when ICU has no converter for `charset` (or it is not ASCII-compatible).
  bool Open(std::string_view charset);
  const std::string& charset() const { return charset_; }
  // True for code page 437 itself: every byte is copied unchanged.
  bool is_oem() const;

  // Converts `text` into *out (replaced). With `nearest`, characters 437 lacks become their
  // nearest letters ("?" when there is none) and the result is kNearest; without, kLacking.
  Result Convert(std::string_view text, bool nearest, std::string* out);
  // The first character (UTF-8) of the last Convert that code page 437 lacks; empty after an
  // exact conversion. An invalid byte shows as U+FFFD.
  const std::string& first_lacking() const { return first_lacking_; }
  // Where in the last Convert's output that character's place begins (npos after an exact
  // conversion): a value cut before it holds none.
  size_t first_lacking_at() const { return first_lacking_at_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string charset_;
  std::string first_lacking_;
  size_t first_lacking_at_ = std::string::npos;
};

// Nearest code page 437 text for one character 437 lacks (UTF-8 in, OEM bytes out; "?" when
// there is none). Shared by the converter and by callers that hold Unicode text already.
std::string NearestOem(char32_t c);
// UTF-8 `text` with every character outside ASCII as its nearest ASCII letters (é -> e,
// ß -> ss), "?" where there are none: for names that must be ASCII.
std::string NearestAscii(std::string_view text);

}  // namespace rostelle

#endif  // ROSTELLE_TRANSFER_CORE_CHARSET_H_
