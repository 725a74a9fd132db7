// The engine's batch output checked from outside: PDFs read back with pdftotext (labels in sheet
// order, list pages, calibration offsets measured on the page), bitmaps, broken inputs, and
// real print jobs to a PDF printer and to a virtual IPP printer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QGuiApplication>
#include <QImage>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include "engine/engine_test_support.h"
#include "engine/report_definition.h"

namespace rostelle::engine {
namespace {

using namespace testing;

// Starts the engine as a child process on tables and definitions written to a temporary directory,
// then judges it by exit status, printed text and the PDF it leaves. Positions are read back in
// points from the page's top-left corner and compared with millimetres worked out from the
// definition. Printer and calibration settings are files in the same directory, which the engine
// finds through an environment variable. They must be written before the run they are meant for,
// and stay in force for later runs of the same test.
constexpr double kMm = kPointsPerMm;

// Googletest builds a fresh fixture for each test, so the tables, settings and PDFs of one test do
// not reach the next.
class EngineOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HavePdfToText()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // The engine inherits this variable when it is started; the final 1 replaces the directory
    // left by an earlier test.
    setenv("ROSTELLE_WINDIR", dir_.path().c_str(), 1);
    data_ = dir_.File("P$101010.pro");
  }

  // Label rows "R<n>L<k>" for n = 1..count, lines 1..3.
  void MakeRows(int count, int lines = 3) {
    std::vector<std::vector<std::string>> rows;
    for (int n = 1; n <= count; ++n) {
      std::vector<std::string> row;
      for (int k = 1; k <= lines; ++k) row.push_back("R" + std::to_string(n) + "L" + std::to_string(k));
      rows.push_back(row);
    }
    // A failed assertion leaves just this helper: the test is marked as failed, but its body goes
    // on.
    ASSERT_TRUE(MakeLabelTable(data_, lines, rows));
  }

  std::string Definition(const std::string& keys) {
    std::string path = dir_.File("R$101010.ret");
    WriteFile(path, "ROSTELLE-REPORT 1\ndata = \"" + data_ + "\"\n" + keys + "\x1A");
    return path;
  }

  RunResult Engine(std::vector<std::string> args) {
    args.insert(args.begin(), ROSTELLE_ENGINE_PATH);
    return RunProgram(args);
  }

  // A fatal assertion cannot be used in a function that returns a value, so after a failed run the
  // path still comes back and the caller goes on to read the file.
  std::string RenderPdf(const std::string& keys, const std::string& name = "out.pdf") {
    std::string out = dir_.File(name);
    RunResult r = Engine({"--pdf", out, Definition(keys)});
    EXPECT_EQ(r.status, 0) << r.output;
    return out;
  }

  // emplace keeps the first word of a given text and drops later ones, so counting repeats needs
  // the plain word list instead.
  static std::map<std::string, PdfWord> ByText(const std::vector<PdfWord>& words) {
    std::map<std::string, PdfWord> out;
    for (const PdfWord& w : words) out.emplace(w.text, w);
    return out;
  }

  TempDir dir_;
  std::string data_;
};

// Six labels a sheet, with 5 mm between columns and between rows (65 - 60, 35 - 30). The text of
// column 2, counted from 0, starts at 10 + 2 * 65 + 2 = 142 mm from the left edge.
const char kThreeByTwo[] =
    "name = \"Test 6-up\"\nlabel.size = 60mm 30mm\nlabel.origin = 10mm 20mm\n"
    "label.pitch = 65mm 35mm\nlabel.grid = 3 2\nvalign = top\ntext.box = 2mm 3mm 56mm 24mm\n";

