// Printing end to end: the real program drives the real report engine over DDE, previewing and
// printing a selection of records to a PDF file (the printer "PDF" of WIN.INI), refusing a
// second print while the engine has the report, and telling the user when there is no engine.
#include <signal.h>

#include <array>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "tables/layouts.h"
#include "tables/table.h"

namespace rostelle::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPrintShown = "wait window caption=\"Print Records\" found=1 5000";
constexpr const char* kPrintGone = "wait window caption=\"Print Records\" found=0 60000";

std::string PdfText(const fs::path& pdf) {
  std::string command = "pdftotext -layout '" + pdf.string() + "' - 2>/dev/null";
  std::string text;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
      text.append(buffer.data(), n);
    ::pclose(pipe);
  }
  return text;
}

std::vector<std::string> EngineFiles(const fs::path& dir) {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("P$", 0) == 0 || name.rfind("R$", 0) == 0) files.push_back(name);
  }
  return files;
}

class Printing : public ProgramTest {
 protected:
  // An engine this run started and a failed test left behind (its preview would wait for a
  // user) is ended: it is known by the run's private runtime directory in its environment.
  void TearDown() override {
    std::string mark = "XDG_RUNTIME_DIR=" + (root_ / "run").string();
    for (const auto& entry : fs::directory_iterator("/proc")) {
      std::string pid = entry.path().filename().string();
      if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream in(entry.path() / "environ", std::ios::binary);
      std::string variable;
      while (std::getline(in, variable, '\0')) {
        if (variable == mark) {
          ::kill(std::stoi(pid), SIGKILL);
          break;
        }
      }
    }
    ProgramTest::TearDown();
  }
  void Start() {
    table_ = (home_ / "velradd.dbf").string();
    WriteSettings("[ZUD]\nLastDbfName=" + table_ + "\nLastDbfType=         0\n");
    // Sublist 1 holds Ann, Cy and Eve: the selection printed.
    MakeTable(table_, kAddressBook,
              {{{"MAIL_NAME", "Ann Archer"}, {"ADDRESS1", "1 High St"}, {"DATE", "20240101"}},
               {{"MAIL_NAME", "Bob Baker"}, {"ADDRESS1", "2 Low Rd"}, {"DATE", "20240101"}},
               {{"MAIL_NAME", "Cy Cole"}, {"ADDRESS1", "3 Mill Ln"}, {"DATE", "20240101"}},
               {{"MAIL_NAME", "Di Dean"}, {"ADDRESS1", "4 Dale Ct"}, {"DATE", "20240101"}},
               {{"MAIL_NAME", "Eve East"}, {"ADDRESS1", "5 Park Av"}, {"DATE", "20240101"}}});
    Table table;
    ASSERT_TRUE(table.Open(table_, OpenMode::kExclusive, Access::kReadWrite));
    for (uint32_t n = 1; n <= 5; ++n) {
      table.GoTo(n);
      ASSERT_TRUE(table.PutLogical(table.FieldPosition("LIST1"), n % 2 == 1));
    }
    table.Close();
    pdf_ = root_ / "labels.pdf";
    std::ofstream(windir_ / "WIN.INI") << "[windows]\ndevice=PDF,pdf," << pdf_.string() << "\n";
  }
  std::string table_;
  fs::path pdf_;
};

