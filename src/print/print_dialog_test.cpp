// The Print Records dialog driven as the user would: the real modal dialog over a real table,
// clicked and typed into inside its own loop; what the settings file, the held options and the
// two engine files hold afterwards. No engine runs here: a print or preview ends with 9073.
#include "print/print_dialog.h"

#include <filesystem>
#include <fstream>

#include "base/profile.h"
#include "platform/qt/printer_setup.h"
#include "print/presort_summary.h"
#include "print/print_templates.h"
#include "print/print_test_support.h"
#include "resources/string_ids.h"
#include "resources/strings.h"
#include "shell/state/shell_state.h"
#include "tables/layouts.h"
#include "tables/table.h"
#include "tables/table_layer.h"
#include "tables/testing/temp_dir.h"

namespace rostelle::testing {
namespace {

using win::HWND;
namespace fs = std::filesystem;

using Rows = std::vector<std::vector<std::string>>;

const std::vector<std::vector<std::pair<std::string, std::string>>> kThreeFriends = {
    {{"MAIL_NAME", "Ann Archer"}, {"ADDRESS1", "1 High St"}, {"TOWN", "Leeds"}},
    {{"MAIL_NAME", "Bob Baker"}, {"COMPANY", "Acme Ltd"}, {"POSTCODE", "LS1 4AB"}},
    {{"MAIL_NAME", "Cy Cole"}, {"TOWN", "York"}, {"COUNTY", "Yorks"}}};

std::string Unavailable() {
  return res::String(res::kIdsErrorPrintEngine) + ": " + res::String(res::kIdsEngineUnavailable);
}

void SelectStyle(HWND dialog, int entry) {
  win::SendDlgItemMessage(dialog, prt::kStyleList, win::LB_SETCURSEL,
                          static_cast<win::WPARAM>(entry), 0);
  HWND list = win::GetDlgItem(dialog, prt::kStyleList);
  win::SendMessage(
      dialog, win::WM_COMMAND, prt::kStyleList,
      win::MAKELONG(win::LOWORD(reinterpret_cast<std::uintptr_t>(list)), win::LBN_SELCHANGE));
}

int Selected(HWND dialog) {
  return static_cast<int>(
      win::SendDlgItemMessage(dialog, prt::kStyleList, win::LB_GETCURSEL, 0, 0));
}

class PrintDialogTest : public PrintTest {
 protected:
  fs::path EngineFile(const char* prefix) const {
    for (const std::string& name : EngineFiles()) {
      if (name.rfind(prefix, 0) == 0) return dir_ / name;
    }
    return {};
  }
};

TEST_F(PrintDialogTest, FirstOpeningWithNoSettingsShowsTheDefaultsAndStoresTheDefaultLayout) {
  MakeTable(kAddressBook, kThreeFriends);
  std::vector<std::string> files_while_open;
  Run([&](HWND dialog) {
    EXPECT_TRUE(Checked(dialog, prt::kAllRecordsRadio));
    EXPECT_FALSE(Checked(dialog, prt::kCurrentRecordRadio));
    EXPECT_EQ(Selected(dialog), 0);
    EXPECT_FALSE(Checked(dialog, prt::kBulkMailBox));
    EXPECT_TRUE(Checked(dialog, prt::kOmitBlankBox));
    EXPECT_EQ(Text(dialog, prt::kCopiesBox), "1");
    EXPECT_EQ(Text(dialog, prt::kStartLabelBox), "1");
    EXPECT_EQ(Text(dialog, prt::kAcrossText), "3 Across");
    EXPECT_EQ(Text(dialog, prt::kDownText), "10 Down");
    EXPECT_EQ(Text(dialog, prt::kPerPageText), "30 to a Page");
    EXPECT_EQ(Text(dialog, prt::kLinesText), "5 Lines");
    EXPECT_FALSE(Enabled(dialog, prt::kBitmapButton));
    EXPECT_FALSE(Enabled(dialog, prt::kReturnButton));
    EXPECT_EQ(win::SendDlgItemMessage(dialog, prt::kStyleList, win::LB_GETCOUNT, 0, 0), 4);
    files_while_open = EngineFiles();
    Click(dialog, win::IDCANCEL);
  });
  ASSERT_EQ(files_while_open.size(), 2u);
  EXPECT_EQ(files_while_open[0].size(), std::string("P$hhmmss.pro").size()) << files_while_open[0];
  EXPECT_EQ(files_while_open[0].substr(8), ".pro");
  EXPECT_EQ(files_while_open[1].substr(0, 2), "R$");
  EXPECT_EQ(files_while_open[1].substr(8), ".ret");
  EXPECT_TRUE(EngineFiles().empty()) << "both files go when the dialog closes";
  EXPECT_EQ(Setting("ZUD", "Custom Print Def Set"), "1");
  const char* const fields[] = {"MAIL_NAME", "TITLE",    "COMPANY",
                                "ADDRESS1",  "ADDRESS2", "TOWN+COUNTY+POSTCODE"};
  for (int n = 1; n <= 6; ++n) {
    EXPECT_EQ(Setting("ZUD", "Custom Print Def D" + std::to_string(n)), fields[n - 1]) << n;
  }
  EXPECT_EQ(Setting("ZUD", "Custom Print Def T1"), "<missing>");
  EXPECT_EQ(Setting("GEN", "Custom Print Def Set"), "<missing>");
}

TEST_F(PrintDialogTest, GenericTableStoresItsOwnDefaultLayoutAndKeepsAStoredOne) {
  MakeTable(kGeneric, {{{"LINE1", "Ann"}}});
  Store("ZUD", "Custom Print Def Set", "1");
  Store("ZUD", "Custom Print Def D1", "FIRST");
  Run([](HWND dialog) { Click(dialog, win::IDCANCEL); });
  EXPECT_EQ(Setting("GEN", "Custom Print Def Set"), "1");
  for (int n = 1; n <= 6; ++n) {
    EXPECT_EQ(Setting("GEN", "Custom Print Def D" + std::to_string(n)), "LINE" + std::to_string(n));
  }
  EXPECT_EQ(Setting("ZUD", "Custom Print Def D1"), "FIRST") << "the other kind's layout stays";
}

TEST_F(PrintDialogTest, StyleSelectionShowsItsGeometryAndEnablesItsButtons) {
  MakeTable(kAddressBook, kThreeFriends);
  Run([](HWND dialog) {
    SelectStyle(dialog, 1);
    EXPECT_EQ(Text(dialog, prt::kAcrossText), "1 Across");
    EXPECT_EQ(Text(dialog, prt::kPerPageText), "1 to a Page");
    EXPECT_EQ(Text(dialog, prt::kLinesText), "6 Lines");
    EXPECT_TRUE(Enabled(dialog, prt::kBitmapButton));
    EXPECT_TRUE(Enabled(dialog, prt::kReturnButton));
    SelectStyle(dialog, 0);
    EXPECT_FALSE(Enabled(dialog, prt::kBitmapButton));
    Click(dialog, win::IDCANCEL);
  });
}

// A "LastRet" outside the list selects nothing; Print and Preview then do nothing at all.
TEST_F(PrintDialogTest, LastRetOutsideTheListSelectsNothingAndPrintDoesNothing) {
  MakeTable(kAddressBook, kThreeFriends);
  for (const char* last : {"0", "5", "x", "-1"}) {
    Store("ZUD", "LastRet", last);
    Run([&](HWND dialog) {
      EXPECT_EQ(Selected(dialog), -1) << last;
      EXPECT_EQ(Text(dialog, prt::kAcrossText), "") << last;
      EXPECT_FALSE(Enabled(dialog, prt::kBitmapButton)) << last;
      Click(dialog, prt::kPreviewButton);
      Click(dialog, prt::kPrintButton);
      EXPECT_NE(DialogNamed("Print Records"), nullptr) << last << ": Print did not end it";
      EXPECT_EQ(fs::file_size(EngineFile("P$")), 0u) << last;
      Click(dialog, win::IDCANCEL);
    });
    EXPECT_EQ(Setting("ZUD", "LastRet"), last) << "nothing was stored";
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(PrintDialogTest, AnEmptyStyleTableSelectsNothing) {
  MakeTable(kAddressBook, kThreeFriends);
  fs::remove(program_dir_ + "lbl_us.def");
  fs::remove(program_dir_ + "lbl_us.dbt");
  FieldList fields = {
      {"LBLNAME", FieldType::kCharacter, 40, 0}, {"DEF", FieldType::kMemo, 10, 0},
      {"USEBITMAP", FieldType::kLogical, 1, 0},  {"RETURNADD", FieldType::kLogical, 1, 0},
      {"ACROSS", FieldType::kNumeric, 2, 0},     {"DOWN", FieldType::kNumeric, 2, 0},
      {"LINES", FieldType::kNumeric, 2, 0}};
  ASSERT_TRUE(Table::Create(program_dir_ + "lbl_us.def", fields));
  Run([](HWND dialog) {
    EXPECT_EQ(Selected(dialog), -1);
    Click(dialog, prt::kPrintButton);
    EXPECT_NE(DialogNamed("Print Records"), nullptr);
    Click(dialog, win::IDCANCEL);
  });
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(PrintDialogTest, AStyleOfThirteenLinesIsShownButRefused) {
  MakeTable(kAddressBook, kThreeFriends);
  Store("ZUD", "LastRet", "3");
  Run([&](HWND dialog) {
    EXPECT_EQ(Selected(dialog), 2);
    EXPECT_EQ(Text(dialog, prt::kLinesText), "13 Lines");
    Click(dialog, prt::kPreviewButton);
    EXPECT_EQ(fs::file_size(EngineFile("P$")), 0u);
    EXPECT_EQ(fs::file_size(EngineFile("R$")), 0u);
    Click(dialog, win::IDCANCEL);
  });
  EXPECT_EQ(Boxes(), (std::vector<std::string>{res::String(res::kIdsErrorPrintStyle) + ": " +
                                               res::String(res::kIdsStyleLinesOutOfRange)}));
}

// Copies and starting label as typed: what the label data table gets, and what the next opening
// shows.
TEST_F(PrintDialogTest, CopiesAndStartingLabelOfBadValues) {
  MakeTable(kAddressBook, {{{"MAIL_NAME", "Ann Archer"}}});
  struct Case {
    const char* typed;
    int rows_per_record;  // copies; for the starting label: blank rows + 1
    const char* shown_next;
  };
  const Case cases[] = {{"3", 3, "3"},   {"0", 1, "1"},  {"-2", 1, "-2"},
                        {"abc", 1, "1"}, {"2x", 2, "2"}, {"", 1, "1"}};
  Store("ZUD", "Custom Print Def Set", "1");
  Store("ZUD", "Custom Print Def D1", "MAIL_NAME");
  for (int box : {prt::kCopiesBox, prt::kStartLabelBox}) {
    for (const Case& c : cases) {
      PrintHeld = PrintHeldState{};
      Rows rows;
      std::string next;
      Run([&](HWND dialog) {
        Type(dialog, box, c.typed);
        Click(dialog, prt::kPreviewButton);
        rows = TableRows(EngineFile("P$").string());
        Click(dialog, win::IDCANCEL);
      });
      Run([&](HWND dialog) {
        next = Text(dialog, box);
        Click(dialog, win::IDCANCEL);
      });
      Rows expected;
      std::vector<std::string> ann = {"Ann Archer", "", "", "", ""};
      std::vector<std::string> blank(5, "");
      for (int i = 1; i < c.rows_per_record; ++i)
        expected.push_back(box == prt::kCopiesBox ? ann : blank);
      expected.push_back(ann);
      EXPECT_EQ(rows, expected) << "box " << box << ", typed \"" << c.typed << "\"";
      EXPECT_EQ(next, c.shown_next) << "box " << box << ", typed \"" << c.typed << "\"";
    }
  }
  for (const std::string& box : Boxes()) EXPECT_EQ(box, Unavailable());
}

TEST_F(PrintDialogTest, PreviewWritesBothFilesInLabelOrderAndStoresTheChoices) {
  MakeTable(kAddressBook, kThreeFriends);
  Store("ZUD", "Return Print Def T1", "Rostelle Ltd");
  Store("ZUD", "LastBitmap", "/pictures/logo.bmp");
  Rows rows;
  std::string definition, data_path;
  Run([&](HWND dialog) {
    SelectStyle(dialog, 1);
    Click(dialog, prt::kBulkMailBox);
    Click(dialog, prt::kPreviewButton);
    EXPECT_NE(DialogNamed("Print Records"), nullptr) << "Preview leaves the dialog open";
    data_path = EngineFile("P$").string();
    rows = TableRows(data_path);
    definition = ReadFile(EngineFile("R$").string());
    Click(dialog, win::IDCANCEL);
  });
  EXPECT_EQ(rows, (Rows{{"ANN ARCHER", "1 HIGH ST", "LEEDS", "", "", ""},
                        {"BOB BAKER", "ACME LTD", "LS1 4AB", "", "", ""},
                        {"CY COLE", "YORK YORKS", "", "", "", ""}}));
  EXPECT_EQ(definition, "ROSTELLE-REPORT 1\ndata = \"" + data_path +
                            "\"\nbitmap = \"/pictures/logo.bmp\"\n"
                            "return.1 = \"Rostelle Ltd\"\nreturn.9 = \"\"\n\x1A");
  EXPECT_EQ(Setting("ZUD", "LastRet"), "2");
  EXPECT_EQ(Setting("ZUD", "LastPrintAll"), "1");
  EXPECT_EQ(Boxes(), std::vector<std::string>{Unavailable()});
  EXPECT_TRUE(PrintHeld.upper_case) << "Bulk Mail is held for the next opening";
}

TEST_F(PrintDialogTest, CurrentRecordPrintsOnlyItAndIsRemembered) {
  MakeTable(kAddressBook, kThreeFriends);
  Tables().slot(1).GoTo(2);
  Rows rows;
  Run([&](HWND dialog) {
    Click(dialog, prt::kCurrentRecordRadio);
    EXPECT_TRUE(Checked(dialog, prt::kCurrentRecordRadio));
    EXPECT_FALSE(Checked(dialog, prt::kAllRecordsRadio));
    Click(dialog, prt::kOmitBlankBox);
    Click(dialog, prt::kPrintButton);
    rows = TableRows(EngineFile("P$").string());
  });
  EXPECT_EQ(DialogNamed("Print Records"), nullptr) << "Print ends the dialog";
  EXPECT_EQ(rows, (Rows{{"Bob Baker", "", "Acme Ltd", "", ""}}));
  EXPECT_EQ(Setting("ZUD", "LastPrintAll"), "0");
  EXPECT_EQ(Tables().slot(1).RecordNumber(), 2u);
  bool current = false, omit = true;
  Run([&](HWND dialog) {
    current = Checked(dialog, prt::kCurrentRecordRadio);
    omit = Checked(dialog, prt::kOmitBlankBox);
    Click(dialog, win::IDCANCEL);
  });
  EXPECT_TRUE(current);
  EXPECT_FALSE(omit);
  EXPECT_TRUE(EngineFiles().empty());
}

TEST_F(PrintDialogTest, BusyRefusalBringsTheEngineForwardAndPrintsNothing) {
  MakeTable(kAddressBook, kThreeFriends);
  win::WNDCLASS wc;
  wc.lpfnWndProc = win::DefWindowProc;
  wc.lpszClassName = "VRWRunFrame";
  win::RegisterClass(&wc);
  HWND engine = win::CreateWindow("VRWRunFrame", "Engine", win::WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                  nullptr, nullptr, nullptr, nullptr);
  ASSERT_FALSE(win::IsWindowVisible(engine));
  PrintBusy = true;
  Run([&](HWND dialog) {
    Click(dialog, prt::kPreviewButton);
    Click(dialog, prt::kPrintButton);
    EXPECT_NE(DialogNamed("Print Records"), nullptr) << "the dialog stays open";
    EXPECT_EQ(fs::file_size(EngineFile("P$")), 0u);
    win::SendMessage(dialog, win::WM_SYSCOMMAND, win::SC_CLOSE, 0);
  });
  EXPECT_TRUE(win::IsWindowVisible(engine));
  std::string refusal =
      res::String(res::kIdsErrorRunningEngine) + ": " + res::String(res::kIdsAlreadyPrinting);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{refusal, refusal}));
  EXPECT_TRUE(PrintBusy) << "the Close command leaves the flag";
  EXPECT_EQ(Setting("ZUD", "LastRet"), "<missing>");
  Run([](HWND dialog) { Click(dialog, win::IDCANCEL); });
  EXPECT_FALSE(PrintBusy) << "Cancel clears it";
  win::DestroyWindow(engine);
  win::UnregisterClass("VRWRunFrame", nullptr);
}

TEST_F(PrintDialogTest, BitmapChoiceIsStoredAndCancelResetsIt) {
  MakeTable(kAddressBook, kThreeFriends);
  win::ScriptStop();
  win::ScriptStart({(dir_ / "logo.bmp").string(), "CANCEL"}, box_log_.c_str());
  std::vector<std::string> stored;
  Run([&](HWND dialog) {
    SelectStyle(dialog, 1);
    Click(dialog, prt::kBitmapButton);
    stored.push_back(Setting("ZUD", "LastBitmap"));
    Click(dialog, prt::kBitmapButton);
    stored.push_back(Setting("ZUD", "LastBitmap"));
    Click(dialog, win::IDCANCEL);
  });
  EXPECT_EQ(stored,
            (std::vector<std::string>{(dir_ / "logo.bmp").string(), program_dir_ + "velr.bmp"}));
  std::ifstream log(box_log_);
  std::string first;
  std::getline(log, first);
  EXPECT_NE(first.find("title=BitMaps"), std::string::npos) << first;
  EXPECT_NE(first.find("dir=" + dir_.string() + " | "), std::string::npos) << first;
  EXPECT_NE(first.find("flags=HIDEREADONLY,NOCHANGEDIR"), std::string::npos) << first;
}

}  // namespace
}  // namespace rostelle::testing

namespace rostelle::testing {
namespace {

TEST(PrinterDriverTest, SplitsTheDeviceSetting) {
  struct Case {
    const char* setting;
    const char* device;
    const char* driver;
    const char* port;
  };
  const Case cases[] = {
      {"Office Laser,rostelle,CUPS", "Office Laser", "rostelle", "CUPS"},
      {"  PDF , pdf ,/tmp/a, b.pdf", "PDF", "pdf", "/tmp/a, b.pdf"},
      {"Lonely", "Lonely", "", ""},
      {"Name,drv", "Name", "drv", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    std::string device, driver, port;
    DOGETDRV(c.setting, &device, &driver, &port);
    EXPECT_EQ(device, c.device) << c.setting;
    EXPECT_EQ(driver, c.driver) << c.setting;
    EXPECT_EQ(port, c.port) << c.setting;
  }
}

TEST_F(PrintDialogTest, PrintSetupShowsTheWinIniPrinterAndKeepsTheChoice) {
  MakeTable(kAddressBook, kThreeFriends);
  std::string win_ini = (dir_ / "WIN.INI").string();
  std::string device = "Office Laser,rostelle,CUPS";
  ASSERT_TRUE(WriteProfileText(win_ini, "windows", "device", &device));
  std::string shown;
  win::backend::SetPrinterSetupAnswer(
      [&](const win::backend::PrinterSetupChoice& s, win::backend::PrinterSetupChoice* chosen) {
        shown = s.printer + "|" + s.port;
        chosen->printer = "PDF";
        chosen->port = "/tmp/labels.pdf";
        return true;
      });
  Run([](HWND dialog) {
    Click(dialog, prt::kSetupButton);
    Click(dialog, win::IDCANCEL);
  });
  win::backend::SetPrinterSetupAnswer(nullptr);
  EXPECT_EQ(shown, "Office Laser|CUPS");
  EXPECT_EQ(GetProfileText(win_ini, "windows", "device", ""), "PDF,pdf,/tmp/labels.pdf");
}

TEST_F(PrintDialogTest, PostalBarcodesComeFromPostalDetailsAndTheLabelsWithoutAreCounted) {
  MakeTable(kAddressBook, {{{"MAIL_NAME", "Ann Archer"}, {"POSTCODE", "SN3 4RD"}},
                           {{"MAIL_NAME", "Bob Baker"}, {"POSTCODE", "12345-6789"},
                            {"COUNTRY", "USA"}},
                           {{"MAIL_NAME", "Cy Cole"}, {"POSTCODE", "nowhere"}}});
  Store("ZUD", "LastRet", std::to_string(kPostalStyle));
  Rows rows;
  bool enabled_elsewhere = true;
  Run([&](HWND dialog) {
    SelectStyle(dialog, kLabelsStyle - 1);
    enabled_elsewhere = Enabled(dialog, prt::kPostalBarcodeBox);
    SelectStyle(dialog, kPostalStyle - 1);
    EXPECT_TRUE(Enabled(dialog, prt::kPostalBarcodeBox));
    Later([] {
      HWND postal = DialogNamed("Postal Barcode Setup");
      ASSERT_NE(postal, nullptr);
      Type(postal, prt::kCountryBox, "United Kingdom");
      Type(postal, prt::kImbBarcodeIdBox, "00");
      Type(postal, prt::kImbServiceBox, "270");
      Type(postal, prt::kImbMailerBox, "123456");
      Type(postal, prt::kImbSerialBox, "41");
      Click(postal, prt::kOkButton);
    });
    Click(dialog, prt::kPostalButton);
    Click(dialog, prt::kPostalBarcodeBox);
    EXPECT_TRUE(Checked(dialog, prt::kPostalBarcodeBox));
    Click(dialog, prt::kPrintButton);
    rows = TableRows(EngineFile("P$").string());
  });
  EXPECT_FALSE(enabled_elsewhere) << "a style without a barcode has no Postal Barcode choice";
  EXPECT_EQ(rows, (Rows{{"Ann Archer", "", "SN34RD", "rm4scc"},
                        {"Bob Baker", "", "00270123456000000042-123456789", "imb"},
                        {"Cy Cole", "", "", ""}}));
  EXPECT_EQ(Setting("ZUD", "Postal Country"), "United Kingdom");
  EXPECT_EQ(Setting("ZUD", "IMb Serial"), "43") << "the two printed pieces used 41 and 42";
  std::vector<std::string> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], res::String(res::kIdsPostalBarcode) + ": " +
                          res::String(res::kIdsLabelsWithoutBarcode) + "1");
  EXPECT_TRUE(PrintHeld.postal_barcode) << "the choice is held for the next opening";
}

// Without the Intelligent Mail ids a US address gets no barcode, and the closing message says
// the ids are what it lacks.
TEST_F(PrintDialogTest, LabelsWithoutBarcodeForWantOfTheIdsSaySo) {
  MakeTable(kAddressBook, {{{"MAIL_NAME", "Bob Baker"}, {"POSTCODE", "12345-6789"},
                            {"COUNTRY", "USA"}}});
  Store("ZUD", "LastRet", std::to_string(kPostalStyle));
  Run([&](HWND dialog) {
    SelectStyle(dialog, kPostalStyle - 1);
    Click(dialog, prt::kPostalBarcodeBox);
    Click(dialog, prt::kPrintButton);
  });
  std::vector<std::string> boxes = Boxes();
  ASSERT_FALSE(boxes.empty());
  // The record of a box writes its line breaks as \n.
  EXPECT_EQ(boxes.back(), res::String(res::kIdsPostalBarcode) + ": " +
                              res::String(res::kIdsLabelsWithoutBarcode) + R"(1\n\n)" +
                              res::String(res::kIdsImbIdsMissing));
}

// Ids that cannot make an Intelligent Mail barcode are refused where they are typed, with the
// dialog left open and nothing stored; a serial that is not a number would start again at 0.
TEST_F(PrintDialogTest, PostalDetailsRefusesIdsThatCannotMakeABarcode) {
  MakeTable(kAddressBook, kThreeFriends);
  struct Case {
    const char *id, *service, *mailer, *serial;
    bool refused;
  } cases[] = {
      {"00", "270", "123456", "41", false},        {"05", "270", "123456", "41", true},
      {"00", "27", "123456", "41", true},          {"00", "270", "1234567", "41", true},
      {"00", "270", "123456", "4l", true},         {"00", "270", "123456789", "1234567", true},
      {"00", "270", "123456789", "999999", false}, {"", "", "", "", false},
  };
  for (const Case& c : cases) {
    std::string stored_before = Setting("ZUD", "IMb Serial");
    size_t boxes_before = Boxes().size();
    Run([&](HWND dialog) {
      Later([&] {
        HWND postal = DialogNamed("Postal Barcode Setup");
        ASSERT_NE(postal, nullptr);
        Type(postal, prt::kImbBarcodeIdBox, c.id);
        Type(postal, prt::kImbServiceBox, c.service);
        Type(postal, prt::kImbMailerBox, c.mailer);
        Type(postal, prt::kImbSerialBox, c.serial);
        Click(postal, prt::kOkButton);
        if (c.refused) Click(postal, win::IDCANCEL);  // still open
      });
      Click(dialog, prt::kPostalButton);
      Click(dialog, win::IDCANCEL);
    });
    EXPECT_EQ(Boxes().size(), boxes_before + (c.refused ? 1 : 0)) << c.mailer << " " << c.serial;
    EXPECT_EQ(Setting("ZUD", "IMb Serial"), c.refused ? stored_before : std::string(c.serial))
        << c.mailer << " " << c.serial;
  }
}

TEST_F(PrintDialogTest, SortForThePostPrintsGroupByGroupWithAMarkOnEachFirstLabel) {
  MakeTable(kAddressBook, {{{"MAIL_NAME", "Ann"}, {"POSTCODE", "45678"}, {"COUNTRY", "USA"}},
                           {{"MAIL_NAME", "Bob"}, {"POSTCODE", "12399"}, {"COUNTRY", "USA"}},
                           {{"MAIL_NAME", "Cy"}, {"POSTCODE", "12345"}, {"COUNTRY", "USA"}},
                           {{"MAIL_NAME", "Di"}, {"POSTCODE", "12345"}, {"COUNTRY", "USA"}},
                           {{"MAIL_NAME", "Ed"}, {"POSTCODE", "12346"}, {"COUNTRY", "USA"}}});
  Store("ZUD", "Presort 5-Digit Minimum", "2");
  Store("ZUD", "Presort 3-Digit Minimum", "2");
  Store("ZUD", "LastRet", std::to_string(kLabelsStyle));
  Rows rows;
  bool before_bulk_mail = true;
  Run([&](HWND dialog) {
    before_bulk_mail = Enabled(dialog, prt::kSortForPostBox);
    Click(dialog, prt::kBulkMailBox);
    EXPECT_TRUE(Enabled(dialog, prt::kSortForPostBox));
    Click(dialog, prt::kSortForPostBox);
    Click(dialog, prt::kPreviewButton);
    rows = TableRows(EngineFile("P$").string());
    Click(dialog, win::IDCANCEL);
  });
  EXPECT_FALSE(before_bulk_mail) << "sorting for the post is part of Bulk Mail";
  // 12345 has two pieces; 12399 and 12346 make the 3-digit group 123; 45678 is left alone.
  auto first = [](const std::vector<std::string>& row) { return row.front(); };
  std::vector<std::string> names, marks;
  for (const auto& row : rows) {
    names.push_back(first(row));
    marks.push_back(row.back());
  }
  EXPECT_EQ(names, (std::vector<std::string>{"CY", "DI", "ED", "BOB", "ANN"}));
  EXPECT_EQ(marks, (std::vector<std::string>{"5-DIGIT 12345 (2)", "", "3-DIGIT 123 (2)", "",
                                             "MIXED (1)"}));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{Unavailable(), Unavailable()}))
      << "the labels and then the summary go to the engine";
}

