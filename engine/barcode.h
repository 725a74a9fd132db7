// Barcodes for labels: encodes a text as one of the postal four-state codes (USPS Intelligent
// Mail, Royal Mail RM4SCC, Dutch KIX, Australia Post) or as Code 128 or QR, through libzint, and
// lays the symbol out as plain rectangles in points at the symbology's standard size. Pure C++.
#ifndef ROSTELLE_ENGINE_BARCODE_H_
#define ROSTELLE_ENGINE_BARCODE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rostelle::engine {

enum class Symbology { kImb, kRm4scc, kKix, kAusPost, kCode128, kQr };

// The definition format's names: imb, rm4scc, kix, auspost, code128, qr (any letter case).
std::optional<Symbology> SymbologyNamed(std::string_view name);
const char* SymbologyName(Symbology symbology);
// The height of a symbol when the definition gives none, in points.
double DefaultBarcodeHeight(Symbology symbology);

// A bar in whole units of its shape (x_unit across, y_unit down) from the symbol's top-left
// corner: small whole numbers keep the pages that hold many barcodes small.
struct Bar {
  int x = 0, y = 0, width = 0, height = 0;
};

struct BarcodeShape {
  std::vector<Bar> bars;
  double x_unit = 1, y_unit = 1;  // points
  double width = 0, height = 0;   // points
};

// Encodes `data` as `symbology` into *shape, `height` points tall; the bars keep the
// symbology's standard pitch (22 bars an inch for the four-state codes, 0.25 mm modules for
// Code 128, square modules filling the height for QR). They come grouped by their top and
// height (for QR: row by row), left to right within a group. False with *error when the data
// cannot be encoded; then nothing is to be drawn, never a guess.
bool EncodeBarcode(Symbology symbology, std::string_view data, double height, BarcodeShape* shape,
                   std::string* error);

}  // namespace rostelle::engine

#endif  // ROSTELLE_ENGINE_BARCODE_H_