TEST_F(Printing, PreviewThenPrintASelectionToPdfRefusingASecondPrintMeanwhile) {
  Start();
  RunResult r = Run(
      {"choose view 4202", "wait window caption=\"Select Records\" found=1 5000",
       "click active 8212", "click active 1", "wait window caption=\"Select Records\" found=0 5000",
       "choose view 4007", kPrintShown, "items active 6005",
       // Preview: the lines that follow run while the engine shows it.
       "click active 8009", "wait printing busy=1 20000", "click caption=\"Print Records\" 8009",
       "syscommand class=VRWRunFrame close", "wait printing busy=0 20000",
       "window caption=\"Print Records\"",
       // Print: the engine starts again, hidden, prints to the PDF and ends; so does the dialog.
       "click caption=\"Print Records\" 8015", kPrintGone},
      {"IDOK"});
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> items = Lines(r.log, "items");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(Field(items[0], "selected"), "0") << items[0];
  std::vector<std::string> boxes = Lines(r.log, "MessageBox");
  ASSERT_EQ(boxes.size(), 1u) << "only the refusal";
  EXPECT_EQ(Field(boxes[0], "caption"), "Error: Running Report Engine");
  std::vector<std::string> windows = Lines(r.log, "window");
  ASSERT_FALSE(windows.empty());
  EXPECT_EQ(Field(windows.back(), "found"), "1") << "the dialog stays open after the preview";

  std::string text = PdfText(pdf_);
  size_t ann = text.find("Ann Archer"), cy = text.find("Cy Cole"), eve = text.find("Eve East");
  ASSERT_NE(ann, std::string::npos) << text;
  ASSERT_NE(cy, std::string::npos) << text;
  ASSERT_NE(eve, std::string::npos) << text;
  EXPECT_LT(ann, cy) << "label order";
  EXPECT_LT(cy, eve) << "label order";
  EXPECT_EQ(text.find("Bob Baker"), std::string::npos) << "not in the selection";
  EXPECT_EQ(text.find("Di Dean"), std::string::npos) << "not in the selection";
  EXPECT_NE(text.find("1 High St"), std::string::npos);
  EXPECT_TRUE(EngineFiles(home_).empty()) << "the dialog removed its files";
  EXPECT_EQ(Setting("ZUD", "LastRet"), "1");
  EXPECT_EQ(Setting("ZUD", "Custom Print Def D1"), "MAIL_NAME");
}

TEST_F(Printing, NoEngineToStartShows9073AndLeavesTheDialogUsable) {
  Start();
  // A copy of the program in a directory without the engine.
  fs::path prog = root_ / "prog";
  fs::create_directories(prog);
  fs::path built = fs::path(ROSTELLE_PROGRAM_PATH).parent_path();
  for (const char* file : {"rostelle", "lbl_us.def", "lbl_us.dbt", "DOZAR.HLP", "libknx3d.so"}) {
    std::error_code ec;
    fs::copy_file(built / file, prog / file, ec);
  }
  program_ = (prog / "rostelle").string();
  RunResult r = Run({"choose view 4007", kPrintShown, "click active 8009",
                     "window caption=\"Print Records\"", "click active 2", kPrintGone},
                    {"IDOK"});
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> boxes = Lines(r.log, "MessageBox");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(Field(boxes[0], "caption"), "Error: Print/Preview Engine");
  EXPECT_EQ(Field(boxes[0], "text"),
            "Error: Unable to print or preview, make sure the report engine is closed");
  std::vector<std::string> windows = Lines(r.log, "window");
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(Field(windows[0], "found"), "1");
  EXPECT_FALSE(fs::exists(pdf_));
  EXPECT_TRUE(EngineFiles(home_).empty());
}

// When this user's link folder is refused the program cannot reach the engine at all, and the
// message says why instead of only that the engine did not answer.
TEST_F(Printing, ARefusedLinkFolderIsNamedInTheMessage) {
  Start();
  fs::path run = root_ / "refused-run";
  fs::create_directories(run);
  std::ofstream(run / "rostelle-dde") << "not a folder";
  RunResult r = Run({"choose view 4007", kPrintShown, "click active 8009",
                     "window caption=\"Print Records\"", "click active 2", kPrintGone},
                    {"IDOK"}, {{"XDG_RUNTIME_DIR", run.string()}});
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> boxes = Lines(r.log, "MessageBox");
  ASSERT_EQ(boxes.size(), 1u);
  const std::string text = Field(boxes[0], "text");
  EXPECT_EQ(text.rfind("Error: Unable to print or preview", 0), 0u) << text;
  EXPECT_NE(text.find("The link to the report engine is off: " + (run / "rostelle-dde").string()),
            std::string::npos)
      << text;
  EXPECT_FALSE(fs::exists(pdf_));
}

