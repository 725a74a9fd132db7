// The print dialogs' test fixture. Steps run from messages to a hidden driver window, which the
// modal dialogs' loops dispatch once they are up; no timers are involved. The shell routines the
// dialogs call (status bar, help, memory compaction) are the real ones.
#include "print/print_test_support.h"

#include <filesystem>
#include <fstream>

#include "base/profile.h"
#include "print/print_dialog.h"
#include "shell/services/shell_services.h"
#include "shell/state/shell_state.h"
#include "shell/support/support.h"
#include "tables/layouts.h"
#include "tables/table.h"
#include "tables/table_layer.h"

namespace rostelle {

namespace testing {
namespace {

using win::HWND;
namespace fs = std::filesystem;
namespace wt = win::testing;

void MakeStyles(const std::string& path) {
  MakeLabelStyles(
      path, LabelStyleFields(),
      {{"Address 30-up", "ROSTELLE-REPORT 1\ndata = \"c:\\\\zud\\\\ABXLBL.PRO\"\n", false, false,
        3, 10, 5},
       {"Envelope #10",
        "ROSTELLE-REPORT 1\ndata = \"c:\\\\zud\\\\ABXLBL.PRO\"\nbitmap = \"C:\\\\ZUD\\\\ZUD.BMP\"\n"
        "return.1 = \"VELR Return Address 1\"\nreturn.9 = \"VELR Return Address 9\"\n",
        true, true, 1, 1, 6},
       {"Too Many Lines", "ROSTELLE-REPORT 1\n", false, false, 1, 1, 13},
       {"Postal 2-up",
        "ROSTELLE-REPORT 1\ndata = \"c:\\\\zud\\\\ABXLBL.PRO\"\nbarcode = postal\n"
        "barcode.at = 0 0\n",
        false, false, 1, 2, 2}});
}

}  // namespace

HWND DialogNamed(const char* caption) { return win::FindWindow(nullptr, caption); }

bool Checked(HWND dialog, int id) {
  return win::IsDlgButtonChecked(dialog, id) == win::BST_CHECKED;
}
bool Enabled(HWND dialog, int id) { return win::IsWindowEnabled(win::GetDlgItem(dialog, id)); }

void PrintTest::SetUp() {
  DriverTest::SetUp();
  IniFile = "VELR.INI";
  ini_ = (dir_ / "VELR.INI").string();
  DateFormatCode = "1";
  for (int i = 0; i < 3; ++i) ListNames[i] = "LIST" + std::to_string(i + 1);
  fs::create_directories(dir_ / "prog");
  program_dir_ = (dir_ / "prog").string() + "/";
  ProgramDir = program_dir_;
  MakeStyles(program_dir_ + "lbl_us.def");
  // The printer the prints go to: a PDF file, so that no system printer is needed.
  std::string device = "PDF,pdf," + (dir_ / "out.pdf").string();
  ASSERT_TRUE(WriteProfileText((dir_ / "WIN.INI").string(), "windows", "device", &device));
  PrintHeld = PrintHeldState{};
  PrintBusy = false;
  box_log_ = (dir_ / "boxes.log").string();
  win::ScriptStart({}, box_log_.c_str());
  SetHidingDeleted(false);
}

void PrintTest::TearDown() {
  win::ScriptStop();
  Tables().CloseAll();
  DriverTest::TearDown();
}

void PrintTest::MakeTable(
    int kind, const std::vector<std::vector<std::pair<std::string, std::string>>>& records) {
  table_path_ = (dir_ / "friends.dbf").string();
  ASSERT_TRUE(Table::Create(table_path_, LayoutOfKind(kind)));
  TableLayer& layer = Tables();
  layer.Select("1");
  ASSERT_TRUE(layer.Open(table_path_, OpenMode::kShared, Access::kReadWrite));
  Table& table = layer.table();
  for (const auto& record : records) {
    Table::RecordEdit edit(table, Table::RecordEdit::Kind::kNewRecord);
    for (const auto& [name, value] : record) {
      ASSERT_GT(table.FieldPosition(name), 0) << name;
      ASSERT_TRUE(edit.PutText(table.FieldPosition(name), value));
    }
    ASSERT_TRUE(edit.Commit());
  }
  table.GoTop();
  CurrentTablePath = table_path_;
  TableKind = kind;
}

void PrintTest::Run(std::function<void(HWND)> dialog_steps) {
  Later([this, dialog_steps] {
    HWND dialog = DialogNamed("Print Records");
    EXPECT_NE(dialog, nullptr) << "the Print Records dialog is open";
    if (dialog) dialog_steps(dialog);
    EndLeftOpen("Print Records", -2);
  });
  DOPRINTABX(owner_, program_dir_, table_path_, "c:\\\\zud\\\\ABXLBL.PRO", TableKind,
             "C:\\\\ZUD\\\\ZUD.BMP");
  wt::Pump();  // the guard of this run, with its dialog gone
}

std::string PrintTest::Setting(const std::string& section, const std::string& key) const {
  return GetProfileText(ini_, section, key, "<missing>");
}

void PrintTest::Store(const std::string& section, const std::string& key,
                      const std::string& value) {
  ASSERT_TRUE(WriteProfileText(ini_, section, key, &value));
}

std::vector<std::string> PrintTest::EngineFiles() const {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir_)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("P$", 0) == 0 || name.rfind("R$", 0) == 0) files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> PrintTest::Boxes() const { return win::testing::LoggedBoxes(box_log_); }

}  // namespace testing
}  // namespace rostelle
