// What MessageBox, the alert and the file dialogs return under the automation seam for a queued
// answer, and the fields that record what each was asked. A file dialog refuses what the real
// one would not let through (a file that must exist but does not, a missing directory).
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/qt/automation_internal.h"

namespace win::automation {
namespace {

const char* IconName(UINT style) {
  switch (style & MB_ICONMASK) {
    case MB_ICONSTOP: return "stop";
    case MB_ICONQUESTION: return "question";
    case MB_ICONEXCLAMATION: return "exclamation";
    case MB_ICONINFORMATION: return "information";
    default: return "none";
  }
}

std::string FlagsText(DWORD flags) {
  static const std::pair<DWORD, const char*> names[] = {
      {OFN_READONLY, "READONLY"},       {OFN_OVERWRITEPROMPT, "OVERWRITEPROMPT"},
      {OFN_HIDEREADONLY, "HIDEREADONLY"}, {OFN_NOCHANGEDIR, "NOCHANGEDIR"},
      {OFN_PATHMUSTEXIST, "PATHMUSTEXIST"}, {OFN_FILEMUSTEXIST, "FILEMUSTEXIST"}};
  std::string out;
  for (const auto& [bit, name] : names) {
    if (flags & bit) out += (out.empty() ? "" : ",") + std::string(name);
  }
  return out;
}

std::string WithExtension(std::string path, const std::string& ext) {
  std::string base = path.substr(path.find_last_of('/') + 1);
  if (!ext.empty() && base.find('.') == std::string::npos) path += "." + ext;
  return path;
}

}  // namespace

int AnswerMessageBox(const char* text, const char* caption, UINT style, const std::string* answer,
                     AutomationFields* asked) {
  bool ok_cancel = (style & 0xF) == MB_OKCANCEL;
  int result = ok_cancel ? IDCANCEL : IDOK;
  if (answer) result = (*answer == "IDCANCEL" || *answer == "2") && ok_cancel ? IDCANCEL : IDOK;
  char style_text[16];
  std::snprintf(style_text, sizeof style_text, "0x%04X", style);
  *asked = {{"caption", caption ? caption : ""},
            {"text", text ? text : ""},
            {"style", style_text},
            {"icon", IconName(style)},
            {"buttons", ok_cancel ? "okcancel" : "ok"},
            {"answer", answer ? (result == IDOK ? "IDOK" : "IDCANCEL") : "none"}};
  return result;
}

int AnswerAlert(const std::string& text, const std::vector<std::string>& buttons,
                const std::string* answer, AutomationFields* asked) {
  int result = 1;
  if (answer) {
    char* end = nullptr;
    long n = std::strtol(answer->c_str(), &end, 10);
    bool valid = end != answer->c_str() && n >= 0 && n <= static_cast<long>(buttons.size());
    result = valid ? static_cast<int>(n) : 0;
  }
  std::string names;
  for (const std::string& b : buttons) names += (names.empty() ? "" : ",") + b;
  *asked = {{"text", text},
            {"buttons", names},
            {"answer", answer ? std::to_string(result) : "none"}};
  return result;
}

BOOL AnswerFileDialog(OPENFILENAME* ofn, backend::FileDialogKind kind, const std::string* answer,
                      AutomationFields* asked) {
  *asked = {{"title", ofn->title},
            {"filter", ofn->filter_name + " (" + ofn->filter_pattern + ")"},
            {"dir", ofn->initial_dir},
            {"file", ofn->file},
            {"ext", ofn->default_ext},
            {"flags", FlagsText(ofn->flags)}};
  if (!answer || *answer == "CANCEL") {
    asked->push_back({"answer", answer ? "CANCEL" : "none"});
    return FALSE;
  }
  namespace fs = std::filesystem;
  fs::path p(*answer);
  if (p.is_relative()) {
    p = fs::path(ofn->initial_dir.empty() ? fs::current_path().string() : ofn->initial_dir) / p;
  }
  std::string path = WithExtension(p.lexically_normal().string(), ofn->default_ext);
  std::error_code ec;
  bool exists = fs::exists(path, ec);
  bool dir_exists = fs::is_directory(fs::path(path).parent_path(), ec);
  asked->push_back({"answer", path});
  if ((ofn->flags & OFN_FILEMUSTEXIST) && !exists) {
    asked->push_back({"refused", "file does not exist"});
    return FALSE;
  }
  if ((ofn->flags & OFN_PATHMUSTEXIST) && !dir_exists) {
    asked->push_back({"refused", "directory does not exist"});
    return FALSE;
  }
  bool save = kind == backend::FileDialogKind::kSave;
  if (save && (ofn->flags & OFN_OVERWRITEPROMPT) && exists) {
    asked->push_back({"overwrite", "confirmed"});
  }
  ofn->file = path;
  return TRUE;
}

}  // namespace win::automation
