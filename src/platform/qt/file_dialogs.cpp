// GetOpenFileName and GetSaveFileName on Qt's own (non-native) file dialog, or on queued
// answers in the scripted mode. One filter, an initial directory and name, a default extension.
#include <QFileDialog>
#include <QFileInfo>
#include <filesystem>

#include "platform/qt/script.h"
#include "platform/qt/window_table.h"

namespace win::backend {
namespace {

enum class Purpose { kOpen, kSave };

std::string WithExtension(std::string path, const std::string& ext) {
  std::string base = path.substr(path.find_last_of('/') + 1);
  if (!ext.empty() && base.find('.') == std::string::npos) path += "." + ext;
  return path;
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

BOOL ScriptedDialog(OPENFILENAME* ofn, Purpose purpose) {
  std::string answer;
  bool have = NextAnswer(&answer);
  LogFields fields = {{"title", ofn->title},
                      {"filter", ofn->filter_name + " (" + ofn->filter_pattern + ")"},
                      {"dir", ofn->initial_dir},
                      {"file", ofn->file},
                      {"ext", ofn->default_ext},
                      {"flags", FlagsText(ofn->flags)}};
  const char* kind = purpose == Purpose::kOpen ? "GetOpenFileName" : "GetSaveFileName";
  if (!have || answer == "CANCEL") {
    fields.push_back({"answer", have ? "CANCEL" : "none"});
    LogRequest(kind, fields);
    return FALSE;
  }
  std::filesystem::path p(answer);
  if (p.is_relative()) {
    p = std::filesystem::path(ofn->initial_dir.empty() ? std::filesystem::current_path().string()
                                                       : ofn->initial_dir) / p;
  }
  std::string path = WithExtension(p.lexically_normal().string(), ofn->default_ext);
  std::error_code ec;
  bool exists = std::filesystem::exists(path, ec);
  bool dir_exists = std::filesystem::is_directory(std::filesystem::path(path).parent_path(), ec);
  fields.push_back({"answer", path});
  // The dialog would not let such a name through; the test learns it from the log.
  if ((ofn->flags & OFN_FILEMUSTEXIST) && !exists) {
    fields.push_back({"refused", "file does not exist"});
    LogRequest(kind, fields);
    return FALSE;
  }
  if ((ofn->flags & OFN_PATHMUSTEXIST) && !dir_exists) {
    fields.push_back({"refused", "directory does not exist"});
    LogRequest(kind, fields);
    return FALSE;
  }
  if (purpose == Purpose::kSave && (ofn->flags & OFN_OVERWRITEPROMPT) && exists) {
    fields.push_back({"overwrite", "confirmed"});
  }
  LogRequest(kind, fields);
  ofn->file = path;
  return TRUE;
}

BOOL Interactive(OPENFILENAME* ofn, Purpose purpose) {
  Window* owner = Find(ofn->hwndOwner);
  QFileDialog dialog(owner ? owner->frame.data() : nullptr, QString::fromStdString(ofn->title),
                     QString::fromStdString(ofn->initial_dir));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilter(QString::fromStdString(ofn->filter_name + " (" + ofn->filter_pattern + ")"));
  // A pattern stands in the File name box as it does in the filter, so Enter applies it.
  if (!ofn->file.empty()) dialog.selectFile(QString::fromStdString(ofn->file));
  dialog.setDefaultSuffix(QString::fromStdString(ofn->default_ext));
  if (purpose == Purpose::kSave) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(ofn->flags & OFN_OVERWRITEPROMPT));
  } else {
    dialog.setFileMode((ofn->flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                        : QFileDialog::AnyFile);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return FALSE;
  ofn->file = WithExtension(dialog.selectedFiles().front().toStdString(), ofn->default_ext);
  return TRUE;
}

}  // namespace
}  // namespace win::backend

namespace win {

BOOL GetOpenFileName(OPENFILENAME* ofn) {
  if (!ofn) return FALSE;
  backend::EnsureApplication();
  return backend::Scripted() ? backend::ScriptedDialog(ofn, backend::Purpose::kOpen)
                             : backend::Interactive(ofn, backend::Purpose::kOpen);
}

BOOL GetSaveFileName(OPENFILENAME* ofn) {
  if (!ofn) return FALSE;
  backend::EnsureApplication();
  return backend::Scripted() ? backend::ScriptedDialog(ofn, backend::Purpose::kSave)
                             : backend::Interactive(ofn, backend::Purpose::kSave);
}

}  // namespace win
