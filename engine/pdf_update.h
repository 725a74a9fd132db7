// Adding drawing to the pages of a finished PDF by an incremental update: the file's own bytes
// stay as they are, and new objects, new versions of the changed pages and resources, a
// cross-reference section and a trailer pointing back to the old one are appended, written out
// as they are made (a run of many thousand pages is never held whole). Reads the
// plain cross-reference table and page tree that the engine's PDF writer makes. Pure C++.
#ifndef ROSTELLE_ENGINE_PDF_UPDATE_H_
#define ROSTELLE_ENGINE_PDF_UPDATE_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rostelle::engine {

// Reads `length` bytes at `offset` of the PDF into *out (fewer only at its end); false on an
// error.
using PdfReadAt = std::function<bool(uint64_t offset, size_t length, std::string* out)>;

// Takes the next bytes of the update, which go after the file's end; false on an error.
using PdfWrite = std::function<bool(std::string_view bytes)>;

class PdfUpdate {
 public:
  // Reads the trailer, cross-reference table and page tree of the PDF of `size` bytes; what the
  // update adds goes to `write` as it is made.
  bool Open(PdfReadAt read, uint64_t size, PdfWrite write, std::string* error);

  size_t page_count() const { return pages_.size(); }
  // The top of page `index`'s media box in points (its height when the box starts at 0).
  double page_top(size_t index) const { return pages_[index].top; }

  // A new object with `body` (the text between "obj" and "endobj"); its number, or 0 when it
  // could not be written.
  int AddObject(std::string_view body);
  // A new content stream holding `content`, compressed already when `deflated`.
  int AddStream(std::string_view content, bool deflated = false);

  // Page `index` draws the streams `before` ahead of its own content and `after` behind it,
  // with `fonts` ("/Name N 0 R" entries, the same for every page) added to the fonts of its
  // resources.
  bool ExtendPage(size_t index, const std::vector<int>& before, const std::vector<int>& after,
                  const std::string& fonts, std::string* error);

  // Ends the update with the cross-reference section of what was added and the trailer.
  bool Finish(std::string* error);

 private:
  struct Page {
    int object = 0;
    double top = 0;
  };
  bool Known(int number) const {
    return number > 0 && static_cast<size_t>(number) < offsets_.size() && offsets_[number] != 0;
  }
  bool ReadObject(int number, std::string* body, std::string* error) const;
  bool ReadPages(int number, int depth, std::string* error);
  bool AddResourceFonts(std::string* resources, const std::string& fonts, std::string* error);
  // Writes object `number` (new, or the new version of an old one) once.
  bool Put(int number, std::string_view head, std::string_view data = {},
           std::string_view tail = {});

  PdfReadAt read_;
  PdfWrite write_;
  uint64_t size_ = 0;
  uint64_t xref_at_ = 0;  // where the file's own cross-reference table starts
  uint64_t written_ = 0;  // bytes of the update so far
  bool failed_ = false;
  std::string root_, info_;
  std::vector<uint64_t> offsets_;  // by object number; 0 for a free entry
  std::vector<Page> pages_;
  int next_ = 0;                                  // the next unused object number
  std::vector<std::pair<int, uint64_t>> placed_;  // objects written, with their offsets
  std::vector<bool> replaced_;                    // old objects already written anew
};

}  // namespace rostelle::engine

#endif  // ROSTELLE_ENGINE_PDF_UPDATE_H_
