// File names of text files: a name without extension gets ".TXT".
#include "formats/text_format.h"

namespace rostelle {

std::string TextFilePath(std::string_view path) {
  const size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // A leading dot marks a hidden file, not an extension.
  const bool has_extension = name.size() > 1 && name.find('.', 1) != std::string_view::npos;
  std::string result(path);
  if (!has_extension) result += ".TXT";
  return result;
}

}  // namespace rostelle
