// Character-set detection and conversion into code page 437. The code page 437 side comes from
// the program's own table (base/codepage.h); the other sets from ICU. Single-byte sets and UTF-8
// are converted through tables built once, so a value costs no ICU call.
#include "transfer/core/charset.h"

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/utrans.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <fstream>
#include <map>
#include <mutex>

#include "base/codepage.h"

namespace rostelle {
namespace {

constexpr char32_t kInvalid = 0xFFFD;
// Characters of code page 437 lie below this.
constexpr char32_t kOemTableEnd = 0x2600;

// The code page 437 byte of each character below kOemTableEnd, -1 where 437 lacks it.
const std::array<int16_t, kOemTableEnd>& OemTable() {
  static const std::array<int16_t, kOemTableEnd> table = [] {
    std::array<int16_t, kOemTableEnd> t;
    t.fill(-1);
    for (int b = 0; b < 0x80; ++b) t[b] = static_cast<int16_t>(b);
    for (int b = 0x80; b < 0x100; ++b) {
      const std::string utf8 = OemToUtf8(std::string(1, static_cast<char>(b)));
      UChar32 c = 0;
      int32_t i = 0;
      U8_NEXT(utf8.data(), i, static_cast<int32_t>(utf8.size()), c);
      if (c > 0 && static_cast<char32_t>(c) < kOemTableEnd) t[c] = static_cast<int16_t>(b);
    }
    return t;
  }();
  return table;
}

int OemByteOf(char32_t c) { return c < kOemTableEnd ? OemTable()[c] : -1; }

// Decodes one UTF-8 character at s[*i]; an invalid byte gives kInvalid and is passed over.
char32_t NextUtf8(std::string_view s, size_t* i) {
  UChar32 c = 0;
  int32_t pos = static_cast<int32_t>(*i);
  U8_NEXT(s.data(), pos, static_cast<int32_t>(s.size()), c);
  *i = static_cast<size_t>(pos);
  return c < 0 ? kInvalid : static_cast<char32_t>(c);
}

void AppendUtf8Any(char32_t c, std::string* out) {
  char buf[4];
  int32_t n = 0;
  UBool error = false;
  U8_APPEND(buf, n, 4, static_cast<UChar32>(c), error);
  if (!error) out->append(buf, static_cast<size_t>(n));
}

struct CloseConverter {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, CloseConverter>;

ConverterPtr OpenIcu(std::string_view name) {
  UErrorCode status = U_ZERO_ERROR;
  ConverterPtr conv(ucnv_open(std::string(name).c_str(), &status));
  if (U_FAILURE(status)) return nullptr;
  return conv;
}

// The characters of a single-byte set's 256 bytes (ASCII kept as it is), kInvalid where the
// set defines none; false when the set is not single-byte.
bool SingleByteTable(std::string_view name, std::array<char32_t, 256>* table) {
  ConverterPtr conv = OpenIcu(name);
  if (!conv || ucnv_getMaxCharSize(conv.get()) != 1) return false;
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
  for (int b = 0; b < 256; ++b) {
    if (b < 0x80) {
      (*table)[b] = static_cast<char32_t>(b);
      continue;
    }
    ucnv_reset(conv.get());
    status = U_ZERO_ERROR;
    const char byte = static_cast<char>(b);
    UChar out[4];
    const int32_t n = ucnv_toUChars(conv.get(), out, 4, &byte, 1, &status);
    const bool defined = U_SUCCESS(status) && n == 1 && !(out[0] >= 0x80 && out[0] < 0xA0);
    (*table)[b] = defined ? static_cast<char32_t>(out[0]) : kInvalid;
  }
  return true;
}

// The name ICU's converter goes by inside, for comparing aliases.
std::string InternalName(std::string_view name) {
  ConverterPtr conv = OpenIcu(name);
  if (!conv) return {};
  UErrorCode status = U_ZERO_ERROR;
  const char* internal = ucnv_getName(conv.get(), &status);
  return U_SUCCESS(status) && internal != nullptr ? internal : "";
}

struct Offered {
  const char* name;
  const char* label;
};
constexpr Offered kOffered[] = {
    {"UTF-8", "Unicode (UTF-8)"},
    {"windows-1252", "Western Europe (Windows-1252)"},
    {"ISO-8859-1", "Western Europe (ISO-8859-1)"},
    {"ISO-8859-15", "Western Europe (ISO-8859-15/EURO)"},
    {"IBM437", "DOS (code page 437)"},
    {"IBM850", "DOS Western Europe (code page 850)"},
    {"IBM865", "DOS Nordic (code page 865)"},
    {"macintosh", "Western Europe (Apple Macintosh)"},
    {"windows-1250", "Eastern Europe (Windows-1250)"},
    {"ISO-8859-2", "Eastern Europe (ISO-8859-2)"},
    {"IBM852", "DOS Eastern Europe (code page 852)"},
    {"windows-1251", "Cyrillic (Windows-1251)"},
    {"KOI8-R", "Cyrillic (KOI8-R)"},
    {"IBM866", "DOS Cyrillic (code page 866)"},
    {"windows-1253", "Greek (Windows-1253)"},
    {"windows-1254", "Turkish (Windows-1254)"},
    {"windows-1257", "Baltic (Windows-1257)"},
    {"UTF-16LE", "Unicode (UTF-16 little-endian)"},
    {"UTF-16BE", "Unicode (UTF-16 big-endian)"},
    {"Shift_JIS", "Japanese (Shift-JIS)"},
    {"GB18030", "Chinese (GB18030)"},
    {"Big5", "Chinese traditional (Big5)"},
    {"EUC-KR", "Korean (EUC-KR)"},
};

// --- Detection ---------------------------------------------------------------------------

// "UTF-16LE" or "UTF-16BE" when `s` reads as UTF-16 text without a byte-order mark, else empty:
// text files of the single-byte sets hold no NUL bytes, while Latin text in UTF-16 has one in
// nearly every other byte. Taken when at least half of the bytes at one parity are NUL and
// almost none at the other.
std::string_view LooksUtf16(std::string_view s) {
  if (s.size() < 4) return {};
  size_t zero[2] = {0, 0};
  for (size_t i = 0; i < s.size(); ++i) zero[i % 2] += s[i] == '\0';
  const size_t half = s.size() / 2;
  if (zero[1] * 2 >= half && zero[0] * 20 <= zero[1]) return "UTF-16LE";
  if (zero[0] * 2 >= half && zero[1] * 20 <= zero[0]) return "UTF-16BE";
  return {};
}

// True when `s` is valid UTF-8 holding at least one non-ASCII character; a sequence cut by the
// end of the sample counts as valid.
bool LooksUtf8(std::string_view s, bool* any_multibyte) {
  *any_multibyte = false;
  for (size_t i = 0; i < s.size();) {
    const unsigned char lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    const size_t at = i;
    if (NextUtf8(s, &i) != kInvalid) {
      *any_multibyte = true;
      continue;
    }
    // A valid start cut by the end of the sample.
    const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (need == 0 || at + need <= s.size()) return false;
    *any_multibyte = true;
    for (size_t k = at + 1; k < s.size(); ++k) {
      if ((static_cast<unsigned char>(s[k]) & 0xC0) != 0x80) return false;
    }
    return true;
  }
  return true;
}

bool IsLatinLetter(char32_t c) { return (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7); }

// How plausible `sample` reads in a single-byte set: national letters between letters score,
// undefined bytes, graphics and unlikely letters (Greek inside Latin words) cost.
int Plausibility(std::string_view sample, const std::array<char32_t, 256>& table) {
  int score = 0;
  auto letter_at = [&](size_t i) {
    if (i >= sample.size()) return false;
    const char32_t c = table[static_cast<unsigned char>(sample[i])];
    return c != kInvalid && u_isalpha(static_cast<UChar32>(c));
  };
  auto lower_at = [&](size_t i) {
    if (i >= sample.size()) return false;
    const char32_t c = table[static_cast<unsigned char>(sample[i])];
    return c != kInvalid && u_islower(static_cast<UChar32>(c));
  };
  for (size_t i = 0; i < sample.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(sample[i]);
    if (b < 0x80) continue;
    const char32_t c = table[b];
    const bool in_word = (i > 0 && letter_at(i - 1)) || letter_at(i + 1);
    if (c == kInvalid) {
      score -= 5;
    } else if (IsLatinLetter(c)) {
      const bool upper = u_isupper(static_cast<UChar32>(c));
      score += in_word && !upper ? 2 : 1;
      if (upper && i > 0 && lower_at(i - 1)) score -= 2;
    } else if (u_isalpha(static_cast<UChar32>(c))) {
      score -= 1;
    } else if (c >= 0x2500 && c < 0x2600) {
      score -= 2;
    } else if (in_word) {
      // Quotes and dashes sit beside words; other signs seldom do.
      const int8_t type = u_charType(static_cast<UChar32>(c));
      if (type != U_INITIAL_PUNCTUATION && type != U_FINAL_PUNCTUATION &&
          type != U_DASH_PUNCTUATION) {
        score -= 1;
      }
    }
  }
  return score;
}

const std::array<char32_t, 256>* CachedTable(const std::string& name) {
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<std::array<char32_t, 256>>> tables;
  std::lock_guard<std::mutex> hold(lock);
  auto it = tables.find(name);
  if (it == tables.end()) {
    auto table = std::make_unique<std::array<char32_t, 256>>();
    if (!SingleByteTable(name, table.get())) table.reset();
    it = tables.emplace(name, std::move(table)).first;
  }
  return it->second.get();
}

struct IcuGuess {
  std::string name;
  int confidence = 0;
};

// ICU's best guess, with "ISO-8859-1" kept apart from "windows-1252" as ICU reports them.
IcuGuess IcuDetect(std::string_view sample) {
  IcuGuess guess;
  UErrorCode status = U_ZERO_ERROR;
  UCharsetDetector* detector = ucsdet_open(&status);
  if (U_FAILURE(status)) return guess;
  ucsdet_setText(detector, sample.data(), static_cast<int32_t>(sample.size()), &status);
  const UCharsetMatch* match = ucsdet_detect(detector, &status);
  if (U_SUCCESS(status) && match != nullptr) {
    const char* name = ucsdet_getName(match, &status);
    if (U_SUCCESS(status) && name != nullptr) guess.name = name;
    guess.confidence = ucsdet_getConfidence(match, &status);
  }
  ucsdet_close(detector);
  return guess;
}

}  // namespace

CharsetGuess DetectCharset(std::string_view sample) {
  sample = sample.substr(0, kCharsetSampleBytes);
  CharsetGuess guess;
  for (const char* name : {"UTF-8", "UTF-16LE", "UTF-16BE"}) {
    if (const size_t n = ByteOrderMarkLength(sample, name); n > 0) {
      guess.charset = name;
      guess.bom_bytes = n;
      return guess;
    }
  }
  if (const std::string_view utf16 = LooksUtf16(sample); !utf16.empty()) {
    guess.charset = utf16;
    return guess;
  }
  bool multibyte = false;
  const bool utf8 = LooksUtf8(sample, &multibyte);
  if (utf8 && !multibyte) {
    guess.charset = kOemCharset;
    guess.plain = true;
    return guess;
  }
  if (utf8) {
    guess.charset = kUtf8Charset;
    return guess;
  }
  const IcuGuess icu = IcuDetect(sample);
  std::vector<std::string> candidates = {std::string(kOemCharset), "IBM850", "windows-1252"};
  if (!icu.name.empty()) {
    const std::string name = CanonicalCharset(icu.name);
    const auto* table = name.empty() ? nullptr : CachedTable(name);
    if (table == nullptr && !name.empty() && icu.confidence >= 50 && IsAsciiCompatible(name)) {
      guess.charset = name;  // a multi-byte set ICU is sure of
      return guess;
    }
    if (table != nullptr && name != "windows-1252") candidates.insert(candidates.begin() + 2, name);
  }
  int best_score = 0;
  for (const std::string& name : candidates) {
    const auto* table = CachedTable(name);
    if (table == nullptr) continue;
    const int score = Plausibility(sample, *table);
    if (guess.charset.empty() || score > best_score) {
      guess.charset = name;
      best_score = score;
    }
  }
  // ICU tells ISO-8859-1 from windows-1252 by the bytes 0x80-0x9F; keep its name for a tie.
  if (guess.charset == "windows-1252" && CanonicalCharset(icu.name) == "ISO-8859-1") {
    guess.charset = "ISO-8859-1";
  }
  return guess;
}

bool DetectFileCharset(const std::string& path, CharsetGuess* guess) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string sample(kCharsetSampleBytes, '\0');
  in.read(sample.data(), static_cast<std::streamsize>(sample.size()));
  if (in.bad()) return false;
  sample.resize(static_cast<size_t>(in.gcount()));
  *guess = DetectCharset(sample);
  return true;
}

const std::vector<std::string>& OfferedCharsets() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const Offered& o : kOffered) v.emplace_back(o.name);
    return v;
  }();
  return names;
}

