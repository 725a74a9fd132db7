// Builds Cardfile files for the tests, following the layout in cardfile.h: MGC files with
// optional pictures, RRG files with optional embedded objects.
#ifndef ROSTELLE_TRANSFER_CORE_CARDFILE_TEST_SUPPORT_H_
#define ROSTELLE_TRANSFER_CORE_CARDFILE_TEST_SUPPORT_H_

#include <cstdint>
#include <string>
#include <vector>

namespace rostelle::cardfile_test {

// Assembles card files in a string, with every integer written low byte first. MakeCardfile writes
// the signature and card count, reserves one index entry per card, then appends each card's data
// and goes back to fill in its entry with the offset where that data begins. The two override
// arguments declare a size that can differ from the bytes that follow it.
struct CardSpec {
  std::string title;
  std::string text;
  int picture_size = 0;  // MGC: a picture of this many bytes
  bool object = false;   // RRG: an embedded object
};

// Higher bits are dropped, so a size of 65537 would be stored as 1.
inline void Put16(std::string* out, uint32_t v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void Put32(std::string* out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
// The length counts the closing NUL, so an empty string takes five bytes: the length 1 and the
// NUL.
inline void PutString(std::string* out, const std::string& s) {
  Put32(out, static_cast<uint32_t>(s.size() + 1));
  out->append(s);
  out->push_back('\0');
}

// An embedded OLE 1 object with a metafile presentation.
inline std::string EmbeddedObject(uint32_t native_size_override) {
  std::string o;
  Put32(&o, 0x0501);  // version
  Put32(&o, 2);       // embedded
  PutString(&o, "Paint.Picture");
  PutString(&o, "");
  PutString(&o, "");
  const std::string native(77, '\x55');
  // Zero means no override. The 77 bytes that follow stay the same whatever size is declared here.
  Put32(&o, native_size_override != 0 ? native_size_override : native.size());
  o += native;
  Put32(&o, 0x0501);
  Put32(&o, 5);
  PutString(&o, "METAFILEPICT");
  Put32(&o, 100);
  Put32(&o, 50);
  const std::string picture(33, '\x66');
  Put32(&o, picture.size());
  o += picture;
  return o;
}

inline std::string MakeCardfile(const std::vector<CardSpec>& cards, bool objects,
                                int picture_size_override = 0,
                                uint32_t object_size_override = 0) {
  std::string out = objects ? "RRG" : "MGC";
  if (objects) Put32(&out, static_cast<uint32_t>(cards.size()));
  Put16(&out, static_cast<uint32_t>(cards.size()));
  const size_t index = out.size();
  out.append(52 * cards.size(), '\0');
  for (size_t i = 0; i < cards.size(); ++i) {
    const CardSpec& card = cards[i];
    const uint32_t offset = static_cast<uint32_t>(out.size());
    std::string entry(6, '\0');
    Put32(&entry, offset);
    entry.push_back('\0');
    std::string title = card.title.substr(0, 40);
    // The title was cut to 40 bytes, so at least one NUL ends it. The entry is then 6 + 4 + 1 + 41
    // = 52 bytes, and replacing the reserved 52 moves no data behind the index.
    title.resize(41, '\0');
    entry += title;
    out.replace(index + 52 * i, 52, entry);
    if (objects) {
      Put16(&out, card.object ? 1 : 0);
      if (card.object) {
        Put32(&out, static_cast<uint32_t>(i + 1));
        out += EmbeddedObject(object_size_override);
        out.append(2 + 2 + 8 + 2, '\x01');
      }
    } else {
      const int size = picture_size_override != 0 ? picture_size_override : card.picture_size;
      Put16(&out, static_cast<uint32_t>(size));
      if (size != 0) {
        out.append(8, '\x02');
        out.append(static_cast<size_t>(card.picture_size), '\x7E');
      }
    }
    Put16(&out, static_cast<uint32_t>(card.text.size()));
    out += card.text;
  }
  return out;
}

}  // namespace rostelle::cardfile_test

#endif  // ROSTELLE_TRANSFER_CORE_CARDFILE_TEST_SUPPORT_H_
