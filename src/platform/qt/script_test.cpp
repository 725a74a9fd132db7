// The scripted mode: queued answers for MessageBox, the alert and the file dialogs, the log of
// what they were asked, and grab requests.
#include <fstream>

#include "platform/qt/test_support.h"

namespace win::testing {
namespace {

// Queues answers with Start, makes the calls that would normally wait for a user, and compares
// both their results and the lines they leave in the log. Each call takes the next answer, so the
// order of the calls in a test must match the order of its list. The log is appended to, not
// emptied, by a second Start in the same test, so line counts are checked before one.
class ScriptTest : public PlatformTest {
 protected:
  void Start(std::vector<std::string> answers) {
    log_ = (dir_ / "asked.log").string();
    ScriptStart(answers, log_.c_str());
  }
  std::vector<std::string> LogLines() {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::string log_;
};

TEST_F(ScriptTest, MessageBoxesTakeAnswersAndLogWhatTheyWereAsked) {
  // Three answers serve five boxes. The third, IDCANCEL, goes to a box with only an OK button and
  // is used up although the result is IDOK.
  Start({"IDCANCEL", "IDOK", "IDCANCEL"});
  EXPECT_TRUE(ScriptActive());
  EXPECT_EQ(MessageBox(nullptr, "Delete?\r\nReally", "Question", MB_OKCANCEL | MB_ICONQUESTION),
            IDCANCEL);
  EXPECT_EQ(MessageBox(nullptr, "Saved", "Info", MB_OK | MB_ICONINFORMATION), IDOK);
  EXPECT_EQ(MessageBox(nullptr, "Only OK", "Info", MB_OK), IDOK) << "MB_OK cannot answer Cancel";
  // With the queue empty, a box that has a Cancel button is cancelled and one with only OK returns
  // IDOK, so an exhausted script does not block the program.
  EXPECT_EQ(MessageBox(nullptr, "No answer left", "E", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBox(nullptr, "No answer left", "E", MB_OK), IDOK);
  auto lines = LogLines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0],
            "MessageBox | caption=Question | text=Delete?\\nReally | style=0x0201 | "
            "icon=question | buttons=okcancel | answer=IDCANCEL");
  EXPECT_NE(lines[1].find("icon=information"), std::string::npos);
  // Index 3 is the fourth box, the first to find the queue empty; the log tells that apart from a
  // scripted IDCANCEL.
  EXPECT_NE(lines[3].find("answer=none"), std::string::npos);
}

TEST_F(ScriptTest, AlertAnswersAreButtonNumbers) {
  // Buttons count from 1, so "2" is Retry. "9" exceeds the three buttons and "x" is no number;
  // both give 0, the same as a closed alert.
  Start({"2", "0", "9", "x"});
  std::vector<std::string> buttons = {"Quit", "Retry", "Default"};
  EXPECT_EQ(Alert("Error DBFNTX/1001  Open error: X.DBF\n(DOS Error 2)", buttons), 2);
  EXPECT_EQ(Alert("closed", buttons), 0);
  EXPECT_EQ(Alert("out of range", buttons), 0);
  EXPECT_EQ(Alert("not a number", buttons), 0);
  // An empty queue gives the first button, unlike an unusable answer, which gives 0.
  EXPECT_EQ(Alert("nothing left", buttons), 1);
  auto lines = LogLines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0],
            "Alert | text=Error DBFNTX/1001  Open error: X.DBF\\n(DOS Error 2) | "
            "buttons=Quit,Retry,Default | answer=2");
}

TEST_F(ScriptTest, FileDialogsResolveTheAnswer) {
  std::ofstream(dir_ / "old.dbf") << "x";
  // The answers go in turn to a save, three opens and a last save. "new" has no extension and
  // gains the default one, becoming new.dbf in the initial directory.
  Start({"new", "CANCEL", "missing.dbf", (dir_ / "old.dbf").string(), "old.dbf"});
  OPENFILENAME save;
  save.filter_name = "Address Books";
  save.filter_pattern = "*.dbf";
  save.file = "*.dbf";
  save.initial_dir = dir_.string();
  save.title = "New Address Book";
  save.default_ext = "dbf";
  save.flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  ASSERT_TRUE(GetSaveFileName(&save));
  EXPECT_EQ(save.file, (dir_ / "new.dbf").string()) << "relative to the initial directory";
  // The copy keeps the filter and the initial directory, so only the title, flags and file are set
  // again.
  OPENFILENAME open = save;
  open.title = "Open an Address Book";
  open.flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
  open.file = "*.dbf";
  EXPECT_FALSE(GetOpenFileName(&open)) << "cancelled";
  EXPECT_EQ(open.file, "*.dbf");
  EXPECT_FALSE(GetOpenFileName(&open)) << "a file that must exist but does not";
  ASSERT_TRUE(GetOpenFileName(&open));
  EXPECT_EQ(open.file, (dir_ / "old.dbf").string());
  // The last answer names the file made at the start, so the overwrite prompt applies and is
  // confirmed by the script; the log records this.
  ASSERT_TRUE(GetSaveFileName(&save));
  auto lines = LogLines();
  ASSERT_EQ(lines.size(), 5u);
  // Finding the text at position 0 makes this a prefix check, which leaves the part after
  // "answer=" open.
  EXPECT_EQ(lines[0].rfind("GetSaveFileName | title=New Address Book | filter=Address Books "
                           "(*.dbf) | dir=" + dir_.string() + " | file=*.dbf | ext=dbf | "
                           "flags=OVERWRITEPROMPT,HIDEREADONLY,NOCHANGEDIR | answer=",
                           0),
            0u)
      << lines[0];
  EXPECT_NE(lines[1].find("answer=CANCEL"), std::string::npos);
  EXPECT_NE(lines[2].find("refused=file does not exist"), std::string::npos);
  EXPECT_NE(lines[4].find("overwrite=confirmed"), std::string::npos);
}

TEST_F(ScriptTest, GrabLinesWriteAPictureOfTheActiveWindow) {
  const DialogTemplate t{"Shown", 0, 0, 80, 40, "Helv", 8, WS_POPUP | WS_CAPTION | WS_VISIBLE, {}};
  HWND d = CreateDialog(nullptr, &t, nullptr, [](HWND, UINT m, WPARAM, LPARAM) -> BOOL {
    return m == WM_INITDIALOG;
  });
  ASSERT_NE(d, nullptr);
  // Lets the dialog's pending events run, so that there is a visible window to grab.
  Pump();
  std::string png = (dir_ / "shot.png").string();
  // The box meets the grab first, which is carried out and logged before IDOK is taken; hence two
  // log lines, the grab's first.
  Start({"grab " + png, "IDOK"});
  EXPECT_EQ(MessageBox(d, "after the grab", "C", MB_OKCANCEL), IDOK);
  EXPECT_TRUE(std::filesystem::exists(png));
  auto lines = LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "grab | file=" + png + " | result=ok");
  std::string idle = (dir_ / "idle.png").string();
  // Here no box asks before the loop runs, so the picture can only come from the idle handling,
  // and IDOK must still be queued for the box that follows.
  Start({"grab " + idle, "IDOK"});
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  EXPECT_TRUE(std::filesystem::exists(idle)) << "a grab at the head runs when the loop idles";
  EXPECT_EQ(MessageBox(d, "next answer", "C", MB_OKCANCEL), IDOK);
  std::string direct = (dir_ / "direct.png").string();
  EXPECT_TRUE(GrabWindow(d, direct.c_str()));
  EXPECT_GT(std::filesystem::file_size(direct), 0u);
}

}  // namespace
}  // namespace win::testing