std::string CharsetLabel(std::string_view charset) {
  for (const Offered& o : kOffered) {
    if (charset == o.name) return o.label;
  }
  return std::string(charset);
}

std::string CanonicalCharset(std::string_view name) {
  if (name.empty()) return {};
  for (const Offered& o : kOffered) {
    if (ucnv_compareNames(std::string(name).c_str(), o.name) == 0) return o.name;
  }
  const std::string internal = InternalName(name);
  if (internal.empty()) return {};
  static std::mutex lock;
  static std::map<std::string, std::string> offered_internal;  // internal name -> offered
  std::lock_guard<std::mutex> hold(lock);
  if (offered_internal.empty()) {
    for (const Offered& o : kOffered) offered_internal.emplace(InternalName(o.name), o.name);
  }
  auto it = offered_internal.find(internal);
  return it != offered_internal.end() ? it->second : std::string(name);
}

size_t ByteOrderMarkLength(std::string_view text, std::string_view charset) {
  auto starts = [&](std::string_view mark) { return text.substr(0, mark.size()) == mark; };
  if (charset == kUtf8Charset && starts("\xEF\xBB\xBF")) return 3;
  if (charset == "UTF-16LE" && starts("\xFF\xFE")) return 2;
  if (charset == "UTF-16BE" && starts("\xFE\xFF")) return 2;
  return 0;
}