// The copy `cmake --install` puts into a staging directory prints by itself: the program finds
// the label styles and the engine beside it, and so does the tool.
TEST_F(Printing, TheInstalledCopyPrintsAndSoDoesItsTool) {
  Start();
  fs::path dest = root_ / "dest";
  std::string install = std::string("DESTDIR='") + dest.string() + "' '" ROSTELLE_CMAKE_COMMAND
                        "' --install '" ROSTELLE_BUILD_DIR "' --prefix /usr >/dev/null";
  ASSERT_EQ(std::system(install.c_str()), 0) << install;
  fs::path bin = dest / "usr" / "bin";
  program_ = (bin / "rostelle").string();
  RunResult r = Run({"choose view 4007", kPrintShown, "click active 8015", kPrintGone});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(MessageBoxes(r).empty()) << MessageBoxes(r).front();
  std::string text = PdfText(pdf_);
  EXPECT_NE(text.find("Ann Archer"), std::string::npos) << text;
  EXPECT_NE(text.find("Eve East"), std::string::npos) << text;

  fs::path tool_pdf = root_ / "tool.pdf";
  std::string tool = "HOME='" + home_.string() + "' ROSTELLE_WINDIR='" + windir_.string() +
                     "' QT_QPA_PLATFORM=offscreen '" + (bin / "rostelle-tool").string() +
                     "' labels '" + table_ + "' --style 1 --pdf '" + tool_pdf.string() +
                     "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(tool.c_str()), 0) << tool;
  EXPECT_NE(PdfText(tool_pdf).find("Cy Cole"), std::string::npos);
}

// With no printer on the system (no print service to ask), the first Print asks for a PDF
// file, prints there, says so in the status bar and keeps the file as the printer: the next
// Print goes there without asking. Cancelling the file dialog prints nothing.
TEST_F(Printing, WithNoPrinterPrintGoesToAPdfFileNamedOnceAndSaysWhere) {
  Start();
  std::ofstream(windir_ / "WIN.INI") << "[windows]\n";
  const std::map<std::string, std::string> no_print_service = {
      {"CUPS_SERVER", (root_ / "no-cups.sock").string()}};
  const std::vector<std::string> print = {"choose view 4007", kPrintShown, "click active 8015",
                                          kPrintGone, "status"};
  RunResult cancelled = Run({"choose view 4007", kPrintShown, "click active 8015",
                             "window caption=\"Print Records\"", "click active 2", kPrintGone},
                            {"CANCEL"}, no_print_service);
  EXPECT_EQ(cancelled.status, 0);
  EXPECT_EQ(Lines(cancelled.log, "GetSaveFileName").size(), 1u);
  EXPECT_EQ(Field(Lines(cancelled.log, "window").at(0), "found"), "1") << "the dialog stays";
  EXPECT_FALSE(fs::exists(pdf_));
  auto win_ini = [&] {
    std::ifstream in(windir_ / "WIN.INI");
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  EXPECT_EQ(win_ini(), "[windows]\n") << "nothing is kept";

  RunResult first = Run(print, {pdf_.string()}, no_print_service);
  EXPECT_EQ(first.status, 0);
  EXPECT_TRUE(MessageBoxes(first).empty()) << MessageBoxes(first).front();
  std::vector<std::string> asked = Lines(first.log, "GetSaveFileName");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(Field(asked[0], "title"), "Print to PDF File");
  EXPECT_EQ(Field(asked[0], "ext"), "pdf");
  EXPECT_EQ(Field(asked[0], "dir"), home_.string()) << "the open table's directory";
  EXPECT_NE(PdfText(pdf_).find("Ann Archer"), std::string::npos);
  std::vector<std::string> status = Lines(first.log, "status");
  ASSERT_EQ(status.size(), 1u);
  EXPECT_EQ(Field(status[0], "text"), "Printed to " + pdf_.string());
  EXPECT_NE(win_ini().find("device=PDF,pdf," + pdf_.string()), std::string::npos) << win_ini();

  fs::remove(pdf_);
  RunResult again = Run(print, {}, no_print_service);
  EXPECT_EQ(again.status, 0);
  EXPECT_TRUE(Lines(again.log, "GetSaveFileName").empty()) << "the file is remembered";
  EXPECT_NE(PdfText(pdf_).find("Eve East"), std::string::npos);
  ASSERT_EQ(Lines(again.log, "status").size(), 1u);
  EXPECT_EQ(Field(Lines(again.log, "status")[0], "text"), "Printed to " + pdf_.string());

  // PDF chosen in Print Setup with no file yet: the file is asked for the same way.
  std::ofstream(windir_ / "WIN.INI") << "[windows]\ndevice=PDF,pdf,\n";
  fs::path named = root_ / "named.pdf";
  RunResult unnamed = Run(print, {named.string()}, no_print_service);
  EXPECT_EQ(unnamed.status, 0);
  EXPECT_EQ(Lines(unnamed.log, "GetSaveFileName").size(), 1u);
  EXPECT_NE(PdfText(named).find("Ann Archer"), std::string::npos);
}

}  // namespace
}  // namespace rostelle::e2e
