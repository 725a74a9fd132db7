// New and Open for both table kinds: the file dialogs, the checks and messages, replacing the
// table in slot 1, the caption, the display names and the remembered last table. The shell
// state these routines set is the shell's (shell/state/shell_state.h); the sort orders are attached by
// the caller afterwards.
#include "table_commands/table_commands.h"

#include "base/ascii.h"
#include "base/free_space.h"
#include "base/profile.h"
#include "platform/win.h"
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "shell/errors/protected_step.h"
#include "shell/services/shell_services.h"
#include "shell/services/tell.h"
#include "shell/state/shell_state.h"
#include "tables/error.h"
#include "tables/file_io.h"
#include "tables/layouts.h"
#include "tables/table.h"
#include "tables/table_layer.h"

namespace rostelle {
namespace {

// A new table needs more than this many bytes free on its drive.
constexpr long long kNewTableSpace = 2000;

// What differs between the two kinds' commands.
struct KindTexts {
  int filter;
  int new_title;
  int open_title;
  int new_error;
  int open_error;
  int not_of_kind;
  int caption;
};

const KindTexts& TextsOf(int kind) {
  static const KindTexts kAddressBookTexts = {
      res::kIdsAddressBooksFilter,  res::kIdsNewAddressBookTitle,  res::kIdsOpenAddressBookTitle,
      res::kIdsErrorNewAddressBook, res::kIdsErrorOpenAddressBook, res::kIdsIsNotAnAddressBook,
      res::kIdsAddressBookCaption};
  static const KindTexts kGenericTexts = {res::kIdsGenericFilter,    res::kIdsNewGenericTitle,
                                          res::kIdsOpenGenericTitle, res::kIdsErrorNewGeneric,
                                          res::kIdsErrorOpenGeneric, res::kIdsIsNotAGeneric,
                                          res::kIdsGenericCaption};
  return kind == kGeneric ? kGenericTexts : kAddressBookTexts;
}

// The common file dialog of the four commands. File names are kept in the one character set
// the file system uses, so the chosen path is used as the dialog gives it.
std::string AskForTable(int kind, bool save) {
  const KindTexts& texts = TextsOf(kind);
  win::OPENFILENAME ofn;
  ofn.hwndOwner = RecordView;
  ofn.filter_name = res::String(texts.filter);
  ofn.filter_pattern = "*.dbf";
  ofn.file = "*.dbf";
  ofn.initial_dir = XGETCUR(CurrentTablePath);
  ofn.title = res::String(save ? texts.new_title : texts.open_title);
  ofn.default_ext = "dbf";
  ofn.flags = win::OFN_HIDEREADONLY | win::OFN_NOCHANGEDIR;
  if (save) ofn.flags |= win::OFN_OVERWRITEPROMPT;
  bool chosen = save ? win::GetSaveFileName(&ofn) : win::GetOpenFileName(&ofn);
  return chosen ? ofn.file : std::string();
}

void SetCaption(int kind) {
  std::string caption =
      res::String(TextsOf(kind).caption) + " " + win::OemToAnsi(CurrentTablePath);
  if (win::IsWindow(RecordView)) win::SetWindowText(RecordView, caption.c_str());
}

bool OpenMain(const std::string& path) {
  Tables().Select("1");
  if (!Tables().Open(path, OpenMode::kShared, Access::kReadWrite)) return false;
  // A selection belongs to the table it was made on.
  Tables().slot(1).SetFilter(nullptr);
  CurrentTablePath = path;
  return true;
}

// Puts the table that was current before a failed command back into slot 1, with its orders.
void ReopenPrevious(const std::string& path) {
  Tables().Select("2");
  Tables().Close();
  Tables().Select("1");
  if (Tables().slot(1).is_open() && Tables().slot(1).path() == path) return;
  CurrentTablePath = path;
  if (OpenMain(path)) {
    SortOrdersUnavailable = DOUSENDX(TableKind, RecordView, false, path);
  }
}

void LoadNames(const char* prefix, std::string* names, int count, const char* key_stem) {
  std::string section = std::string(prefix) + Tables().slot(1).alias();
  for (int i = 0; i < count; ++i) {
    std::string key = std::string(key_stem) + std::to_string(i + 1) + "Name";
    names[i] = ReadSetting(section.c_str(), key.c_str(), names[i].c_str());
  }
}

void LoadDisplayNames(int kind) {
  if (kind == kGeneric) {
    LoadNames("GEN LIST NAMES ", LineNames, 6, "Line");
  } else {
    LoadNames("ZUD LIST NAMES ", ListNames, 3, "List");
    LoadNames("ZUD USER NAMES ", UserNames, 3, "User");
  }
}

bool NewTable(int kind) {
  const KindTexts& texts = TextsOf(kind);
  std::string path;
  for (;;) {
    path = DOSAVEABX(kind);
    if (path.empty()) return false;
    if (HasRoomFor(path, kNewTableSpace)) break;
    Tell(nullptr, NoRoomMessage(res::String(res::kIdsNoSpaceForNewTable), path), texts.new_error,
         win::MB_ICONEXCLAMATION);
  }
  std::string previous = CurrentTablePath;
  Tables().CloseAll();
  if (!Table::Create(path, LayoutOfKind(kind)) || !OpenMain(path)) {
    // The failure has been reported by the error handler; go on with the table there was.
    ReopenPrevious(previous);
    return false;
  }
  SetCaption(kind);
  return true;
}

// Opens the chosen table in place of the current one once its memo file and its structure are
// found right, and remembers it as the last table; run under the protected step.
bool OpenChosen(int kind, const std::string& path, const std::string& previous) {
  const KindTexts& texts = TextsOf(kind);
  if (FindCompanion(path, ".DBT").empty()) {
    Tell(RecordView, res::String(res::kIdsMissingMemoFile) + " " + MemoNameFor(path),
         texts.open_error, win::MB_ICONINFORMATION);
    return false;
  }
  Tables().Select("2");
  Tables().Open(path, OpenMode::kShared, Access::kReadWrite);
  int found = XCHKSTRU();
  if (found != kind) {
    Tables().Close();
    Tables().Select("1");
    Tell(RecordView, path + " " + res::String(texts.not_of_kind), texts.open_error,
         win::MB_ICONINFORMATION);
    return false;
  }
  Tables().CloseAll();
  if (!OpenMain(path)) {
    ReopenPrevious(previous);
    return false;
  }
  LoadDisplayNames(kind);
  SetCaption(kind);
  if (!OnRemovableDrive(path)) {
    WriteSetting("ZUD", "LastDbfName", path);
    WriteSetting("ZUD", "LastDbfType", PaddedNumber(kind));
  }
  return true;
}

bool OpenTable(int kind) {
  std::string path = AskForTable(kind, false);
  if (path.empty()) return false;
  std::string previous = CurrentTablePath;
  bool opened = false;
  ErrorRecord error;
  if (RunProtected([&] { opened = OpenChosen(kind, path, previous); }, &error)) return opened;
  Tell(RecordView, res::String(res::kIdsErrorTryingToOpen) + " " + path, TextsOf(kind).open_error,
       win::MB_ICONINFORMATION);
  ReopenPrevious(previous);
  return false;
}

}  // namespace

std::string DOSAVEABX(int kind) {
  return AskForTable(kind == kGeneric ? kGeneric : kAddressBook, true);
}

bool DONEWABX() { return NewTable(kAddressBook); }
bool DONEWGEN() { return NewTable(kGeneric); }
bool DOUSEABX() { return OpenTable(kAddressBook); }
bool DOUSEGEN() { return OpenTable(kGeneric); }

bool OnRemovableDrive(const std::string& path) {
  if (path.size() < 2 || path[1] != ':') return false;
  char drive = path[0];
  return drive == 'A' || drive == 'a' || drive == 'B' || drive == 'b';
}

}  // namespace rostelle
