// rostelle-tool labels with a stand-in engine (a script that records its arguments and the two
// files it was handed, then writes the PDF): the command line, the files' contents, the exit
// status and message of each failure, and that no temporary file is left on any way out.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/profile.h"
#include "tables/table.h"
#include "tool/tool_engine.h"
#include "tool/tool_test_fixture.h"

namespace rostelle {
namespace {

using testing::ReadFile;
using testing::Result;
using testing::WriteFile;

// Records "$@" one per line, copies the definition and the data table it names, writes the PDF.
// With FAKE_ENGINE_MODE: "fail" ends with status 3, "hang" never ends, "interrupt" sends the
// tool SIGTERM and waits.
const char kFakeEngine[] = R"sh(#!/bin/sh
rec="$FAKE_ENGINE_RECORD"
for a in "$@"; do printf '%s\n' "$a"; done > "$rec/argv"
cp "$3" "$rec/definition"
data=$(sed -n 's/^data = "\(.*\)"$/\1/p' "$3")
cp "$data" "$rec/labels.pro"
ls -A "$(dirname "$3")" > "$rec/files"
stat -c %a "$(dirname "$3")" > "$rec/mode"
case "$FAKE_ENGINE_MODE" in
  fail) echo "engine: cannot draw" >&2; exit 3 ;;
  hang) exec sleep 60 ;;
  interrupt) kill -TERM $PPID; exec sleep 60 ;;
esac
printf '%%PDF-1.4 fake\n' > "$2"
)sh";

class ToolLabelsTest : public testing::ToolTest {
 protected:
  void SetUp() override {
    // tmp becomes the tool's TMPDIR and starts empty, so that whatever remains there after a run
    // was left by the tool. rec takes the engine's record and win the settings file.
    for (const char* d : {"tmp", "rec", "win"}) std::filesystem::create_directory(dir_.File(d));
    ::setenv("TMPDIR", dir_.File("tmp").c_str(), 1);
    ::setenv("FAKE_ENGINE_RECORD", dir_.File("rec").c_str(), 1);
    ::setenv("ROSTELLE_WINDIR", dir_.File("win").c_str(), 1);
    ::unsetenv("FAKE_ENGINE_MODE");
    // The script has to be given its execute bit after it is written, or the tool could not start
    // it.
    WriteFile(engine_, kFakeEngine);
    ::chmod(engine_.c_str(), 0700);
    MakeStyles();
    ASSERT_EQ(Run({"new", "addressbook", table_}).status, 0);
    for (const char* last : {"Ames", "Bell", "Cole"}) {
      // The two blanks in ADDRESS1 are deliberate: the label rows are expected to show "1 High St"
      // with one.
      Result r = Run({"append", table_, std::string("MAIL_NAME=Mr ") + last,
                      "COMPANY=", "ADDRESS1=1  High St", "TOWN=Leeds", "POSTCODE=LS1",
                      "LAST=" + std::string(last)});
      ASSERT_EQ(r.status, 0) << r.err;
    }
  }
  // setenv changes the whole test process, so the variables are removed here to keep them from
  // tests that run later.
  void TearDown() override {
    for (const char* name :
         {"TMPDIR", "FAKE_ENGINE_RECORD", "ROSTELLE_WINDIR", "FAKE_ENGINE_MODE"}) {
      ::unsetenv(name);
    }
  }

  // Style 1: 3 lines, the data placeholder; style 2: "Envelope" with a bitmap, 13 lines.
  void MakeStyles() {
    // The order of this list fixes the field numbers used below: 1 is LBLNAME, 2 DEF, 5 ACROSS, 6
    // DOWN and 7 LINES. Moving a field means changing the Put calls as well.
    ASSERT_TRUE(Table::Create(styles_, {{"LBLNAME", FieldType::kCharacter, 40, 0},
                                        {"DEF", FieldType::kMemo, 10, 0},
                                        {"USEBITMAP", FieldType::kLogical, 1, 0},
                                        {"RETURNADD", FieldType::kLogical, 1, 0},
                                        {"ACROSS", FieldType::kNumeric, 2, 0},
                                        {"DOWN", FieldType::kNumeric, 2, 0},
                                        {"LINES", FieldType::kNumeric, 2, 0}}));
    Table t;
    ASSERT_TRUE(t.Open(styles_, OpenMode::kExclusive, Access::kReadWrite));
    struct Row {
      const char* name;
      int lines;
    };
    // A style's number is its record number, so these rows become style 1 with 3 lines and style 2
    // with 13. The second exists to be refused, since a style prints at most 12.
    for (Row r : {Row{"Address 3 lines", 3}, Row{"Too many", 13}}) {
      Table::RecordEdit e(t, Table::RecordEdit::Kind::kNewRecord);
      ASSERT_TRUE(e.PutText(1, r.name));
      // The data line holds a path that does not exist here. The tool has to put its own table's
      // path there, and the engine script finds the label data by reading that line.
      ASSERT_TRUE(
          e.PutMemo(2, "ROSTELLE-REPORT 1\ndata = \"c:\\\\zud\\\\ABXLBL.PRO\"\nlines = 3\n"));
      ASSERT_TRUE(e.PutNumber(5, 3));
      ASSERT_TRUE(e.PutNumber(6, 10));
      ASSERT_TRUE(e.PutNumber(7, r.lines));
      ASSERT_TRUE(e.Commit());
    }
  }