TEST_F(EngineOutputTest, LabelsFillTheSheetInOrder) {
  MakeRows(8);
  for (const char* order : {"across", "down"}) {
    SCOPED_TRACE(order);
    std::string pdf = RenderPdf(std::string(kThreeByTwo) + "label.order = " + order + "\n");
    EXPECT_EQ(PdfPageCount(pdf), 2);
    auto words = ByText(PdfWords(pdf));
    for (int n = 1; n <= 8; ++n) {
      // Label 8 has slot 1 on the second sheet: across, that is column 1, row 0; down, it is
      // column 0, row 1, because a column holds two labels.
      int slot = (n - 1) % 6;
      int col = std::string(order) == "across" ? slot % 3 : slot / 2;
      int row = std::string(order) == "across" ? slot / 3 : slot % 2;
      std::string first = "R" + std::to_string(n) + "L1";
      // Checked before the lookup below, since operator[] on a missing word would quietly add one
      // with zero coordinates.
      ASSERT_TRUE(words.count(first)) << first;
      const PdfWord& w = words[first];
      EXPECT_EQ(w.page, n <= 6 ? 1 : 2) << first;
      EXPECT_NEAR(w.x_min, (10 + 65 * col + 2) * kMm, 1.0) << first;
      // The top of the first line's box lies at the text box's top (within the font's leading).
      EXPECT_NEAR(w.y_min, (20 + 35 * row + 3) * kMm, 2.5) << first;
      const PdfWord& third = words["R" + std::to_string(n) + "L3"];
      EXPECT_GT(third.y_min, w.y_min + 10) << "lines go down the label";
    }
  }
  // Reading order of the first page in the text layout: across fills row by row.
  std::string text = PdfLayoutText(RenderPdf(std::string(kThreeByTwo)));
  // This definition names no label.order, so the checks also pin down across as the default.
  size_t r1 = text.find("R1L1"), r2 = text.find("R2L1"), r3 = text.find("R3L1"),
         r4 = text.find("R4L1");
  ASSERT_NE(r4, std::string::npos);
  EXPECT_LT(r1, r2);
  EXPECT_LT(r2, r3);
  EXPECT_LT(r3, r4);
  EXPECT_EQ(text.substr(r1, r3 - r1).find('\n'), std::string::npos) << "R1..R3 share a line";
}

TEST_F(EngineOutputTest, BlankRowsLeaveEmptyLabelsAndTextIsConverted) {
  // The two empty records use up positions 1 and 2, so the third starts at 142 mm. Bytes 81 and E1
  // are u-umlaut and sharp s in code page 437; the literal is split before "e" because a hex
  // escape would take that letter as another digit.
  ASSERT_TRUE(MakeLabelTable(data_, 2, {{}, {}, {"M\x81nchen", "Stra\xE1" "e"}}));
  std::string pdf = RenderPdf(std::string(kThreeByTwo) +
                              "upper = yes\nreturn.1 = \"Sender\"\nreturn.box = 0 0 30mm 5mm\n");
  std::vector<PdfWord> all = PdfWords(pdf);
  auto words = ByText(all);
  ASSERT_TRUE(words.count("M\xC3\x9CNCHEN")) << PdfLayoutText(pdf);
  EXPECT_NEAR(words["M\xC3\x9CNCHEN"].x_min, (10 + 130 + 2) * kMm, 1.0) << "third position";
  EXPECT_TRUE(words.count("STRA\xC3\x9F" "E"));
  // The return address goes on the filled label only, not on the positions left free.
  int senders = 0;
  for (const PdfWord& w : all) senders += w.text == "Sender";
  EXPECT_EQ(senders, 1);
  EXPECT_NEAR(words["Sender"].x_min, (10 + 130) * kMm, 1.0);
}

TEST_F(EngineOutputTest, CentredMiddleLinesSitInTheMiddleOfTheBox) {
  ASSERT_TRUE(MakeLabelTable(data_, 3, {{"WIDE WIDE WIDE", "X"}}));
  std::string pdf = RenderPdf(
      "label.size = 60mm 30mm\nlabel.origin = 0mm 0mm\nalign = center\nvalign = middle\n"
      "text.box = 0mm 0mm 60mm 30mm\n");
  auto words = ByText(PdfWords(pdf));
  ASSERT_TRUE(words.count("X"));
  double centre_x = (words["X"].x_min + words["X"].x_max) / 2;
  EXPECT_NEAR(centre_x, 30 * kMm, 1.0);
  // Two filled lines of three: the pair is centred, so the gap between them straddles 15mm.
  double pair_mid = (words["WIDE"].y_min + words["X"].y_max) / 2;
  // Tolerances are in points, so 3.0 allows about 1 mm.
  EXPECT_NEAR(pair_mid, 15 * kMm, 3.0);
}

