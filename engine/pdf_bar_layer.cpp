// PdfBarLayer: symbols to page content as they are drawn (each page compressed when the next
// begins), then the font, the streams and the changed pages appended to the file.
#include "engine/pdf_bar_layer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>

#include "base/fd_io.h"
#include "tables/file_io.h"

namespace rostelle::engine {
namespace {

constexpr const char* kFontName = "/RzBar";
// Glyph codes: the printable ASCII letters that need no escape in a string.
constexpr char kFirstCode = '!';
constexpr char kLastCode = '~';
bool Usable(char code) { return code != '(' && code != ')' && code != '\\'; }

void AppendNumber(std::string* out, double value) {
  if (std::fabs(value) < 1e-9) value = 0;
  char text[64];
  double whole = std::nearbyint(value);
  std::to_chars_result r;
  if (whole == value && std::fabs(value) < 1e15) {
    r = std::to_chars(text, text + sizeof text, static_cast<long long>(whole));
  } else {
    r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  }
  out->append(text, r.ptr);
  out->push_back(' ');
}

void AppendNumber(std::string* out, int value) {
  char text[16];
  auto r = std::to_chars(text, text + sizeof text, value);
  out->append(text, r.ptr);
  out->push_back(' ');
}

void AppendMatrix(std::string* out, const double m[6]) {
  for (int i = 0; i < 6; ++i) AppendNumber(out, m[i]);
}

std::string Deflated(const std::string& plain) {
  uLongf size = compressBound(static_cast<uLong>(plain.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(plain.data()), static_cast<uLong>(plain.size()),
                Z_DEFAULT_COMPRESSION) != Z_OK) {
    return {};
  }
  return out.substr(0, size);  // exactly sized: a long run holds thousands of pages
}

}  // namespace

PdfBarLayer::~PdfBarLayer() {
  if (spill_ >= 0) ::close(spill_);
}

void PdfBarLayer::BeginPage(int page) {
  EndPage();
  page_ = page;
}

void PdfBarLayer::EndPage() {
  if (page_ < 0 || current_.empty()) return;
  current_ += "Q\n";
  std::string stream = Deflated(current_);
  current_.clear();
  if (stream.empty() || !Keep(stream)) {
    lost_ = true;
    return;
  }
  pages_.push_back({page_, kept_ - stream.size(), static_cast<uint32_t>(stream.size())});
}

bool PdfBarLayer::Keep(const std::string& stream) {
  if (!spill_tried_) {
    spill_tried_ = true;
    const char* dir = std::getenv("TMPDIR");
    spill_ = ::open(dir && *dir ? dir : "/tmp", O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  }
  if (spill_ >= 0) {
    if (!WriteAll(spill_, stream)) return false;
  } else {
    held_ += stream;
  }
  kept_ += stream.size();
  return true;
}

bool PdfBarLayer::Fetch(const Finished& page, std::string* stream) const {
  if (spill_ < 0) {
    stream->assign(held_, page.offset, page.length);
    return true;
  }
  stream->resize(page.length);
  return PreadAll(spill_, stream->data(), page.length, page.offset) ==
         static_cast<int64_t>(page.length);
}

void PdfBarLayer::Add(const BarcodeShape& shape, const double m[6]) {
  if (page_ < 0 || shape.bars.empty()) return;
  if (!AddAsText(shape, m)) AddAsRectangles(shape, m);
}

// One glyph per bar: its kind (top and height), width and the step to the next bar. Only a
// symbol whose bars stand side by side (a linear or four-state code) goes so, and only while
// the font has codes left; anything else is drawn as rectangles.
bool PdfBarLayer::AddAsText(const BarcodeShape& shape, const double m[6]) {
  order_.assign(shape.bars.begin(), shape.bars.end());
  std::sort(order_.begin(), order_.end(), [](const Bar& a, const Bar& b) { return a.x < b.x; });
  for (size_t i = 0; i + 1 < order_.size(); ++i) {
    if (order_[i + 1].x < order_[i].x + order_[i].width) return false;
  }
  std::string codes;
  codes.reserve(order_.size());
  for (size_t i = 0; i < order_.size(); ++i) {
    const Bar& bar = order_[i];
    Glyph glyph{bar.y, bar.height, bar.width,
                i + 1 < order_.size() ? order_[i + 1].x - bar.x : bar.width};
    size_t index = 0;
    while (index < glyphs_.size() && !(glyphs_[index] == glyph)) ++index;
    if (index == glyphs_.size()) {
      char next = static_cast<char>(kFirstCode + glyphs_.size());
      while (next <= kLastCode && !Usable(next)) {
        glyphs_.push_back({0, 0, 0, 0});  // a code a string would have to escape: unused
        ++next;
      }
      if (next > kLastCode) return false;
      glyphs_.push_back(glyph);
      index = glyphs_.size() - 1;
    }
    codes.push_back(static_cast<char>(kFirstCode + index));
  }
  // The text begins at the first bar; the empty replacement text keeps the bars out of what a
  // reader copies or extracts from the page.
  const double x0 = order_.front().x;
  double tm[6] = {m[0], m[1], m[2], m[3], m[0] * x0 + m[4], m[1] * x0 + m[5]};
  current_ += "/Span <</ActualText ()>> BDC BT ";
  current_ += kFontName;
  current_ += " 1 Tf ";
  AppendMatrix(&current_, tm);
  current_ += "Tm (";
  current_ += codes;
  current_ += ") Tj ET EMC\n";
  return true;
}

void PdfBarLayer::AddAsRectangles(const BarcodeShape& shape, const double m[6]) {
  current_ += "q ";
  AppendMatrix(&current_, m);
  current_ += "cm\n";
  for (const Bar& bar : shape.bars) {
    AppendNumber(&current_, bar.x);
    AppendNumber(&current_, bar.y);
    AppendNumber(&current_, bar.width);
    AppendNumber(&current_, bar.height);
    current_ += "re\n";
  }
  current_ += "f Q\n";
}

bool PdfBarLayer::Update(const PdfReadAt& read, uint64_t size, const PdfWrite& write,
                         std::string* error) {
  EndPage();
  page_ = -1;
  if (lost_) {
    *error = "the barcodes could not be kept until the end";
    return false;
  }
  if (pages_.empty()) return true;
  PdfUpdate update;
  if (!update.Open(read, size, write, error)) return false;

  std::string fonts;
  if (!glyphs_.empty()) {
    std::string procs, names, widths;
    for (size_t i = 0; i < glyphs_.size(); ++i) {
      const Glyph& g = glyphs_[i];
      const int code = kFirstCode + static_cast<int>(i);
      std::string proc;
      AppendNumber(&proc, g.advance);
      proc += "0 0 ";
      AppendNumber(&proc, g.y);
      AppendNumber(&proc, g.width);
      AppendNumber(&proc, g.y + g.height);
      proc += "d1\n";
      if (g.width > 0) {
        proc += "0 ";
        AppendNumber(&proc, g.y);
        AppendNumber(&proc, g.width);
        AppendNumber(&proc, g.height);
        proc += "re f\n";
      }
      const std::string name = "/b" + std::to_string(code);
      procs += name + " " + std::to_string(update.AddStream(proc)) + " 0 R\n";
      names += name + " ";
      AppendNumber(&widths, g.advance);
    }
    const int last = kFirstCode + static_cast<int>(glyphs_.size()) - 1;
    int font = update.AddObject(
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 0 0] /FontMatrix [1 0 0 1 0 0]\n"
        "/Encoding << /Type /Encoding /Differences [" +
        std::to_string(kFirstCode) + " " + names + "] >>\n/FirstChar " +
        std::to_string(kFirstCode) + " /LastChar " + std::to_string(last) + "\n/Widths [" +
        widths + "]\n/CharProcs <<\n" + procs + ">>\n/Resources << >>\n>>");
    fonts = std::string(kFontName) + " " + std::to_string(font) + " 0 R";
  }
  // The page's own drawing inside q ... Q, so that the bars start from the page's first
  // graphics state, then the writer's device units (y down) set up for them.
  const int save = update.AddStream("q\n");
  std::map<double, int> setups;  // by the page's top
  std::string stream;
  for (const Finished& finished : pages_) {
    if (finished.page >= static_cast<int>(update.page_count())) {
      *error = "the file has fewer pages than were drawn";
      return false;
    }
    const double top = update.page_top(static_cast<size_t>(finished.page));
    auto setup = setups.find(top);
    if (setup == setups.end()) {
      std::string text = "Q\nq ";
      double m[6] = {points_per_unit_, 0, 0, -points_per_unit_, 0, top};
      AppendMatrix(&text, m);
      text += "cm 0 g\n";
      setup = setups.emplace(top, update.AddStream(text)).first;
    }
    if (!Fetch(finished, &stream)) {
      *error = "the barcodes could not be read back";
      return false;
    }
    const int bars = update.AddStream(stream, true);
    if (!update.ExtendPage(static_cast<size_t>(finished.page), {save}, {setup->second, bars},
                           fonts, error)) {
      return false;
    }
  }
  return update.Finish(error);
}

bool PdfBarLayer::AppendTo(const std::string& path, std::string* error) {
  int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = std::string("the barcodes cannot be added: ") + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  PdfReadAt read = [fd](uint64_t offset, size_t length, std::string* out) {
    out->resize(length);
    int64_t n = PreadAll(fd, out->data(), length, offset);
    if (n < 0) return false;
    out->resize(static_cast<size_t>(n));
    return true;
  };
  // Written a megabyte at a time.
  constexpr size_t kFlush = 1 << 20;
  std::string buffer;
  int write_errno = 0;
  auto flush = [&] {
    if (!buffer.empty() && !WriteAll(fd, buffer)) write_errno = errno ? errno : EIO;
    buffer.clear();
    return write_errno == 0;
  };
  PdfWrite write = [&](std::string_view bytes) {
    buffer += bytes;
    return buffer.size() < kFlush || flush();
  };
  bool ok = Update(read, static_cast<uint64_t>(st.st_size), write, error) && flush();
  if (::close(fd) != 0 && ok) {
    write_errno = errno;
    ok = false;
  }
  if (write_errno != 0) {
    *error = std::string("the barcodes cannot be written: ") + std::strerror(write_errno);
  } else if (!ok) {
    *error = "the barcodes cannot be added: " + *error;
  }
  return ok;
}

}  // namespace rostelle::engine