bool IsAsciiCompatible(std::string_view charset) {
  const std::string name = CanonicalCharset(charset);
  if (name.empty()) return false;
  return name.find("UTF-16") == std::string::npos && name.find("UTF-32") == std::string::npos &&
         name.find("UTF16") == std::string::npos && name.find("UTF32") == std::string::npos;
}

bool ConvertToUtf8(std::string_view text, std::string_view charset, std::string* out) {
  if (!OpenIcu(charset)) return false;
  out->assign(text.size() * 2 + 16, '\0');
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucnv_convert("UTF-8", std::string(charset).c_str(), out->data(),
                                   static_cast<int32_t>(out->size()), text.data(),
                                   static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out->assign(static_cast<size_t>(n) + 16, '\0');
      continue;
    }
    if (U_FAILURE(status)) return false;
    out->resize(static_cast<size_t>(n));
    return true;
  }
}

bool UnrepresentableFromText(std::string_view text, Unrepresentable* choice) {
  if (text == "refuse") return *choice = Unrepresentable::kRefuse, true;
  if (text == "nearest") return *choice = Unrepresentable::kNearest, true;
  if (text == "skip") return *choice = Unrepresentable::kSkip, true;
  return false;
}

// --- Nearest letters ---------------------------------------------------------------------

std::string NearestOem(char32_t c) {
  static std::mutex lock;
  static std::map<char32_t, std::string> cache;
  static UTransliterator* latin = [] {
    UErrorCode status = U_ZERO_ERROR;
    const std::u16string id = u"Any-Latin; Latin-ASCII";
    UTransliterator* t = utrans_openU(reinterpret_cast<const UChar*>(id.data()),
                                      static_cast<int32_t>(id.size()), UTRANS_FORWARD, nullptr,
                                      0, nullptr, &status);
    return U_SUCCESS(status) ? t : nullptr;
  }();
  std::lock_guard<std::mutex> hold(lock);
  if (auto it = cache.find(c); it != cache.end()) return it->second;
  std::string result;
  if (latin != nullptr && c != kInvalid && c <= 0x10FFFF) {
    UChar buf[64];
    int32_t length = 0;
    UBool error = false;
    U16_APPEND(buf, length, 64, static_cast<UChar32>(c), error);
    (void)error;
    int32_t limit = length;
    UErrorCode status = U_ZERO_ERROR;
    utrans_transUChars(latin, buf, &length, 64, 0, &limit, &status);
    if (U_SUCCESS(status)) {
      for (int32_t i = 0; i < length;) {
        UChar32 d;
        U16_NEXT(buf, i, length, d);
        const int oem = OemByteOf(static_cast<char32_t>(d));
        if (oem < 0 || (oem < 0x20 && static_cast<char32_t>(d) != c)) {
          result.clear();
          break;
        }
        result.push_back(static_cast<char>(oem));
      }
    }
  }
  // A character that transliterates to itself (or to nothing) has no nearest form.
  if (result.empty()) result = "?";
  cache.emplace(c, result);
  return result;
}

