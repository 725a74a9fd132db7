// The bytes of a card's values: one table per character set says what each byte becomes.
#include "vcard/vcard_card_text.h"

#include <cstring>
#include <string>

#include "base/ascii.h"
#include "base/codepage.h"

namespace rostelle {
namespace {

// What byte `b` of text in `set` becomes in a value.
std::string FormOf(unsigned char b, VcardTextSet set) {
  const char c = static_cast<char>(b);
  if (c == '\\' || c == ',' || c == ';') return std::string(1, '\\') + c;
  if (c == '\r' || c == '\n') return "";
  if (b >= 0x80 && set == VcardTextSet::kOem) return OemToUtf8(std::string_view(&c, 1));
  return std::string(1, c);
}

VcardByteForms BuildForms(VcardTextSet set) {
  VcardByteForms forms{};
  for (int b = 0; b < 256; ++b) {
    const std::string bytes = FormOf(static_cast<unsigned char>(b), set);
    std::memcpy(forms[b].bytes, bytes.data(), bytes.size());
    forms[b].length = static_cast<uint8_t>(bytes.size());
  }
  return forms;
}

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

char* Put(std::string_view text, char* p) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

}  // namespace

const VcardByteForms& EscapedForms(VcardTextSet set) {
  static const VcardByteForms utf8 = BuildForms(VcardTextSet::kUtf8);
  static const VcardByteForms oem = BuildForms(VcardTextSet::kOem);
  return set == VcardTextSet::kOem ? oem : utf8;
}

std::string_view VcardStripped(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t end = LengthWithoutTrailingBlanks(text), begin = 0;
  while (end > 0 && blank(text[end - 1])) --end;
  while (begin < end && blank(text[begin])) ++begin;
  return text.substr(begin, end - begin);
}

char* PutVcardEscaped(std::string_view text, const VcardByteForms& forms, VcardLineEnd line_end,
                      char* p) {
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const VcardByteForm& form = forms[static_cast<unsigned char>(text[i])];
    if (form.length != 0) {
      std::memcpy(p, form.bytes, sizeof form.bytes);
      p += form.length;
      continue;
    }
    if (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
    p = line_end == VcardLineEnd::kEscaped ? Put("\\n", p) : Put(" ", p);
  }
  return p;
}

char* PutVcardUtf8(std::string_view text, VcardTextSet set, char* p) {
  if (set == VcardTextSet::kUtf8) return Put(text, p);
  const VcardByteForms& forms = EscapedForms(VcardTextSet::kOem);
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x80) {
      *p++ = c;
    } else {
      const VcardByteForm& form = forms[static_cast<unsigned char>(c)];
      p = Put(std::string_view(form.bytes, form.length), p);
    }
  }
  return p;
}

char* PutVcardFolded(std::string_view line, char* p) {
  size_t limit = kVcardLineOctets;
  while (line.size() > limit) {
    size_t cut = limit;
    while (cut > 1 && IsContinuation(line[cut])) --cut;
    p = Put(line.substr(0, cut), p);
    p = Put("\r\n ", p);
    line.remove_prefix(cut);
    limit = kVcardLineOctets - 1;  // the blank that opens a continuation counts
  }
  p = Put(line, p);
  return Put("\r\n", p);
}

}  // namespace rostelle
