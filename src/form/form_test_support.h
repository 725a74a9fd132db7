// Test doubles of the shell routines the record form calls, the shell state they share, and a
// fixture that opens a fresh table in slot "1" of its own directory, in scripted mode.
#ifndef ROSTELLE_FORM_FORM_TEST_SUPPORT_H_
#define ROSTELLE_FORM_FORM_TEST_SUPPORT_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/qt/test_support.h"
#include "platform/win.h"
#include "tables/date.h"

namespace rostelle::testing {

// What the doubles were asked, since the fixture's SetUp.
struct ShellCalls {
  int beeps = 0;
  int status = 0;
  int table_view_closes = 0;
  std::vector<std::string> messages;  // XMESSAGE texts
  std::vector<int> subclassed;        // control ids, in order
  std::vector<std::string> sort_marks;  // "un" / "ck" with the kind
};
ShellCalls& Calls();

// Registers the doubles above as the services' stand-ins (shell_doubles.cpp), and the record
// views' dialog procedure the tests use: WM_INITDIALOG runs DOINITVIEW, nothing else.
void InstallShellDoubles();
win::BOOL TestViewProc(win::HWND dialog, win::UINT message, win::WPARAM wParam,
                       win::LPARAM lParam);

// Sets the shell's Hide Deleted Records flag (not the table layer's switch).
void SetShellHideDeleted(bool hide);

class FormTest : public win::testing::PlatformTest {
 public:
  using Record = std::map<int, std::string>;

 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates and opens in slot "1" a new table of `kind` in dir_ with `records`, each a map from
  // field position to its stored text ("T"/"F" for logicals, "YYYYMMDD" for dates).
  void OpenTable(int kind, const std::vector<Record>& records);
  // Field `position` of record `recno`, read from the file by a table of its own.
  std::string Stored(uint32_t recno, int position);
  Date StoredDate(uint32_t recno, int position);
  uint32_t StoredCount();

  std::string Text(int id);                  // a control's text
  void Type(int id, const std::string& text);  // replaces a control's text as the user would
  // The scripted boxes asked so far, one log line each.
  std::vector<std::string> Boxes();

  std::string table_path_;
  int tables_made_ = 0;
  std::string log_path_;
};

}  // namespace rostelle::testing

#endif  // ROSTELLE_FORM_FORM_TEST_SUPPORT_H_
