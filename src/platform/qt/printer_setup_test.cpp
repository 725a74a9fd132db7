// The printer pseudo-driver's setup: what it shows for WIN.INI's device, and where an answer's
// choice is kept for the report engine (WIN.INI and RAZEZUZU.INI in the Windows directory).
#include "platform/qt/printer_setup.h"

#include <cups/cups.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <fstream>
#include <iterator>

#include "base/profile.h"
#include "platform/qt/test_support.h"

namespace win::backend {
namespace {

// Runs the printer setup without showing a dialog and checks what ends up in the two settings
// files of the test directory. Setup installs an answer, calls the driver's DeviceMode entry and
// returns the values the dialog would have started with, while the test's own callback decides
// between OK and Cancel. Put seeds the files beforehand and Ini reads them afterwards. The
// installed answer is global state, so TearDown clears it before another test can meet it.
class PrinterSetupTest : public testing::PlatformTest {
 protected:
  void TearDown() override {
    SetPrinterSetupAnswer(nullptr);
    PlatformTest::TearDown();
  }
  std::string Ini(const char* file, const std::string& section, const char* key) const {
    // The default marks an absent key, which an empty result could not tell apart from a key
    // stored with no text.
    return rostelle::GetProfileText((dir_ / file).string(), section, key, "<missing>");
  }
  void Put(const char* file, const std::string& section, const char* key, std::string value) {
    // A failed assertion leaves only Put; the test that called it goes on.
    ASSERT_TRUE(rostelle::WriteProfileText((dir_ / file).string(), section, key, &value));
  }
  // Runs the setup through the driver's entry, as the Print Records dialog does, answering with
  // `answer`; returns what the dialog would have shown.
  PrinterSetupChoice Setup(const char* device, const char* port,
                           std::function<bool(PrinterSetupChoice*)> answer) {
    PrinterSetupChoice shown;
    // The answer refers to locals of this call, so a further run of the setup has to come through
    // Setup, which installs a new one.
    SetPrinterSetupAnswer([&](const PrinterSetupChoice& s, PrinterSetupChoice* chosen) {
      shown = s;
      return answer(chosen);
    });
    HINSTANCE driver = LoadLibrary("rostelle.drv");
    auto entry = reinterpret_cast<void (*)(HWND, HINSTANCE, const char*, const char*)>(
        GetProcAddress(driver, "DeviceMode"));
    EXPECT_NE(entry, nullptr);
    // A missing entry is reported by the expectation above and then skipped, so the test fails
    // without calling a null pointer.
    if (entry) entry(nullptr, driver, device, port);
    FreeLibrary(driver);
    return shown;
  }
};

TEST_F(PrinterSetupTest, ShowsTheStoredCalibrationOfTheDevice) {
  Put("RAZEZUZU.INI", "Office Laser", "Offset X", "1.5");
  Put("RAZEZUZU.INI", "Office Laser", "Offset Y", "-0.8");
  Put("RAZEZUZU.INI", "Office Laser", "Scale Y", "not a number");
  Put("RAZEZUZU.INI", "Office Laser", "Paper", "A4");
  PrinterSetupChoice shown =
      Setup("Office Laser", "CUPS", [](PrinterSetupChoice*) { return false; });
  EXPECT_EQ(shown.printer, "Office Laser");
  EXPECT_EQ(shown.paper, "A4");
  EXPECT_DOUBLE_EQ(shown.offset_x, 1.5);
  EXPECT_DOUBLE_EQ(shown.offset_y, -0.8);
  EXPECT_DOUBLE_EQ(shown.scale_x, 1) << "missing";
  EXPECT_DOUBLE_EQ(shown.scale_y, 1) << "unreadable";
  EXPECT_EQ(Ini("WIN.INI", "windows", "device"), "<missing>") << "Cancel stores nothing";
}

TEST_F(PrinterSetupTest, ReadsTheCalibrationAsTheEngineDoes) {
  // The whole text has to be a decimal number: "1.5mm" gives the default offset 0, not 1.5, and
  // "0x2" gives the default scale 1, not 2. A leading plus is accepted.
  Put("RAZEZUZU.INI", "Office Laser", "Offset X", "1.5mm");
  Put("RAZEZUZU.INI", "Office Laser", "Offset Y", "+2");
  Put("RAZEZUZU.INI", "Office Laser", "Scale X", "0x2");
  PrinterSetupChoice shown =
      Setup("Office Laser", "CUPS", [](PrinterSetupChoice*) { return false; });
  EXPECT_DOUBLE_EQ(shown.offset_x, 0) << "trailing text makes the value unreadable";
  EXPECT_DOUBLE_EQ(shown.offset_y, 2);
  EXPECT_DOUBLE_EQ(shown.scale_x, 1) << "only decimal numbers";
}

TEST_F(PrinterSetupTest, OkKeepsTheChoiceForTheEngine) {
  struct Case {
    PrinterSetupChoice chosen;
    const char* device;
  };
  const Case cases[] = {
      {{"PDF", "/tmp/out.pdf", "Letter", 2.25, -1, 1.002, 0.998}, "PDF,pdf,/tmp/out.pdf"},
      {{"Office Laser", "CUPS", "A4", 0, 0.5, 1, 1}, "Office Laser,rostelle,CUPS"},
  };
  for (const Case& c : cases) {
    // Device and port are empty here, so what is stored can only come from the answer.
    Setup("", "", [&](PrinterSetupChoice* chosen) {
      *chosen = c.chosen;
      return true;
    });
    const std::string& p = c.chosen.printer;
    EXPECT_EQ(Ini("WIN.INI", "windows", "device"), c.device) << p;
    EXPECT_EQ(Ini("RAZEZUZU.INI", p, "Paper"), c.chosen.paper) << p;
    // The comparison covers every field and is exact for the doubles, so a scale such as 1.002
    // must survive being written as text and read again.
    EXPECT_EQ(CurrentPrinterSetup(p, c.chosen.port), c.chosen) << p << ": read back as stored";
  }
}

TEST_F(PrinterSetupTest, CancelAfterTheCalibrationSheetLeavesTheSettingsAsTheyWere) {
  // With a device already present, the setup has no reason to fill in the system's default
  // printer, which would change WIN.INI even on Cancel.
  Put("WIN.INI", "windows", "device", "Office Laser,rostelle,CUPS");
  Put("RAZEZUZU.INI", "Office Laser", "Offset X", "1.5");
  auto read = [&](const char* file) {
    std::ifstream in(dir_ / file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string win_ini = read("WIN.INI"), calibration_ini = read("RAZEZUZU.INI");
  std::string error;
  // Starts as true so that the check below also fails if the answer is never asked.
  bool printed = true;
  Setup("", "", [&](PrinterSetupChoice* chosen) {
    *chosen = {"Back Office", "CUPS", "A4", 3, -2, 1.01, 0.99};
    printed = PrintCalibrationSheet(*chosen, &error);  // no engine beside the test program
    return false;
  });
  EXPECT_FALSE(printed);
  EXPECT_FALSE(error.empty()) << "a failed sheet says why";
  EXPECT_EQ(read("WIN.INI"), win_ini);
  EXPECT_EQ(read("RAZEZUZU.INI"), calibration_ini);
}

TEST(PrinterListTest, ADiscoveredDestinationIsReachedByItsAddress) {
  const std::string discovered = std::to_string(CUPS_PRINTER_DISCOVERED | 0x4);
  struct Case {
    const char* type;
    const char* uri;
    PrinterEntry entry;
  } cases[] = {
      {discovered.c_str(), "ipp://lobby.local:631/ipp/print",
       {PrinterKind::kNetwork, "Lobby", "ipp://lobby.local:631/ipp/print"}},
      {discovered.c_str(), "usb://Maker/Model", {PrinterKind::kQueue, "Lobby", kCupsPort}},
      {"4", "ipp://lobby.local:631/ipp/print", {PrinterKind::kQueue, "Lobby", kCupsPort}},
      {"", "", {PrinterKind::kQueue, "Lobby", kCupsPort}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrinterOfDestination("Lobby", c.type, c.uri), c.entry) << c.type << " " << c.uri;
  }
}

// What the dialog lists and shows for the printer it was opened with: a printer set to an
// address stays that printer (a listed network printer, or the typed address), never PDF.
TEST(PrinterListTest, TheDialogShowsThePrinterItWasOpenedWith) {
  const std::vector<PrinterEntry> system = {
      {PrinterKind::kQueue, "Office", kCupsPort},
      {PrinterKind::kNetwork, "Lobby", "ipp://lobby.local:631/ipp/print"}};
  struct Case {
    std::string printer, port;
    std::size_t count;
    int selected;
    std::string name;
  } cases[] = {
      {"Office", "CUPS", 4, 0, "Office"},
      {"Lobby", "ipp://lobby.local:631/ipp/print", 4, 1, "Lobby"},
      {"IPP other", "ipp://other.local/ipp/print", 4, 3, kAddressEntry},
      {"PDF", "/tmp/out.pdf", 4, 2, "PDF"},
      {"", "", 4, 2, "PDF"},
      {"Gone Laser", "CUPS", 5, 2, "Gone Laser"},
  };
  for (const Case& c : cases) {
    PrinterSetupChoice current;
    current.printer = c.printer;
    current.port = c.port;
    int selected = -1;
    std::vector<PrinterEntry> entries = DialogPrinters(system, current, &selected);
    EXPECT_EQ(entries.size(), c.count) << c.printer;
    ASSERT_EQ(selected, c.selected) << c.printer;
    EXPECT_EQ(entries[selected].name, c.name);
    PrinterSetupChoice chosen;
    ChooseEntry(entries[selected], c.port, c.port, &chosen);
    if (!c.printer.empty()) {
      EXPECT_EQ(chosen.port, c.port) << "OK keeps it: " << c.printer;
    }
  }
  PrinterSetupChoice typed;
  ChooseEntry({PrinterKind::kAddress, kAddressEntry, ""}, "",
              "ipp://alice:pw@[fd00::2]:8631/ipp/print", &typed);
  EXPECT_EQ(typed.printer, "IPP fd00::2") << "no credentials, no brackets in a section name";
  EXPECT_EQ(typed.port, "ipp://alice@[fd00::2]:8631/ipp/print") << "a password is never kept";
}

TEST_F(PrinterSetupTest, AnAddressIsKeptAsANetworkPrinterAndShownAgain) {
  Setup("", "", [&](PrinterSetupChoice* chosen) {
    *chosen = {"IPP lobby.local", "ipp://lobby.local/ipp/print", "A4", 1, 0, 1, 1};
    return true;
  });
  EXPECT_EQ(Ini("WIN.INI", "windows", "device"),
            "IPP lobby.local,ipp,ipp://lobby.local/ipp/print");
  PrinterSetupChoice shown = Setup("", "", [](PrinterSetupChoice*) { return false; });
  EXPECT_EQ(shown.printer, "IPP lobby.local");
  EXPECT_EQ(shown.port, "ipp://lobby.local/ipp/print");
  EXPECT_EQ(shown.paper, "A4");
}

// With no print service to ask, only PDF with a file and a printer address can take a job.
TEST_F(PrinterSetupTest, ReadyOnlyWhereAJobHasSomewhereToGo) {
  setenv("CUPS_SERVER", (dir_ / "no-cups.sock").c_str(), 1);
  HINSTANCE driver = LoadLibrary("rostelle.drv");
  auto ready = reinterpret_cast<BOOL (*)(const char*, const char*)>(
      GetProcAddress(driver, "PrinterReady"));
  ASSERT_NE(ready, nullptr);
  struct Case {
    const char* device;
    const char* port;
    BOOL ready;
  } cases[] = {{"PDF", "", FALSE},          {"pdf", "/tmp/out.pdf", TRUE},
               {"Lobby", "ipp://lobby.local/ipp/print", TRUE},
               {"", "", FALSE},             {"Office Laser", "CUPS", FALSE}};
  for (const Case& c : cases) EXPECT_EQ(ready(c.device, c.port), c.ready) << c.device;
  FreeLibrary(driver);
  unsetenv("CUPS_SERVER");
}

// The dialog itself, typed into as the user would: what is not an address, and an address with
// a password, are refused with a message and the dialog stays; the address typed without the
// password is kept.
TEST_F(PrinterSetupTest, TheDialogRefusesAnAddressWithAPasswordUntilItIsTypedWithout) {
  setenv("CUPS_SERVER", (dir_ / "no-cups.sock").c_str(), 1);
  const char* const typed[] = {"lobby.local", "ipp://bob:secret@lobby.local/ipp/print",
                               "ipp://bob@lobby.local/ipp/print"};
  std::size_t next = 0;
  std::vector<std::string> boxes;
  QTimer user;
  QObject::connect(&user, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      boxes.push_back(box->text().toStdString());
      box->accept();
      return;
    }
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (!dialog || next == std::size(typed) || boxes.size() < next) return;
    auto* printer = dialog->findChild<QComboBox*>("printer");
    auto* address = dialog->findChild<QLineEdit*>("address");
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(printer && address && buttons);
    printer->setCurrentIndex(printer->findText(kAddressEntry));
    address->setText(typed[next++]);
    // Clicked from the loop, so that this timer goes on answering the box OK may bring.
    QMetaObject::invokeMethod(buttons->button(QDialogButtonBox::Ok), "click",
                              Qt::QueuedConnection);
  });
  user.start(20);
  bool kept = RunPrinterSetup(nullptr, "", "");
  user.stop();
  unsetenv("CUPS_SERVER");
  EXPECT_TRUE(kept);
  EXPECT_EQ(next, std::size(typed));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("printer's address"), std::string::npos) << boxes[0];
  EXPECT_NE(boxes[1].find("without the password"), std::string::npos) << boxes[1];
  EXPECT_EQ(Ini("WIN.INI", "windows", "device"),
            "IPP lobby.local,ipp,ipp://bob@lobby.local/ipp/print");
}

}  // namespace
}  // namespace win::backend