TEST_F(EngineOutputTest, ListPagesHaveTitleHeadingsAndPageNumbers) {
  // 70 rows of 20 points need 1400 points, more than the height of a letter or A4 page, so the
  // list has to break.
  MakeRows(70, 2);
  std::string pdf = RenderPdf(
      "kind = list\nlist.title = \"Phone List\"\nlist.row = 20pt\nlist.rule = yes\n"
      "list.column = \"Name\" 60mm 1\nlist.column = \"Phone\" 50mm 2\n");
  int pages = PdfPageCount(pdf);
  ASSERT_GE(pages, 2);
  std::string text = PdfLayoutText(pdf);
  std::vector<std::string> page_texts;
  size_t start = 0;
  // pdftotext ends a page with a form feed, the last one too, so the number of pieces cut here
  // must match the page count.
  for (size_t ff; (ff = text.find('\f', start)) != std::string::npos; start = ff + 1) {
    page_texts.push_back(text.substr(start, ff - start));
  }
  ASSERT_EQ(static_cast<int>(page_texts.size()), pages);
  for (int p = 0; p < pages; ++p) {
    SCOPED_TRACE(p);
    const std::string& t = page_texts[p];
    EXPECT_NE(t.find("Phone List"), std::string::npos);
    size_t heading = t.find("Name");
    ASSERT_NE(heading, std::string::npos);
    // The search starts after "Name", else the "Phone" of the title above would satisfy it.
    EXPECT_NE(t.find("Phone", heading + 4), std::string::npos);
    EXPECT_NE(t.find("Page " + std::to_string(p + 1) + " of " + std::to_string(pages)),
              std::string::npos);
  }
  // Rows in order, each row's two columns side by side, none lost between pages.
  size_t at = 0;
  for (int n = 1; n <= 70; ++n) {
    std::string row = "R" + std::to_string(n) + "L1";
    // Starting from just after the previous hit enforces the order: a row that is missing or comes
    // too early is not found.
    size_t found = text.find(row, at);
    ASSERT_NE(found, std::string::npos) << row;
    size_t line_end = text.find('\n', found);
    EXPECT_NE(text.substr(found, line_end - found).find("R" + std::to_string(n) + "L2"),
              std::string::npos);
    at = found + 1;
  }
}

TEST_F(EngineOutputTest, CalibrationMovesTheTextByTheStoredAmount) {
  MakeRows(3);
  // Rendered before the settings file exists, so these positions are the uncalibrated reference.
  auto plain = ByText(PdfWords(RenderPdf(kThreeByTwo, "plain.pdf")));
  struct Case {
    const char* ini;
    double dx_mm, dy_mm;
  } cases[] = {
      {"[PDF]\nOffset X=5\nOffset Y=-3.5\n", 5, -3.5},
      {"[pdf]\nOffset X=-2.25\n", -2.25, 0},
      {"[Office]\nOffset X=9\n", 0, 0},  // another printer's section is not used
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    WriteFile(dir_.File("RAZEZUZU.INI"), c.ini);
    auto moved = ByText(PdfWords(RenderPdf(kThreeByTwo, "moved.pdf")));
    for (const char* word : {"R1L1", "R3L2"}) {
      // Comparing two renderings cancels the font's leading, which lets the tolerance be 0.3
      // points here.
      EXPECT_NEAR(moved[word].x_min - plain[word].x_min, c.dx_mm * kMm, 0.3) << word;
      EXPECT_NEAR(moved[word].y_min - plain[word].y_min, c.dy_mm * kMm, 0.3) << word;
    }
  }
  // Scaling works from the page's corner, so a word's distance from the edge is what gets
  // multiplied: 142 mm becomes 156.2 mm across.
  WriteFile(dir_.File("RAZEZUZU.INI"), "[PDF]\nScale X=1.1\nScale Y=0.9\n");
  auto scaled = ByText(PdfWords(RenderPdf(kThreeByTwo, "scaled.pdf")));
  EXPECT_NEAR(scaled["R3L1"].x_min, plain["R3L1"].x_min * 1.1, 0.5);
  EXPECT_NEAR(scaled["R3L1"].y_min, plain["R3L1"].y_min * 0.9, 1.0);
}

