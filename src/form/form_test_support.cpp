// The form fixture: a fresh table per test in slot "1", the shell state reset, scripted boxes.
#include "form/form_test_support.h"

#include <filesystem>
#include <fstream>

#include "form/record_views.h"
#include "shell/services/shell_services.h"
#include "shell/services/stand_ins.h"
#include "shell/state/shell_state.h"
#include "tables/layouts.h"
#include "tables/table_layer.h"

namespace rostelle {
namespace testing {

void FormTest::SetUp() {
  PlatformTest::SetUp();
  Calls() = ShellCalls();
  InstallShellDoubles();
  SetRecordViewProc(&TestViewProc);
  RecordView = nullptr;
  DateFormatCode = "1";
  IniFile = "VELR.INI";
  NewRecord = RecordLocked = FindActive = SortOrdersUnavailable = false;
  SetShellHideDeleted(false);
  TableViewOpen = false;
  ViewRequest = 0;
  FullView = true;
  for (int i = 0; i < 3; ++i) {
    ListNames[i] = "LIST" + std::to_string(i + 1);
    UserNames[i] = "USER" + std::to_string(i + 1);
  }
  for (int i = 0; i < 6; ++i) LineNames[i] = "LINE" + std::to_string(i + 1);
  Buffer = RecordBuffer();
  log_path_ = (dir_ / "script.log").string();
  win::ScriptStart({}, log_path_.c_str());
}

void FormTest::TearDown() {
  if (RecordView && win::IsWindow(RecordView)) win::DestroyWindow(RecordView);
  RecordView = nullptr;
  Tables().CloseAll();
  win::ScriptStop();
  stand_ins::ClearServiceStandIns();
  PlatformTest::TearDown();
}

void FormTest::OpenTable(int kind, const std::vector<Record>& records) {
  table_path_ = (dir_ / ("book" + std::to_string(++tables_made_) + ".dbf")).string();
  FieldList layout = LayoutOfKind(kind);
  ASSERT_TRUE(Table::Create(table_path_, layout));
  {
    Table t;
    ASSERT_TRUE(t.Open(table_path_, OpenMode::kExclusive, Access::kReadWrite));
    for (const Record& r : records) {
      ASSERT_TRUE(t.AppendBlank());
      for (const auto& [pos, text] : r) {
        switch (layout[pos - 1].type) {
          case FieldType::kLogical: t.PutLogical(pos, text == "T"); break;
          case FieldType::kDate: t.PutDate(pos, DateFromStored(text)); break;
          case FieldType::kMemo: t.PutMemo(pos, text); break;
          default: t.PutText(pos, text);
        }
      }
    }
  }
  Tables().Select("1");
  ASSERT_TRUE(Tables().Open(table_path_, OpenMode::kShared, Access::kReadWrite));
  TableKind = kind;
  CurrentTablePath = table_path_;
}

std::string FormTest::Stored(uint32_t recno, int position) {
  Table t;
  EXPECT_TRUE(t.Open(table_path_, OpenMode::kShared, Access::kReadOnly));
  t.GoTo(recno);
  if (t.format().field(position).desc.type == FieldType::kMemo) return t.FieldMemo(position);
  if (t.format().field(position).desc.type == FieldType::kLogical) {
    return t.FieldLogical(position) ? "T" : "F";
  }
  return std::string(t.FieldText(position));
}

Date FormTest::StoredDate(uint32_t recno, int position) {
  Table t;
  EXPECT_TRUE(t.Open(table_path_, OpenMode::kShared, Access::kReadOnly));
  t.GoTo(recno);
  return t.FieldDate(position);
}

uint32_t FormTest::StoredCount() {
  Table t;
  EXPECT_TRUE(t.Open(table_path_, OpenMode::kShared, Access::kReadOnly));
  return t.RecordCount();
}

std::string FormTest::Text(int id) {
  return win::GetWindowTextString(win::GetDlgItem(RecordView, id));
}

void FormTest::Type(int id, const std::string& text) {
  win::SetDlgItemText(RecordView, id, text.c_str());
}

std::vector<std::string> FormTest::Boxes() {
  std::vector<std::string> lines;
  std::ifstream in(log_path_);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("MessageBox", 0) == 0) lines.push_back(line);
  }
  return lines;
}

}  // namespace testing
}  // namespace rostelle