// The calibration sheet printed from Print Setup marks the label corners of the style selected
// in the dialog: the driver is given that style's definition while its setup runs.
TEST_F(PrintDialogTest, PrintSetupGetsTheSelectedStyleForTheCalibrationSheet) {
  MakeTable(kAddressBook, kThreeFriends);
  std::string style_during, definition_text;
  win::backend::SetPrinterSetupAnswer(
      [&](const win::backend::PrinterSetupChoice&, win::backend::PrinterSetupChoice*) {
        style_during = win::backend::CalibrationStyle();
        std::ifstream in(style_during, std::ios::binary);
        definition_text.assign(std::istreambuf_iterator<char>(in), {});
        return false;
      });
  Run([](HWND dialog) {
    SelectStyle(dialog, 1);
    Click(dialog, prt::kSetupButton);
    Click(dialog, win::IDCANCEL);
  });
  win::backend::SetPrinterSetupAnswer(nullptr);
  EXPECT_EQ(fs::path(style_during).filename().string().rfind("R$", 0), 0u) << style_during;
  LabelStyle second;
  ASSERT_TRUE(ReadLabelStyle(program_dir_ + "lbl_us.def", 2, &second));
  ASSERT_FALSE(second.definition.empty());
  EXPECT_EQ(definition_text.rfind(second.definition.substr(0, 20), 0), 0u) << definition_text;
  EXPECT_EQ(win::backend::CalibrationStyle(), "") << "only while the setup runs";
}

// A presorted Print to a PDF file: the summary's job runs with the PDF printer writing the file
// beside the labels' one, and the printer setting is as it was afterwards.
TEST_F(PrintDialogTest, TheSummaryOfAPrintToAPdfFileGoesBesideIt) {
  std::string win_ini = (dir_ / "WIN.INI").string();
  std::string device = "PDF,pdf,/mail/labels.pdf";
  ASSERT_TRUE(WriteProfileText(win_ini, "windows", "device", &device));
  std::string during;
  XPDFBESIDE(PresortSummaryPath("/mail/labels.pdf"),
             [&] { during = GetProfileText(win_ini, "windows", "device", ""); });
  EXPECT_EQ(during, "PDF,pdf,/mail/labels.summary.pdf");
  EXPECT_EQ(GetProfileText(win_ini, "windows", "device", ""), device);
  EXPECT_EQ(PresortSummaryPath("/mail/OUT"), "/mail/OUT.summary.pdf");
}

}  // namespace
}  // namespace rostelle::testing