  // Runs labels with the usual options and puts the extra ones last. The case of the absent engine
  // relies on this order: it gives --engine a second time and expects the later value to count.
  Result Labels(std::vector<std::string> extra) {
    std::vector<std::string> args = {"labels",   table_,  "--styles", styles_,
                                     "--engine", engine_, "--pdf",    pdf_};
    args.insert(args.end(), extra.begin(), extra.end());
    return Run(args);
  }
  // Splits at line feeds. A closing line feed adds no empty entry, so "a\nb\n" gives two lines.
  std::vector<std::string> Lines(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(path));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The label data table the engine was handed, each row's fields joined by "|".
  std::vector<std::string> LabelRows() {
    Table t;
    // An ASSERT cannot be used in a function that returns a value, hence EXPECT. The table read is
    // the engine's copy, because the tool removes its own before it ends.
    EXPECT_TRUE(t.Open(dir_.File("rec/labels.pro"), OpenMode::kShared, Access::kReadOnly));
    std::vector<std::string> rows;
    for (uint32_t n = 1; n <= t.RecordCount(); ++n) {
      t.GoTo(n);
      std::string row;
      for (int i = 1; i <= t.FieldCount(); ++i) {
        std::string_view f = t.FieldText(i);
        // Trailing blanks are padding and are cut. For a blank field find_last_not_of gives npos,
        // and npos + 1 wraps to 0, which leaves an empty string; three blank fields therefore read
        // "||".
        row += (i > 1 ? "|" : "") + std::string(f.substr(0, f.find_last_not_of(' ') + 1));
      }
      rows.push_back(row);
    }
    return rows;
  }
  bool TemporariesLeft() { return !std::filesystem::is_empty(dir_.File("tmp")); }

  // These paths build on dir_, a member of the base class and so constructed before them. SetUp
  // creates the first two files, while out.pdf is left for the engine to write.
  std::string styles_ = dir_.File("lbl_us.def");
  std::string engine_ = dir_.File("fake-engine");
  std::string pdf_ = dir_.File("out.pdf");
};

// The filter leaves Ames and Cole. Starting at label 2 puts one blank row first, and two copies of
// two records add four, so five rows are expected.
TEST_F(ToolLabelsTest, HandsTheEngineTheDefinitionAndTheLabelData) {
  Result r = Labels({"--style", "1", "--start-label", "2", "--copies", "2", "--bulk-mail",
                     "--filter", "LAST<>\"Bell\""});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(pdf_), "%PDF-1.4 fake\n");
  std::vector<std::string> argv = Lines(dir_.File("rec/argv"));
  // The script depends on these three positions: it writes the PDF to its second argument and
  // reads the definition from its third.
  ASSERT_EQ(argv.size(), 3u);
  EXPECT_EQ(argv[0], "--pdf");
  EXPECT_EQ(argv[1], pdf_);
  std::string definition = argv[2];
  std::string dir = definition.substr(0, definition.rfind('/'));
  // rfind with position 0 can match just at the start, so a result of 0 means that the directory's
  // path begins with this prefix.
  EXPECT_EQ(dir.rfind(dir_.File("tmp/rostelle-labels-"), 0), 0u) << dir;
  EXPECT_NE(definition.find("/R$"), std::string::npos);
  std::vector<std::string> files = Lines(dir_.File("rec/files"));
  ASSERT_EQ(files.size(), 2u);
  // The directory holds the definition and the data table. The order in which ls lists them is not
  // relied on; the name beginning with P is taken as the table.
  std::string data = dir + "/" + (files[0][0] == 'P' ? files[0] : files[1]);
  // The stored text comes back with the data path replaced and a closing 0x1A, the DOS end-of-file
  // character, which the memo did not have.
  EXPECT_EQ(ReadFile(dir_.File("rec/definition")),
            "ROSTELLE-REPORT 1\ndata = \"" + data + "\"\nlines = 3\n\x1A");
  // Mode 700 keeps other users out of the directory while it holds people's names and addresses.
  EXPECT_EQ(ReadFile(dir_.File("rec/mode")), "700\n");
  // The default layout (no settings): MAIL_NAME, TITLE, COMPANY; blank lines omitted.
  EXPECT_EQ(LabelRows(),
            (std::vector<std::string>{"||", "MR AMES||", "MR AMES||", "MR COLE||", "MR COLE||"}));
  EXPECT_FALSE(TemporariesLeft());
}

