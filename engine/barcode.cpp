// Encoding through libzint: its grid of dark modules becomes bars (four-state and linear codes)
// or runs of modules (matrix codes), in whole units of the module width and the height.
#include "engine/barcode.h"

#include <zint.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "base/ascii.h"

namespace rostelle::engine {
namespace {

constexpr double kInch = 72.0;
constexpr double kMm = 72.0 / 25.4;

struct SymbologyInfo {
  Symbology symbology;
  const char* name;
  int zint;
  double module;  // points across one module (a bar or the gap after it); 0: square modules
  double height;  // default height, points
};

// Four-state bars sit two modules apart: 22 bars an inch is a module of 1/44 in. Default
// heights are inside each post's allowed range (IMb 0.125-0.165 in, RM4SCC and KIX 4.22-6.22 mm,
// Australia Post 3.8-5.7 mm for its full bar).
constexpr SymbologyInfo kSymbologies[] = {
    {Symbology::kImb, "imb", BARCODE_USPS_IMAIL, kInch / 44, 0.145 * kInch},
    {Symbology::kRm4scc, "rm4scc", BARCODE_RM4SCC, kInch / 44, 5 * kMm},
    {Symbology::kKix, "kix", BARCODE_KIX, kInch / 44, 5 * kMm},
    {Symbology::kAusPost, "auspost", BARCODE_AUSPOST, kInch / 44, 4.5 * kMm},
    {Symbology::kCode128, "code128", BARCODE_CODE128, 0.25 * kMm, 10 * kMm},
    {Symbology::kQr, "qr", BARCODE_QRCODE, 0, 15 * kMm},
};

const SymbologyInfo& InfoOf(Symbology symbology) {
  for (const SymbologyInfo& info : kSymbologies) {
    if (info.symbology == symbology) return info;
  }
  return kSymbologies[0];
}

struct SymbolDeleter {
  void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

}  // namespace

std::optional<Symbology> SymbologyNamed(std::string_view name) {
  std::string lower = AsciiLowerText(name);
  for (const SymbologyInfo& info : kSymbologies) {
    if (lower == info.name) return info.symbology;
  }
  return std::nullopt;
}

const char* SymbologyName(Symbology symbology) { return InfoOf(symbology).name; }

double DefaultBarcodeHeight(Symbology symbology) { return InfoOf(symbology).height; }

bool EncodeBarcode(Symbology symbology, std::string_view data, double height, BarcodeShape* shape,
                   std::string* error) {
  std::vector<Bar> storage = std::move(shape->bars);  // kept: one shape is reused symbol after symbol
  storage.clear();
  *shape = {};
  shape->bars = std::move(storage);
  if (data.empty()) {
    *error = "there is nothing to encode";
    return false;
  }
  const SymbologyInfo& info = InfoOf(symbology);
  std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
  if (!symbol) {
    *error = "out of memory";
    return false;
  }
  symbol->symbology = info.zint;
  symbol->show_hrt = 0;
  symbol->whitespace_width = 0;
  symbol->border_width = 0;
  symbol->input_mode = DATA_MODE;
  int status = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.data()),
                               static_cast<int>(data.size()));
  // A warning is refused like an error: it means zint changed or guessed something.
  if (status != 0) {
    *error = symbol->errtxt;
    return false;
  }
  int rows = symbol->rows, columns = symbol->width;
  if (rows < 1 || columns < 1 || rows > 200 || columns > 144 * 8) {
    *error = "the symbol cannot be laid out";
    return false;
  }
  auto set = [&symbol](int row, int column) {
    return (symbol->encoded_data[row][column >> 3] >> (column & 7)) & 1;
  };
  shape->height = height;
  if (info.module == 0) {
    // A matrix symbol: square modules, one rectangle per run of dark modules in a row.
    shape->x_unit = shape->y_unit = height / rows;
    shape->width = shape->x_unit * columns;
    for (int row = 0; row < rows; ++row) {
      for (int column = 0; column < columns;) {
        if (!set(row, column)) {
          ++column;
          continue;
        }
        int start = column;
        while (column < columns && set(row, column)) ++column;
        shape->bars.push_back({start, row, column - start, 1});
      }
    }
    return true;
  }
  shape->x_unit = info.module;
  shape->width = info.module * columns;
  // Bars run down through rows; a row's top edge in hundredths of the height, by zint's row
  // heights (equal rows when it gives none).
  constexpr int kSteps = 100;
  shape->y_unit = height / kSteps;
  double total = 0;
  for (int row = 0; row < rows; ++row) total += symbol->row_height[row];
  std::vector<int> edge(rows + 1, kSteps);
  double run = 0;
  for (int row = 0; row < rows; ++row) {
    edge[row] = static_cast<int>(
        std::lround(total > 0 ? run / total * kSteps : static_cast<double>(row) * kSteps / rows));
    run += symbol->row_height[row];
  }
  // Each bar with the rows it spans (first * rows + last), to group the bars by them below.
  std::vector<std::pair<int, Bar>> found;
  found.reserve(static_cast<size_t>(columns));
  for (int column = 0; column < columns;) {
    int first = 0;
    while (first < rows && !set(first, column)) ++first;
    if (first == rows) {
      ++column;
      continue;
    }
    int last = first;
    while (last + 1 < rows && set(last + 1, column)) ++last;
    // A linear code's bar is several modules wide: one rectangle for the run.
    int start = column++;
    if (rows == 1) {
      while (column < columns && set(0, column)) ++column;
    }
    found.push_back({first * rows + last,
                     {start, edge[first], column - start, edge[last + 1] - edge[first]}});
  }
  // Bars that span the same rows together, in x order within each group: they draw the same
  // in any order, and a page of symbols laid out so repeats itself in long runs (neighbouring
  // bars of one kind recur from symbol to symbol), which is what its compressor is fast on.
  // The four-state codes have three rows, so six kinds of bar: counted into place.
  constexpr int kFewKinds = 16;
  const int kinds = rows * rows;
  if (kinds <= kFewKinds) {
    int place[kFewKinds + 1] = {};
    for (const auto& [span, bar] : found) ++place[span + 1];
    for (int kind = 0; kind < kinds; ++kind) place[kind + 1] += place[kind];
    shape->bars.resize(found.size());
    for (const auto& [span, bar] : found) shape->bars[static_cast<size_t>(place[span]++)] = bar;
  } else {
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [span, bar] : found) shape->bars.push_back(bar);
  }
  return true;
}

}  // namespace rostelle::engine
