// GetOpenFileName and GetSaveFileName on Qt's own (non-native) file dialog, or on queued
// answers under the automation seam. One filter, an initial directory and name, a default
// extension.
#include <QFileDialog>
#include <QFileInfo>
#include <filesystem>

#include "platform/qt/automation_hooks.h"
#include "platform/qt/window_table.h"

namespace win::backend {
namespace {

std::string WithExtension(std::string path, const std::string& ext) {
  std::string base = path.substr(path.find_last_of('/') + 1);
  if (!ext.empty() && base.find('.') == std::string::npos) path += "." + ext;
  return path;
}

BOOL Interactive(OPENFILENAME* ofn, FileDialogKind purpose) {
  Window* owner = Find(ofn->hwndOwner);
  QFileDialog dialog(owner ? owner->frame.data() : nullptr, QString::fromStdString(ofn->title),
                     QString::fromStdString(ofn->initial_dir));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setNameFilter(QString::fromStdString(ofn->filter_name + " (" + ofn->filter_pattern + ")"));
  // A pattern stands in the File name box as it does in the filter, so Enter applies it.
  if (!ofn->file.empty()) dialog.selectFile(QString::fromStdString(ofn->file));
  dialog.setDefaultSuffix(QString::fromStdString(ofn->default_ext));
  if (purpose == FileDialogKind::kSave) {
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
  if (backend::AutomationHooks* a = backend::InstalledAutomation()) {
    return a->FileDialog(ofn, backend::FileDialogKind::kOpen);
  }
  return backend::Interactive(ofn, backend::FileDialogKind::kOpen);
}

BOOL GetSaveFileName(OPENFILENAME* ofn) {
  if (!ofn) return FALSE;
  backend::EnsureApplication();
  if (backend::AutomationHooks* a = backend::InstalledAutomation()) {
    return a->FileDialog(ofn, backend::FileDialogKind::kSave);
  }
  return backend::Interactive(ofn, backend::FileDialogKind::kSave);
}

}  // namespace win