std::string NearestAscii(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) {
    const char32_t c = NextUtf8(text, &i);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    std::string nearest = NearestOem(c);
    if (std::any_of(nearest.begin(), nearest.end(),
                    [](char b) { return static_cast<unsigned char>(b) >= 0x80; })) {
      nearest = "?";
    }
    out += nearest;
  }
  return out;
}

// --- Conversion --------------------------------------------------------------------------

struct OemConverter::Impl {
  enum class Kind { kOem, kUtf8, kTable, kIcu };
  Kind kind = Kind::kOem;
  std::array<char32_t, 256> table{};
  ConverterPtr icu;
  std::u32string chars;  // the value's characters, reused
  std::vector<UChar> utf16;
  std::vector<UChar> normal;
};

OemConverter::OemConverter() : impl_(std::make_unique<Impl>()) {}
OemConverter::~OemConverter() = default;
OemConverter::OemConverter(OemConverter&&) noexcept = default;
OemConverter& OemConverter::operator=(OemConverter&&) noexcept = default;

bool OemConverter::Open(std::string_view charset) {
  const std::string name = CanonicalCharset(charset);
  if (name.empty() || !IsAsciiCompatible(name)) return false;
  auto impl = std::make_unique<Impl>();
  if (name == kOemCharset) {
    impl->kind = Impl::Kind::kOem;
  } else if (name == kUtf8Charset) {
    impl->kind = Impl::Kind::kUtf8;
  } else if (const auto* table = CachedTable(name)) {
    impl->kind = Impl::Kind::kTable;
    impl->table = *table;
  } else {
    impl->kind = Impl::Kind::kIcu;
    impl->icu = OpenIcu(name);
    if (!impl->icu) return false;
  }
  impl_ = std::move(impl);
  charset_ = name;
  return true;
}