TEST_F(EngineOutputTest, BitmapsAreDrawnOnceAndAnUnreadableOneIsLeftOut) {
  MakeRows(4);
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::red);
  ASSERT_TRUE(image.save(QString::fromStdString(dir_.File("logo.png"))));
  WriteFile(dir_.File("broken.bmp"), "BM this is not a picture");
  const std::string keys = std::string(kThreeByTwo) + "bitmap.box = 40mm 2mm 15mm 10mm\n";
  std::string good = RenderPdf(keys + "bitmap = \"" + dir_.File("logo.png") + "\"\n", "good.pdf");
  RunResult images = RunProgram({"pdfimages", "-list", good});
  if (images.status == 0) {
    // Header lines, then one line per image drawn: four labels, one stored picture object.
    int listed = 0;
    std::istringstream lines(images.output);
    std::string line;
    while (std::getline(lines, line)) listed += line.find(" image ") != std::string::npos;
    EXPECT_EQ(listed, 4) << images.output;
    EXPECT_LT(std::filesystem::file_size(good), 40000u);
  }
  // A FIFO in the picture's place must not hold the engine at the open.
  ASSERT_EQ(::mkfifo(dir_.File("pipe.bmp").c_str(), 0600), 0);
  for (std::string bad :
       {dir_.File("broken.bmp"), dir_.File("missing.bmp"), dir_.File("pipe.bmp")}) {
    SCOPED_TRACE(bad);
    std::string out = dir_.File("bad.pdf");
    RunResult r = Engine({"--pdf", out, Definition(keys + "bitmap = \"" + bad + "\"\n")});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("print without it"), std::string::npos) << r.output;
    EXPECT_NE(PdfLayoutText(out).find("R4L1"), std::string::npos);
  }
}

TEST_F(EngineOutputTest, BrokenInputsFailWithAMessage) {
  MakeRows(1);
  std::string fifo = dir_.File("fifo.pro");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string sheet = "label.size = 1in 1in\nlabel.origin = 0 0\n";
  std::string columns, many_columns;
  for (int i = 0; i < 200; ++i) columns += "list.column = \"A\" 1mm 1\n";
  for (int i = 0; i < 100000; ++i) many_columns += "list.column = \"A\" 1mm 1\n";
  struct Case {
    std::string definition_text;
    std::string message;
  } cases[] = {
      {"ROSTELLE-REPORT 1\ndata = \"" + data_ + "\"\npgae = a4\n", "line 3: unknown key"},
      {"just text\n", "not a report definition"},
      {"ROSTELLE-REPORT 1\ndata = \"" + dir_.File("none.pro") +
           "\"\nlabel.size = 1in 1in\nlabel.origin = 0 0\n",
       "Cannot open the label data table"},
      {"ROSTELLE-REPORT 1\ndata = \"" + data_ + "\"\nlabel.size = nanmm infmm\n", "line 3:"},
      {"ROSTELLE-REPORT 1\ndata = \"" + data_ + "\"\nlabel.size = 1e300mm 1in\n",
       "line 3: label.size"},
      {"ROSTELLE-REPORT 1\ndata = \"" + fifo + "\"\n" + sheet, "not a regular file"},
      {"ROSTELLE-REPORT 1\ndata = \"" + data_ + "\"\nkind = list\n" + columns,
       "line 104: list.column: a list has at most 100 columns"},
      {"ROSTELLE-REPORT 1\ndata = \"" + data_ + "\"\nkind = list\n" + many_columns,
       "cannot read the report definition: larger than"},
  };
  for (const Case& c : cases) {
    std::string def = dir_.File("bad.ret");
    WriteFile(def, c.definition_text);
    std::string out = dir_.File("never.pdf");
    // Bounded, so that an engine waiting on the FIFO fails here rather than hangs.
    RunResult r = RunProgram({"timeout", "30", ROSTELLE_ENGINE_PATH, "--pdf", out, def});
    EXPECT_EQ(r.status, 1) << c.definition_text;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  EXPECT_NE(Engine({"--pdf", dir_.File("never.pdf"), fifo}).output.find("not a regular file"),
            std::string::npos)
      << "a FIFO as the definition itself";
  EXPECT_EQ(Engine({"--pdf", dir_.File("x.pdf")}).status, 2);
  RunResult unwritable = Engine({"--pdf", "/nonexistent/dir/x.pdf", Definition(kThreeByTwo)});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.output.find("Cannot write"), std::string::npos) << unwritable.output;
}

