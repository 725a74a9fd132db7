// The choice of table at start-up: the last table used, its fall-backs beside it or in the
// Windows directory, and, when all of that fails or raises an error, a new recovery table
// "T$hhmmss.dbf" in the Windows directory with a message saying so.
#include <cstdio>
#include <ctime>
#include <sys/stat.h>

#include "app/dispatch.h"
#include "app/startup.h"
#include "base/profile.h"
#include "form/record_views.h"
#include "orders/sort_orders.h"
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "shell/errors/protected_step.h"
#include "shell/services/shell_services.h"
#include "shell/state/shell_state.h"
#include "shell/support/support.h"
#include "tables/error.h"
#include "tables/file_io.h"
#include "tables/layouts.h"
#include "tables/table.h"
#include "tables/table_layer.h"

namespace rostelle {
namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool HasMemoFile(const std::string& table_path) {
  return !FindCompanion(table_path, ".DBT").empty();
}

// The directory a fall-back table goes into: that of `path`, or, for a name without one, the
// directory that stands for the root of the current drive.
std::string DirectoryOf(const std::string& path) {
  std::string dir = XGETCUR(path);
  if (dir.empty() && !path.empty() && path[0] == '/') return "";
  return dir.empty() ? DefaultDirectory() : dir;
}

bool OpenShared(const std::string& path) {
  Tables().Select("1");
  return Tables().Open(path, OpenMode::kShared, Access::kReadWrite);
}

void LoadNames(const char* prefix, std::string* names, int count, const char* key_stem) {
  std::string section = std::string(prefix) + Tables().slot(1).alias();
  for (int i = 0; i < count; ++i) {
    std::string key = std::string(key_stem) + std::to_string(i + 1) + "Name";
    names[i] = ReadSetting(section.c_str(), key.c_str(), names[i].c_str());
  }
}

// Creates the record view of the table kind, attaches its orders and shows the form.
void ShowAddressBook() {
  LoadNames("ZUD LIST NAMES ", ListNames, 3, "List");
  LoadNames("ZUD USER NAMES ", UserNames, 3, "User");
  FullView = ProfileNumber(ReadSetting("ZUD", "LastWinSize", "1")) == 1;
  if (FullView)
    RecordView = OPEN3MODEL();
  else
    RecordView = OPEN1MODEL();
  SortOrdersUnavailable = DOUSENDX(kAddressBook, RecordView, false, CurrentTablePath);
  DOGATHER(!NewRecord);
  DODISPLAY();
}

void ShowGeneric() {
  LoadNames("GEN LIST NAMES ", LineNames, 6, "Line");
  RecordView = OPEN2MODEL();
  SortOrdersUnavailable = DOUSENDX(TableKind, RecordView, false, CurrentTablePath);
  DOGATHER(!NewRecord);
  DODISPLAY();
}

// The last table is gone: the default Address Book beside where it was, else in the settings
// folder, made when missing.
void UseDefaultTable(const std::string& last_name) {
  std::string candidate = DirectoryOf(last_name) + "/velradd.dbf";
  if (!Exists(candidate)) XMKABX(candidate);
  if (!Exists(candidate)) {
    candidate = WindowsDirectory() + "/velradd.dbf";
    if (!Exists(candidate)) XMKABX(candidate);
  }
  CurrentTablePath = candidate;
  if (!OpenShared(candidate)) return;
  TableKind = kAddressBook;
  RecordView = OPEN3MODEL();
  SortOrdersUnavailable = DOUSENDX(kAddressBook, RecordView, false, CurrentTablePath);
  DOGATHER(!NewRecord);
  DODISPLAY();
}

// The last table has no memo file: the first default table beside it that is missing (made
// now) or has its memo file.
std::string UseFallbackBeside(const std::string& last_name) {
  std::string dir = DirectoryOf(last_name);
  const char* names[] = {"velradd.dbf", "velradd1.dbf", "velradd2.dbf"};
  for (int i = 0; i < 3; ++i) {
    std::string path = dir + "/" + names[i];
    bool last = i == 2;
    if (!Exists(path)) {
      XMKABX(path);
      TableKind = kAddressBook;
      OpenShared(path);
      return path;
    }
    if (last) return path;  // taken: nothing is opened
    if (HasMemoFile(path)) {
      TableKind = kAddressBook;
      OpenShared(path);
      return path;
    }
  }
  return "";
}

// The last table exists: it is opened, or a default beside it when its memo file is missing.
void UseLastTable(const std::string& last_name) {
  std::string reached = last_name;
  if (HasMemoFile(last_name))
    OpenShared(last_name);
  else
    reached = UseFallbackBeside(last_name);
  CurrentTablePath = reached;
  if (!Tables().slot(1).is_open()) return;
  if (TableKind == kAddressBook) {
    if (XCHKSTRU() != kAddressBook) {
      Tables().Close();
      return;
    }
    ShowAddressBook();
  } else {
    ShowGeneric();
  }
}

std::string RecoveryTablePath() {
  std::time_t now = std::time(nullptr);
  std::tm parts;
  localtime_r(&now, &parts);
  char name[32];
  std::snprintf(name, sizeof name, "/T$%02d%02d%02d.dbf", parts.tm_hour, parts.tm_min,
                parts.tm_sec);
  return WindowsDirectory() + name;
}

void Recover(const std::string& last_name) {
  CurrentTablePath = RecoveryTablePath();
  std::string text = res::String(res::kIdsErrorTryingToOpen) + " " + last_name + " " +
                     res::String(res::kIdsRecoveringWithNewTable) + " " + CurrentTablePath;
  win::MessageBox(win::IsWindow(RecordView) ? RecordView : nullptr, text.c_str(),
                  res::String(res::kIdsErrorOpenAddressBook).c_str(), win::MB_ICONINFORMATION);
  ErrorRecord error;
  bool made = RunProtected(
      [] {
        XMKABX(CurrentTablePath);
        TableKind = kAddressBook;
        if (OpenShared(CurrentTablePath)) ShowAddressBook();
      },
      &error);
  if (!made) Tables().Close();
  if (!Tables().slot(1).is_open()) {
    // Not even the recovery table could be made: say so; MAIN then ends the program.
    std::string failed = res::String(res::kIdsErrorTryingToOpen) + " " + CurrentTablePath;
    win::MessageBox(nullptr, failed.c_str(), res::String(res::kIdsErrorOpenAddressBook).c_str(),
                    win::MB_ICONSTOP);
  }
}

}  // namespace

void CHOOSETABL() {
  Tables().Select("1");
  std::string last_name = ReadSetting("ZUD", "LastDbfName", "velradd.dbf");
  TableKind = ProfileNumber(ReadSetting("ZUD", "LastDbfType", PaddedNumber(0).c_str()));
  // A kind only a hand-edited file can hold is taken as Generic.
  if (TableKind != kAddressBook) TableKind = kGeneric;
  std::string named = last_name;
  ErrorRecord error;
  bool chosen = RunProtected(
      [&] {
        if (!Exists(last_name)) {
          UseDefaultTable(last_name);
        } else {
          UseLastTable(last_name);
          named = CurrentTablePath;
        }
      },
      &error);
  if (!chosen) {
    Tables().Select("1");
    Tables().Close();
    if (win::IsWindow(RecordView)) win::DestroyWindow(RecordView);
    RecordView = nullptr;
  }
  if (!Tables().slot(1).is_open()) {
    if (win::IsWindow(RecordView)) win::DestroyWindow(RecordView);
    RecordView = nullptr;
    Recover(named.empty() ? last_name : named);
  }
}

}  // namespace rostelle
