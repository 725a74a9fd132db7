// Test fixture for the print dialogs: the real modal dialogs over a real table in slot "1" and a
// label style table of the test's own, with steps carried out inside the dialogs' own loops
// (messages posted to a hidden driver window) and helpers that click, type and read controls as
// the user would (tables are read back with print_core_test_support.h's helpers). Each test has
// its own directory, settings file and program directory.
#ifndef ROSTELLE_PRINT_PRINT_TEST_SUPPORT_H_
#define ROSTELLE_PRINT_PRINT_TEST_SUPPORT_H_

#include <functional>
#include <string>
#include <vector>

#include "platform/qt/test_support.h"
#include "print/print_core_test_support.h"
#include "platform/win.h"

namespace rostelle::testing {

// Click a button, Type into a box, read a control's Text (platform/qt/test_support.h).
using win::testing::Click;
using win::testing::Text;
using win::testing::Type;
bool Checked(win::HWND dialog, int id);
bool Enabled(win::HWND dialog, int id);
// The open dialog with that caption, or null.
win::HWND DialogNamed(const char* caption);

// The styles of the test's lbl_us.def, in order.
inline constexpr int kLabelsStyle = 1;    // "Address 30-up": 3 across, 10 down, 5 lines
inline constexpr int kEnvelopeStyle = 2;  // "Envelope #10": 1 x 1, 6 lines, bitmap, return
inline constexpr int kBrokenStyle = 3;    // "Too Many Lines": 13 lines
inline constexpr int kPostalStyle = 4;    // "Postal 2-up": 1 x 2, 2 lines, a postal barcode

class PrintTest : public win::testing::DriverTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // An Address Book (kind 0) or Generic (kind 1) table "friends.dbf" with one record per entry,
  // each given as field name / value pairs; opened in slot "1", first record current.
  void MakeTable(int kind,
                 const std::vector<std::vector<std::pair<std::string, std::string>>>& records);
  // Opens the Print Records dialog with DOPRINTABX and runs `steps` on it; returns once it is
  // closed. Steps that leave the dialog open fail the test and end the dialog.
  void Run(std::function<void(win::HWND)> steps);
  std::string Setting(const std::string& section, const std::string& key) const;
  void Store(const std::string& section, const std::string& key, const std::string& value);
  // The engine files (P$*.pro, R$*.ret) in the table's directory.
  std::vector<std::string> EngineFiles() const;
  // The message boxes shown since SetUp: "caption: text".
  std::vector<std::string> Boxes() const;

  std::string ini_;
  std::string program_dir_;
  std::string table_path_;
  std::string box_log_;
};

}  // namespace rostelle::testing

#endif  // ROSTELLE_PRINT_PRINT_TEST_SUPPORT_H_