bool OemConverter::is_oem() const { return impl_->kind == Impl::Kind::kOem; }

OemConverter::Result OemConverter::Convert(std::string_view text, bool nearest,
                                           std::string* out) {
  first_lacking_.clear();
  first_lacking_at_ = std::string::npos;
  Impl& im = *impl_;
  size_t ascii = 0;
  while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
  if (ascii == text.size() || im.kind == Impl::Kind::kOem) {
    out->assign(text);
    return Result::kExact;
  }
  // Decode into characters.
  std::u32string& chars = im.chars;
  chars.clear();
  switch (im.kind) {
    case Impl::Kind::kUtf8:
      for (size_t i = 0; i < text.size();) chars.push_back(NextUtf8(text, &i));
      break;
    case Impl::Kind::kTable:
      for (char ch : text) chars.push_back(im.table[static_cast<unsigned char>(ch)]);
      break;
    case Impl::Kind::kIcu: {
      UErrorCode status = U_ZERO_ERROR;
      ucnv_reset(im.icu.get());
      im.utf16.resize(text.size() * 2 + 4);
      const int32_t n =
          ucnv_toUChars(im.icu.get(), im.utf16.data(), static_cast<int32_t>(im.utf16.size()),
                        text.data(), static_cast<int32_t>(text.size()), &status);
      for (int32_t i = 0; U_SUCCESS(status) && i < n;) {
        UChar32 c;
        U16_NEXT(im.utf16.data(), i, n, c);
        chars.push_back(c == 0x1A || c < 0 ? kInvalid : static_cast<char32_t>(c));
      }
      break;
    }
    case Impl::Kind::kOem:
      break;
  }
  // Compose decomposed accents when there are any.
  bool combining = false;
  for (char32_t c : chars) combining = combining || (c >= 0x300 && c < 0x370);
  if (combining) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
    std::vector<UChar>& src = im.utf16;
    src.clear();
    for (char32_t c : chars) {
      if (c > 0xFFFF) {
        src.push_back(U16_LEAD(c));
        src.push_back(U16_TRAIL(c));
      } else {
        src.push_back(static_cast<UChar>(c));
      }
    }
    im.normal.resize(src.size() + 8);
    const int32_t n = U_SUCCESS(status)
                          ? unorm2_normalize(nfc, src.data(), static_cast<int32_t>(src.size()),
                                             im.normal.data(),
                                             static_cast<int32_t>(im.normal.size()), &status)
                          : 0;
    if (U_SUCCESS(status)) {
      chars.clear();
      for (int32_t i = 0; i < n;) {
        UChar32 c;
        U16_NEXT(im.normal.data(), i, n, c);
        chars.push_back(static_cast<char32_t>(c));
      }
    }
  }
  out->clear();
  out->reserve(chars.size());
  Result result = Result::kExact;
  for (char32_t c : chars) {
    const int oem = c == kInvalid ? -1 : OemByteOf(c);
    if (oem >= 0) {
      out->push_back(static_cast<char>(oem));
      continue;
    }
    if (first_lacking_at_ == std::string::npos) {
      first_lacking_at_ = out->size();
      AppendUtf8Any(c, &first_lacking_);
    }
    if (nearest) {
      out->append(NearestOem(c));
      result = Result::kNearest;
    } else {
      out->push_back('?');
      result = Result::kLacking;
    }
  }
  return result;
}

}  // namespace rostelle