TEST_F(EngineOutputTest, CalibrationSheetHasTheScaleAndIgnoresOffsets) {
  MakeRows(1);
  WriteFile(dir_.File("RAZEZUZU.INI"), "[PDF]\nOffset X=7\n");
  std::string pdf = dir_.File("cal.pdf");
  RunResult r = Engine({"--calibration-pdf", pdf, Definition(kThreeByTwo)});
  ASSERT_EQ(r.status, 0) << r.output;
  std::vector<PdfWord> words = PdfWords(pdf);
  std::string text = PdfLayoutText(pdf);
  EXPECT_NE(text.find("Calibration sheet for PDF (Test 6-up)"), std::string::npos) << text;
  EXPECT_NE(text.find("In Print Setup"), std::string::npos) << "where the offsets are entered";
  EXPECT_EQ(text.find("RAZEZUZU.INI"), std::string::npos) << "no file to edit by hand";
  // The "50" along the top edge sits just right of the 50 mm tick, with no offset applied.
  bool found = false;
  for (const PdfWord& w : words) {
    if (w.text == "50" && w.y_min < 12 * kMm) {
      found = true;
      EXPECT_NEAR(w.x_min, 50.5 * kMm, 0.6);
    }
  }
  EXPECT_TRUE(found);
  RunResult plain = Engine({"--calibration-pdf", dir_.File("cal2.pdf")});
  EXPECT_EQ(plain.status, 0) << plain.output;
}

TEST_F(EngineOutputTest, PrintsToThePdfPrinterOfWinIni) {
  MakeRows(2);
  std::string out = dir_.File("printed.pdf");
  // The third part of the device line is the port, which for this printer is the file to write;
  // --print is given no output path of its own.
  WriteFile(dir_.File("WIN.INI"), "[windows]\ndevice=PDF,pdf," + out + "\n");
  RunResult r = Engine({"--print", Definition(kThreeByTwo)});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(PdfLayoutText(out).find("R2L3"), std::string::npos);
}

TEST_F(EngineOutputTest, PrinterPaperServesADefinitionWithoutAPage) {
  MakeRows(1);
  std::string out = dir_.File("printed.pdf");
  WriteFile(dir_.File("WIN.INI"), "[windows]\ndevice=PDF,pdf," + out + "\n");
  WriteFile(dir_.File("RAZEZUZU.INI"), "[PDF]\nPaper=A4\n");
  // Sizes are in points: A4 is 595 x 842, and legal is 612 x 1008. The printer's A4 fills in for a
  // missing page and follows the orientation key, but a page named in the definition wins.
  struct Case {
    const char* keys;
    const char* page_size;
  } cases[] = {
      {"", "595 x 842 pts"},
      {"orientation = landscape\n", "842 x 595 pts"},
      {"page = legal\n", "612 x 1008 pts"},
  };
  for (const Case& c : cases) {
    RunResult r = Engine({"--print", Definition(std::string(kThreeByTwo) + c.keys)});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(RunProgram({"pdfinfo", out}).output.find(c.page_size), std::string::npos)
        << c.keys << RunProgram({"pdfinfo", out}).output;
  }
  std::string pdf = dir_.File("unprinted.pdf");
  RunResult r = Engine({"--pdf", pdf, Definition(kThreeByTwo)});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(RunProgram({"pdfinfo", pdf}).output.find("612 x 792 pts"), std::string::npos)
      << "a PDF file keeps the definition's page";
}