// D1 with its title T1 gives "Attn: Ames". D3 joins three fields, and the empty COUNTY leaves no
// second gap: "Leeds LS1". The style is named in a different mix of capitals to show that case
// does not matter.
TEST_F(ToolLabelsTest, UsesTheStoredLayoutAndTheOrder) {
  std::string settings = dir_.File("win/VELR.INI");
  WriteFile(settings,
            "[ZUD]\nCustom Print Def Set=1\nCustom Print Def T1=Attn:\nCustom Print Def D1=LAST\n"
            "Custom Print Def D2=ADDRESS1\nCustom Print Def D3=TOWN+COUNTY+POSTCODE\n");
  Result r = Labels({"--style", "address 3 LINES", "--order", "3"});  // order 3: by last name
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(LabelRows(), (std::vector<std::string>{"Attn: Ames|1 High St|Leeds LS1",
                                                   "Attn: Bell|1 High St|Leeds LS1",
                                                   "Attn: Cole|1 High St|Leeds LS1"}));
  // The settings written above have no D4, so finding none afterwards shows that the run did not
  // add that entry.
  EXPECT_EQ(ReadFile(settings).find("Custom Print Def D4"), std::string::npos);
  EXPECT_FALSE(TemporariesLeft());
}

TEST_F(ToolLabelsTest, FailuresGiveAMessageAndLeaveNoTemporaries) {
  struct Case {
    const char* name;
    const char* mode;
    std::vector<std::string> args;
    const char* message;
  };
  // An empty mode lets the script run to its end, so those cases must be refused by the tool
  // itself. The hanging engine sleeps 60 s against a limit of 1 s, and style 3 is one past the
  // last record.
  const Case cases[] = {
      {"engine fails", "fail", {"--style", "1"}, "the report engine failed with exit status 3"},
      {"engine hangs",
       "hang",
       {"--style", "1", "--engine-timeout", "1"},
       "the report engine did not finish within 1 s"},
      {"interrupted", "interrupt", {"--style", "1"}, "interrupted"},
      {"engine missing",
       "",
       {"--style", "1", "--engine", "/no/such/RAZEZUZU"},
       "the report engine not found: /no/such/RAZEZUZU"},
      {"no such style", "", {"--style", "3"}, "no style 3 in"},
      {"no style of that name", "", {"--style", "Nope"}, "no style named \"Nope\""},
      {"style of 13 lines", "", {"--style", "2"}, "has 13 lines; a style prints 1 to 12"},
      {"bad copies", "", {"--style", "1", "--copies", "two"}, "--copies needs a whole number"},
      {"no style given", "", {}, "--style N|NAME is required"},
  };
  for (const Case& c : cases) {
    ::setenv("FAKE_ENGINE_MODE", c.mode, 1);
    ::unlink(pdf_.c_str());
    Result r = Labels(c.args);
    // The status is 1 whatever the cause: the engine's own 3 appears in the message alone, and
    // SIGTERM must end in an ordinary exit, not in death by the signal.
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    EXPECT_FALSE(TemporariesLeft()) << c.name;
  }
}

TEST_F(ToolLabelsTest, FindsTheProgramDirectoryOfTheBuild) {
  // lexically_normal resolves "." and ".." in the text without looking at the disk. Paths compare
  // by their parts, so the function has to return an already normalised one.
  EXPECT_EQ(std::filesystem::path(tool::ToolProgramDirectory()),
            std::filesystem::path(ROSTELLE_PROGRAM_DIR).lexically_normal());
}

TEST_F(ToolLabelsTest, HouseholdsPrintOneLabelEachAndSayHowManyWereSaved) {
  ASSERT_EQ(Run({"append", table_, "MAIL_NAME=Mrs Dee", "LAST=Dee", "ADDRESS1=9 Mill Rd"}).status,
            0);
  Result r = Labels({"--style", "1", "--households", "--household-name", "full"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "4 records, 2 household labels, 2 labels saved\n");
  // The three at 1 High St, LS1 have other last names: each is named.
  EXPECT_EQ(LabelRows(), (std::vector<std::string>{"Ames, Bell and Cole||", "Mrs Dee||"}));

  r = Labels({"--style", "1", "--households", "--household-name", "everyone"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("--household-name is family, first or full"), std::string::npos) << r.err;
  EXPECT_FALSE(TemporariesLeft());
}

}  // namespace
}  // namespace rostelle
