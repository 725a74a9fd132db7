// Escapes and splitting of vCard values.
#include "vcard/vcard_values.h"

namespace rostelle {

std::string VcardUnescape(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (c != '\\' || i + 1 == value.size()) {
      out += c;
      continue;
    }
    char next = value[++i];
    switch (next) {
      case 'n':
      case 'N': out += '\n'; break;
      case ',':
      case ';':
      case ':':
      case '\\': out += next; break;
      default:
        out += '\\';
        out += next;
    }
  }
  return out;
}

std::vector<std::string> VcardSplit(std::string_view value, char separator) {
  std::vector<std::string> parts = VcardSplitRaw(value, separator);
  for (std::string& part : parts) part = VcardUnescape(part);
  return parts;
}

std::vector<std::string> VcardSplitRaw(std::string_view value, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= value.size(); ++i) {
    if (i < value.size() && value[i] == '\\') {
      ++i;
      continue;
    }
    if (i == value.size() || value[i] == separator) {
      parts.emplace_back(value.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

void AppendVcardEscaped(std::string_view text, std::string* out) {
  size_t run = 0;  // the start of the bytes copied as they are
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\\' && c != ',' && c != ';' && c != '\r' && c != '\n') continue;
    out->append(text.substr(run, i - run));
    switch (c) {
      case '\\': out->append("\\\\"); break;
      case ',': out->append("\\,"); break;
      case ';': out->append("\\;"); break;
      case '\r':
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        out->append("\\n");
        break;
      default: out->append("\\n"); break;
    }
    run = i + 1;
  }
  out->append(text.substr(run));
}

std::string VcardEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendVcardEscaped(text, &out);
  return out;
}

}  // namespace rostelle
