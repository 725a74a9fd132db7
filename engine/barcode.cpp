// Encoding through libzint's vector output: its rectangles are scaled from its own units into
// points, across by the module width of the symbology and down to the height asked for.
#include "engine/barcode.h"

#include <zint.h>

#include <memory>

#include "platform/ascii.h"

namespace rostelle::engine {
namespace {

constexpr double kInch = 72.0;
constexpr double kMm = 72.0 / 25.4;

struct Spec {
  Symbology symbology;
  const char* name;
  int zint;
  double module;  // points across one module (a bar or the gap after it); 0: square modules
  double height;  // default height, points
};

// Four-state bars sit two modules apart: 22 bars an inch is a module of 1/44 in. Default
// heights are inside each post's allowed range (IMb 0.125-0.165 in, RM4SCC and KIX 4.22-6.22 mm,
// Australia Post 3.8-5.7 mm for its full bar).
constexpr Spec kSpecs[] = {
    {Symbology::kImb, "imb", BARCODE_USPS_IMAIL, kInch / 44, 0.145 * kInch},
    {Symbology::kRm4scc, "rm4scc", BARCODE_RM4SCC, kInch / 44, 5 * kMm},
    {Symbology::kKix, "kix", BARCODE_KIX, kInch / 44, 5 * kMm},
    {Symbology::kAusPost, "auspost", BARCODE_AUSPOST, kInch / 44, 4.5 * kMm},
    {Symbology::kCode128, "code128", BARCODE_CODE128, 0.25 * kMm, 10 * kMm},
    {Symbology::kQr, "qr", BARCODE_QRCODE, 0, 15 * kMm},
};

const Spec& SpecOf(Symbology symbology) {
  for (const Spec& spec : kSpecs) {
    if (spec.symbology == symbology) return spec;
  }
  return kSpecs[0];
}

struct SymbolDeleter {
  void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};

}  // namespace

std::optional<Symbology> SymbologyNamed(std::string_view name) {
  std::string lower = AsciiLowerText(name);
  for (const Spec& spec : kSpecs) {
    if (lower == spec.name) return spec.symbology;
  }
  return std::nullopt;
}

const char* SymbologyName(Symbology symbology) { return SpecOf(symbology).name; }

double DefaultBarcodeHeight(Symbology symbology) { return SpecOf(symbology).height; }

bool EncodeBarcode(Symbology symbology, std::string_view data, double height, BarcodeShape* shape,
                   std::string* error) {
  *shape = {};
  if (data.empty()) {
    *error = "there is nothing to encode";
    return false;
  }
  const Spec& spec = SpecOf(symbology);
  std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
  if (!symbol) {
    *error = "out of memory";
    return false;
  }
  symbol->symbology = spec.zint;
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
  if (ZBarcode_Buffer_Vector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector ||
      symbol->vector->width <= 0 || symbol->vector->height <= 0 || symbol->width <= 0) {
    *error = symbol->errtxt[0] ? symbol->errtxt : "the symbol cannot be laid out";
    return false;
  }
  const zint_vector& vector = *symbol->vector;
  double module = spec.module > 0 ? spec.module : height / symbol->rows;
  shape->width = module * symbol->width;
  shape->height = height;
  double sx = shape->width / vector.width;
  double sy = height / vector.height;
  for (const zint_vector_rect* r = vector.rectangles; r; r = r->next) {
    shape->bars.push_back({r->x * sx, r->y * sy, r->width * sx, r->height * sy});
  }
  return true;
}

}  // namespace rostelle::engine
