// The bars of a PDF's barcodes, drawn into the file once its writer has finished (an
// incremental update, see pdf_update.h). A four-state or linear symbol becomes one string of a
// Type 3 font whose glyphs are its kinds of bar, so a page of symbols is a few hundred bytes to
// write and compress instead of thousands of rectangles; a matrix symbol becomes rectangles.
// Pure C++ (zlib for the page streams).
#ifndef ROSTELLE_ENGINE_PDF_BAR_LAYER_H_
#define ROSTELLE_ENGINE_PDF_BAR_LAYER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "engine/barcode.h"
#include "engine/pdf_update.h"

namespace rostelle::engine {

class PdfBarLayer {
 public:
  // `points_per_unit`: the size of the writer's device unit in points (72 / its resolution).
  explicit PdfBarLayer(double points_per_unit) : points_per_unit_(points_per_unit) {}

  // The bars added from now on go on page `page` (from 0, in order).
  void BeginPage(int page);

  // `shape` drawn through `m` = {a, b, c, d, e, f}, which takes a point (x, y) of the shape's
  // units to (a x + c y + e, b x + d y + f) in device units (y down, as the writer draws).
  void Add(const BarcodeShape& shape, const double m[6]);

  ~PdfBarLayer();
  PdfBarLayer(const PdfBarLayer&) = delete;
  PdfBarLayer& operator=(const PdfBarLayer&) = delete;

  // Draws the bars into the finished PDF at `path`.
  bool AppendTo(const std::string& path, std::string* error);
  // The bytes that do so for the PDF of `size` bytes that `read` reads, to `write`.
  bool Update(const PdfReadAt& read, uint64_t size, const PdfWrite& write, std::string* error);

 private:
  struct Glyph {
    int y, height, width, advance;
    bool operator==(const Glyph&) const = default;
  };
  struct Finished {
    int page;
    uint64_t offset;  // of its compressed stream among the finished ones
    uint32_t length;
  };
  void EndPage();
  bool Keep(const std::string& stream);
  bool Fetch(const Finished& page, std::string* stream) const;
  bool AddAsText(const BarcodeShape& shape, const double m[6]);
  void AddAsRectangles(const BarcodeShape& shape, const double m[6]);

  double points_per_unit_;
  int page_ = -1;
  std::string current_;  // the page being drawn, plain
  // Finished pages' streams go to an unnamed temporary file (in memory only when none can be
  // made), so that a long run holds no more than the page it draws.
  std::vector<Finished> pages_;
  int spill_ = -1;
  bool spill_tried_ = false;
  std::string held_;
  uint64_t kept_ = 0;
  bool lost_ = false;
  std::vector<Glyph> glyphs_;                       // by code, from the first code on
  std::vector<Bar> order_;                          // a symbol's bars left to right
};

}  // namespace rostelle::engine

#endif  // ROSTELLE_ENGINE_PDF_BAR_LAYER_H_
