// Reads vCard files (versions 2.1, 3.0 and 4.0) card by card, as phones, mail programs and web
// address books write them. Pure: problems are returned as text, never shown.
//
// A file is a series of cards "BEGIN:VCARD" ... "END:VCARD", each line
//   [group "."] name *(";" param) ":" value
// ended by CR LF (LF alone is taken too). A line that starts with a blank or a tab continues the
// one before it (the blank is dropped); in 2.1 a quoted-printable value whose line ends in "="
// continues on the next line. Parameters are "name=value[,value]" or, in 2.1, a bare value
// ("HOME", "QUOTED-PRINTABLE", "CHARSET=ISO-8859-1"). Values are decoded here: quoted-printable
// undone, the CHARSET of 2.1 (or, without one, UTF-8 when valid, else windows-1252) turned into
// UTF-8. Escapes (\n \, \; \\) are left for the property's own reading (vcard_values.h), since a
// structured value splits on the unescaped ";" first.
//
// Photos, keys, logos and sounds are skipped as they are read, never held whole. A line longer
// than kMaxVcardLineBytes refuses its card; so do a card without END, or a BEGIN inside a card.
#ifndef ROSTELLE_VCARD_VCARD_READER_H_
#define ROSTELLE_VCARD_VCARD_READER_H_

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rostelle {

inline constexpr size_t kMaxVcardLineBytes = 1 << 20;

struct VcardParam {
  std::string name;   // upper case; "TYPE" for a 2.1 bare value such as "HOME"
  std::string value;  // as written, without quotes
};

struct VcardProperty {
  std::string group;  // "item1" of "item1.ADR", or empty
  std::string name;   // upper case
  std::vector<VcardParam> params;
  std::string value;  // UTF-8, escapes still in place
  int line = 0;       // the file line it starts on

  // Whether a TYPE parameter (or a 2.1 bare value, or "PREF=1") names `type` (upper case),
  // also inside a list ("TYPE=home,voice", "TYPE=\"work,pref\"").
  bool HasType(std::string_view type) const;
  // The value of the first parameter `name` (upper case), or empty.
  std::string Param(std::string_view name) const;
};

struct VcardCard {
  std::string version;  // "2.1", "3.0", "4.0", or empty when the card says none
  std::vector<VcardProperty> properties;
  std::vector<std::string> skipped;  // names of the properties skipped unread (PHOTO ...)
  int number = 0;                    // 1 for the file's first card
  int first_line = 0;
};

// A card the reader refused, and why, for the user's list.
struct VcardRefusal {
  int number = 0;  // the card's place in the file
  int line = 0;    // the line of the fault
  std::string reason;
};

class VcardReader {
 public:
  enum class Next { kCard, kRefused, kEnd };

  VcardReader() = default;
  ~VcardReader();
  VcardReader(const VcardReader&) = delete;
  VcardReader& operator=(const VcardReader&) = delete;

  // Opens `path` (a regular file, no link followed at its last part). False with *problem when
  // it cannot be read or is no vCard file (its first line that is not blank is not
  // "BEGIN:VCARD").
  bool Open(const std::string& path, std::string* problem);
  // Reads from text held in memory instead (tests, the fuzz target).
  void OpenText(std::string text);

  // The next card: kCard with *card; kRefused with *refusal (reading goes on after the card's
  // END, or at the next BEGIN); kEnd at the end of the file.
  Next Read(VcardCard* card, VcardRefusal* refusal);

 private:
  bool NextPhysical(std::string* line);
  bool NextLogical(std::string* line, int* line_number, bool* too_long);
  void SkipContinuations();

  std::FILE* file_ = nullptr;
  std::string buffer_;     // the file's bytes read ahead, from buffer_at_ on
  size_t buffer_at_ = 0;
  std::string text_;
  size_t text_at_ = 0;
  bool from_text_ = false;
  std::string pending_;
  bool has_pending_ = false;
  bool pending_too_long_ = false;
  int line_number_ = 0;
  int pending_line_ = 0;
  int cards_ = 0;
};

// Decodes quoted-printable text ("=C3=A9" -> the bytes; a "=" ending a line joins the next).
std::string DecodeQuotedPrintable(std::string_view text);

}  // namespace rostelle

#endif  // ROSTELLE_VCARD_VCARD_READER_H_
