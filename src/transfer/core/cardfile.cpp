// Reading Cardfile files: the index, the card data with pictures and objects skipped, and the
// card text cut into lines.
#include "transfer/core/cardfile.h"

#include <cstdio>

#include "formats/text_value.h"

namespace rostelle {
namespace {

constexpr size_t kIndexEntrySize = 52;
constexpr size_t kTitleOffset = 11;
constexpr size_t kTitleSize = 41;
constexpr size_t kCardLineWidth = 40;

// Bounded little-endian reading; any read past the end sets failed().
class Reader {
 public:
  Reader(std::string_view bytes, size_t pos) : bytes_(bytes), pos_(pos) {
    if (pos > bytes.size()) failed_ = true;
  }
  uint32_t U16() { return Take(2) ? Le(2) : 0; }
  uint32_t U32() { return Take(4) ? Le(4) : 0; }
  std::string_view Bytes(uint64_t n) {
    if (!Take(n)) return {};
    return bytes_.substr(pos_ - n, n);
  }
  void Skip(uint64_t n) { Take(n); }
  std::string_view String() { return Bytes(U32()); }
  bool failed() const { return failed_; }

 private:
  bool Take(uint64_t n) {
    if (failed_ || n > bytes_.size() - pos_) {
      failed_ = true;
      return false;
    }
    pos_ += static_cast<size_t>(n);
    return true;
  }
  uint32_t Le(int n) const {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) {
      v = (v << 8) | static_cast<unsigned char>(bytes_[pos_ - static_cast<size_t>(n) + i]);
    }
    return v;
  }
  std::string_view bytes_;
  size_t pos_;
  bool failed_ = false;
};

bool IsStandardClass(std::string_view name) {
  // Names are stored with their closing NUL.
  while (!name.empty() && name.back() == '\0') name.remove_suffix(1);
  return name == "METAFILEPICT" || name == "BITMAP" || name == "DIB";
}

// A presentation of class `class_name` after its header.
void SkipPresentationBody(Reader& in, std::string_view class_name) {
  if (IsStandardClass(class_name)) {
    in.Skip(8);  // width, height
  } else if (in.U32() == 0) {
    in.String();  // the clipboard format's name
  }
  in.Skip(in.U32());
}

void SkipPresentation(Reader& in) {
  in.Skip(4);  // version
  if (in.U32() == 0) return;
  SkipPresentationBody(in, in.String());
}

void SkipOleObject(Reader& in) {
  in.Skip(4);  // version
  const uint32_t format = in.U32();
  switch (format) {
    case 1:
    case 2:
      in.String();  // class
      in.String();  // topic
      in.String();  // item
      if (format == 2) {
        in.Skip(in.U32());  // native data
      } else {
        in.String();  // network name
        in.Skip(8);
      }
      SkipPresentation(in);
      return;
    case 3:
    case 5:
      SkipPresentationBody(in, in.String());
      return;
    default:
      return;
  }
}

}  // namespace

CardfileStatus ReadCardfile(std::string_view bytes, std::vector<Card>* cards) {
  cards->clear();
  const std::string_view signature = bytes.substr(0, 3);
  const bool objects = signature == "RRG";
  if (!objects && signature != "MGC") return CardfileStatus::kNotCardfile;
  Reader header(bytes, objects ? 7 : 3);
  const uint32_t count = header.U16();
  if (header.failed()) return CardfileStatus::kNotCardfile;
  if (count == 0) return CardfileStatus::kEmpty;
  const size_t index = objects ? 9 : 5;
  if (bytes.size() < index + kIndexEntrySize * count) return CardfileStatus::kDamaged;
  cards->reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const std::string_view entry = bytes.substr(index + kIndexEntrySize * i, kIndexEntrySize);
    Card card;
    Reader position(entry, 6);
    card.offset = position.U32();
    const std::string_view title = entry.substr(kTitleOffset, kTitleSize);
    const size_t nul = title.find('\0');
    if (nul != std::string_view::npos) card.title = std::string(title.substr(0, nul));

    Reader data(bytes, card.offset);
    if (objects) {
      if (data.U16() != 0) {
        data.Skip(4);  // object id
        SkipOleObject(data);
        data.Skip(2 + 2 + 8 + 2);  // character size, rectangle, kind
      }
    } else if (const uint32_t picture = data.U16(); picture != 0) {
      data.Skip(8 + static_cast<uint64_t>(picture));
    }
    card.text = std::string(data.Bytes(data.U16()));
    if (data.failed()) {
      cards->clear();
      return CardfileStatus::kDamaged;
    }
    cards->push_back(std::move(card));
  }
  return CardfileStatus::kRead;
}

std::vector<std::string> CardLines(std::string_view text, size_t width, size_t max_lines) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  size_t start = 0;
  while (start <= text.size() && lines.size() < max_lines) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    for (char& c : line) {
      if (c == '\t') c = ' ';
    }
    std::string_view rest = line;
    do {
      if (rest.size() <= width) {
        lines.emplace_back(rest);
        break;
      }
      // The last blank that lets the part before it (with it) fit; a blank just past the width
      // lets the whole width fit.
      const size_t blank = rest.substr(0, width + 1).find_last_of(' ');
      if (blank == std::string_view::npos || blank == 0) {
        lines.emplace_back(rest.substr(0, width));
        rest.remove_prefix(width);
      } else {
        lines.emplace_back(rest.substr(0, std::min(blank + 1, width)));
        rest.remove_prefix(blank + 1);
      }
    } while (lines.size() < max_lines && !rest.empty());
    if (end == text.size()) break;
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  // A text ending with its line end gives no empty last line.
  if (!lines.empty() && lines.back().empty() && !text.empty() &&
      (text.back() == '\n' || text.back() == '\r')) {
    lines.pop_back();
  }
  return lines;
}

FieldList CardfileFields() {
  FieldList fields = {{"OFFSET", FieldType::kNumeric, 6, 0},
                      {"KEY", FieldType::kCharacter, 40, 0}};
  for (int i = 1; i <= 11; ++i) {
    char name[8];
    std::snprintf(name, sizeof name, "LINE%02d", i);
    fields.push_back({name, FieldType::kCharacter, static_cast<int>(kCardLineWidth), 0});
  }
  return fields;
}

std::string CardfileRecord(const RecordFormat& format, const Card& card) {
  std::string record(static_cast<size_t>(format.record_length()), ' ');
  auto put = [&](int position, std::string_view value) {
    const FieldSlot& slot = format.field(position);
    record.replace(static_cast<size_t>(slot.offset),
                   std::min(value.size(), static_cast<size_t>(slot.desc.width)),
                   value.substr(0, static_cast<size_t>(slot.desc.width)));
  };
  put(1, FormatNumberField(std::to_string(card.offset), 6, 0));
  put(2, card.title);
  const std::vector<std::string> lines = CardLines(card.text);
  for (size_t i = 0; i < lines.size(); ++i) put(static_cast<int>(i) + 3, lines[i]);
  return record;
}

}  // namespace rostelle
