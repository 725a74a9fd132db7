// Filling in a style's definition text and writing the report definition file.
#include "print/report_definition.h"

#include <fcntl.h>
#include <unistd.h>

#include "base/profile.h"
#include "tables/file_io.h"

namespace rostelle {
namespace {

void ReplaceAll(std::string* text, std::string_view from, std::string_view to) {
  for (size_t at = text->find(from); at != std::string::npos; at = text->find(from, at)) {
    text->replace(at, from.size(), to);
    at += to.size();
  }
}

}  // namespace

ReturnAddress ReadReturnAddress(const std::string& settings_path) {
  ReturnAddress lines;
  for (int n = 1; n <= kReturnAddressLines; ++n) {
    lines[n - 1] =
        GetProfileText(settings_path, "ZUD", "Return Print Def T" + std::to_string(n), "");
  }
  return lines;
}

std::string DoubledBackslashes(std::string_view path) {
  std::string doubled;
  for (char c : path) {
    doubled.push_back(c);
    if (c == '\\') doubled.push_back('\\');
  }
  return doubled;
}

std::string DefinitionText(const LabelStyle& style, std::string_view data_path,
                           std::string_view bitmap_path, const ReturnAddress& return_address) {
  std::string text = style.definition;
  ReplaceAll(&text, kDefaultLabelFile, DoubledBackslashes(data_path));
  if (style.use_bitmap) ReplaceAll(&text, kDefaultBitmapFile, DoubledBackslashes(bitmap_path));
  if (style.return_address) {
    for (int n = 1; n <= kReturnAddressLines; ++n) {
      ReplaceAll(&text, kReturnAddressPlaceholder + std::to_string(n), return_address[n - 1]);
    }
  }
  return text;
}

bool WriteReportDefinition(const std::string& path, std::string_view text) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.valid()) return false;
  std::string bytes(text);
  bytes.push_back(kDefinitionEnd);
  return PwriteAll(fd.get(), bytes, 0);
}

}  // namespace rostelle