// A virtual IPP printer (ippeveprinter) started for the test and stopped after it. Without a
// DNS-SD daemon ippeveprinter refuses to start unless it can at least reach a message bus, so
// it gets a private bus of its own (dbus-daemon) where it waits for a DNS-SD daemon that never
// comes, and serves meanwhile.
class IppPrinter {
 public:
  explicit IppPrinter(const std::string& dir) : spool_(dir + "/spool") {
    // Binding to port 0 makes the system pick a free port, and getsockname tells which. The socket
    // is then closed because the printer has to bind that port itself.
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
      port_ = ntohs(addr.sin_port);
    }
    close(s);
    std::filesystem::create_directories(spool_);
    std::string bus = dir + "/bus";
    bus_pid_ = fork();
    if (bus_pid_ == 0) {
      std::string address = "--address=unix:path=" + bus;
      // --nofork keeps the bus in this very child, so bus_pid_ is the process the destructor has
      // to stop.
      execlp("dbus-daemon", "dbus-daemon", "--session", address.c_str(), "--nofork",
             "--nopidfile", static_cast<char*>(nullptr));
      // Reached when exec fails: without it the child would go on as a second copy of the test
      // program.
      _exit(127);
    }
    // The printer needs the bus socket at its start, so wait for the file, at most 200 * 20 ms = 4
    // s, and then go on in either case.
    for (int i = 0; i < 200 && !std::filesystem::exists(bus); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = fork();
    if (pid_ == 0) {
      setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + bus).c_str(), 1);
      std::string port = std::to_string(port_);
      // -d and -k make the printer keep its job files in spool_, where Jobs() looks for them; PDF
      // as the document format lets pdftotext read them.
      execlp("ippeveprinter", "ippeveprinter", "-p", port.c_str(), "-d", spool_.c_str(), "-k",
             "-f", "application/pdf", "-r", "off", "-n", "localhost", "EngineTest",
             static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~IppPrinter() {
    for (pid_t pid : {pid_, bus_pid_}) {
      // The check matters: kill with pid -1 would signal every process the user may signal.
      // waitpid then collects the child, so no zombie stays.
      if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
      }
    }
  }
  // Waits (at most 10 s) until the printer takes connections.
  bool WaitReady() {
    for (int i = 0; i < 200; ++i) {
      int s = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      addr.sin_port = htons(static_cast<uint16_t>(port_));
      addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      bool ok = connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
      close(s);
      if (ok) return true;
      // A printer that has ended, for instance because exec failed, stops the wait at once. It has
      // been collected here, so pid_ is reset to keep the destructor from signalling a number that
      // may by then belong to another process.
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::string uri() const {
    return "ipp://localhost:" + std::to_string(port_) + "/ipp/print";
  }
  // The job files the printer kept, waiting at most 10 s for the first.
  std::vector<std::string> Jobs() const {
    std::vector<std::string> out;
    for (int i = 0; i < 200 && out.empty(); ++i) {
      for (const auto& e : std::filesystem::recursive_directory_iterator(spool_)) {
        if (e.is_regular_file() && e.path().extension() == ".pdf") out.push_back(e.path());
      }
      if (out.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return out;
  }

 private:
  std::string spool_;
  int port_ = 0;
  pid_t pid_ = -1;
  pid_t bus_pid_ = -1;
};

TEST_F(EngineOutputTest, PrintsAJobToAnIppPrinter) {
  if (RunProgram({"sh", "-c", "command -v ippeveprinter && command -v dbus-daemon"}).status != 0) {
    GTEST_SKIP() << "ippeveprinter (cups-ipp-utils) or dbus-daemon is not installed";
  }
  MakeRows(7);
  IppPrinter printer(dir_.path());
  ASSERT_TRUE(printer.WaitReady());
  WriteFile(dir_.File("WIN.INI"), "[windows]\ndevice=EngineTest,ipp," + printer.uri() + "\n");
  WriteFile(dir_.File("RAZEZUZU.INI"), "[EngineTest]\nOffset Y=4\n");
  // With a barcode on each label: the job's PDF carries the bars added after Qt's writer.
  RunResult r = Engine({"--print", Definition(std::string(kThreeByTwo) +
                                              "barcode = code128\nbarcode.data = LINE1\n"
                                              "barcode.at = 2mm 22mm\nbarcode.height = 5mm\n")});
  ASSERT_EQ(r.status, 0) << r.output;
  std::vector<std::string> jobs = printer.Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(PdfPageCount(jobs[0]), 2);
  EXPECT_NE(ReadFile(jobs[0]).find("/Subtype /Type3"), std::string::npos);
  auto words = ByText(PdfWords(jobs[0]));
  ASSERT_TRUE(words.count("R7L1")) << PdfLayoutText(jobs[0]);
  EXPECT_NEAR(words["R1L1"].y_min, (20 + 3 + 4) * kMm, 2.5) << "the printer's calibration";
}

TEST_F(EngineOutputTest, AnUnreachablePrinterFails) {
  MakeRows(1);
  WriteFile(dir_.File("WIN.INI"), "[windows]\ndevice=Gone,ipp,ipp://127.0.0.1:9/ipp/print\n");
  RunResult r = Engine({"--print", Definition(kThreeByTwo)});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("Cannot reach the printer"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace rostelle::engine
