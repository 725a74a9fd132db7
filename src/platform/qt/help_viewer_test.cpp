// WinHelp and the help viewer: each command on the shipped help file, closing, navigation and
// Back, the keyword search on a small file of our own, escaping, and the reports for missing and
// malformed files (through the scripted message boxes).
#include "platform/qt/help_viewer.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTextBrowser>
#include <fstream>
#include <sstream>

#include "platform/qt/test_support.h"

namespace win::testing {
namespace {

using backend::ActiveHelpViewer;
using backend::HelpViewer;

// Keywords chosen so that case and prefix rules matter.
constexpr const char* kSmallHelp =
    "@dozar-help 1\n"
    "@title Small <Help> & Co\n"
    "@contents start\n"
    "@topic start\n"
    "@title Start <b>here</b>\n"
    "@keywords Find; Fields; filter\n"
    "Go to [[second|the second topic]] or <script>alert(1)</script>.\n"
    "@topic second\n"
    "@title Second topic\n"
    "@context 77\n"
    "@keywords Find Next; find; Print\n"
    "Back to [[start]].\n";

// The viewer is found through ActiveHelpViewer(), which outlives a single test, so TearDown has to
// close it. log_ stays empty until StartScript() runs, so LogLines() has nothing to read before
// that.
class HelpViewerTest : public PlatformTest {
 protected:
  void TearDown() override {
    // Runs before the base class tears down. Tests that end with no viewer open come through here
    // too, so HELP_QUIT must also work when there is nothing to close.
    WinHelp(nullptr, "", HELP_QUIT, 0);
    PlatformTest::TearDown();
  }
  // Binary mode keeps the "\n" bytes as given. The stream is a temporary that closes at the end of
  // its statement, so the file is complete before its path is returned.
  std::string Write(const std::string& name, const std::string& text) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  std::string SmallHelp() { return Write("SMALL.HLP", kSmallHelp); }
  void StartScript() {
    log_ = (dir_ / "script.log").string();
    ScriptStart({}, log_.c_str());
  }
  // Rereads the log on each call, so the result holds what has been written by then. rfind() at
  // position 0 matches only at the start of a line, so the kind appearing later in a line does not
  // count.
  std::vector<std::string> LogLines(const std::string& kind) {
    std::ifstream in(log_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind(kind + " |", 0) == 0) lines.push_back(line);
    }
    return lines;
  }
  static std::string Shown() {
    HelpViewer* v = ActiveHelpViewer();
    return v ? v->browser()->toPlainText().toStdString() : "";
  }
  // An empty `part` is found in any text, which is how table rows with title "" skip the title
  // check.
  static bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }
  std::string log_;
};

TEST_F(HelpViewerTest, EachCommandShowsItsTopicOfTheShippedFile) {
  struct Case {
    UINT command;
    DWORD data;
    const char* topic;
    const char* title;
  } cases[] = {
      {HELP_CONTENTS, 0, "contents", "Rostelle Help Contents"},
      {HELP_HELPONHELP, 0, "using-help", "How to Use Help"},
      {HELP_CONTEXT, 4107, "find", ""},
      {HELP_CONTEXT, 4007, "print", ""},
      {HELP_CONTEXT, 4202, "select-records", ""},
  };
  // There is no HELP_QUIT between rows, so later commands run against the viewer the first row
  // opened.
  for (const Case& c : cases) {
    ASSERT_TRUE(WinHelp(nullptr, ROSTELLE_HELP_FILE, c.command, c.data)) << c.topic;
    Pump();
    HelpViewer* v = ActiveHelpViewer();
    ASSERT_NE(v, nullptr) << c.topic;
    EXPECT_TRUE(v->isVisible()) << c.topic;
    EXPECT_EQ(v->current_topic(), c.topic);
    EXPECT_TRUE(Contains(Shown(), c.title)) << c.topic;
    EXPECT_EQ(v->windowTitle().toStdString(), "Rostelle Help") << c.topic;
  }
}

TEST_F(HelpViewerTest, OneViewerIsReusedAndQuitClosesIt) {
  std::string path = SmallHelp();
  ASSERT_TRUE(WinHelp(nullptr, path.c_str(), HELP_CONTENTS, 0));
  HelpViewer* first = ActiveHelpViewer();
  // 77 is the @context number of topic "second" in kSmallHelp, so the topic must change while the
  // window stays the same.
  ASSERT_TRUE(WinHelp(nullptr, path.c_str(), HELP_CONTEXT, 77));
  EXPECT_EQ(ActiveHelpViewer(), first) << "a second call brings the same window forward";
  EXPECT_EQ(first->current_topic(), "second");
  EXPECT_TRUE(WinHelp(nullptr, path.c_str(), HELP_QUIT, 0));
  Pump();
  EXPECT_EQ(ActiveHelpViewer(), nullptr);
  // A null ActiveHelpViewer() does not prove that the widget is gone, so the top-level widgets are
  // searched by object name as well.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    EXPECT_NE(w->objectName(), "HelpViewer") << "the viewer's window is gone";
  }
  EXPECT_TRUE(WinHelp(nullptr, path.c_str(), HELP_QUIT, 0)) << "quitting twice is harmless";
  ASSERT_TRUE(WinHelp(nullptr, path.c_str(), HELP_CONTENTS, 0));
  EXPECT_EQ(ActiveHelpViewer()->current_topic(), "start") << "help opens again after quitting";
}

TEST_F(HelpViewerTest, LinksNavigateInsideTheViewerAndBackReturns) {
  ASSERT_TRUE(WinHelp(nullptr, SmallHelp().c_str(), HELP_CONTENTS, 0));
  HelpViewer* v = ActiveHelpViewer();
  EXPECT_FALSE(v->can_go_back());
  v->FollowLink("topic:second");
  EXPECT_EQ(v->current_topic(), "second");
  // Covers foreign schemes, an unknown topic id and a known id without the "topic:" prefix. These
  // must not enter the history either: it should hold start, second after the last link, so two
  // Back() calls reach "start" and the third fails. One extra entry would make the second Back()
  // land on "second" again.
  for (const char* ignored : {"http://example.com/", "file:///etc/passwd", "topic:nowhere",
                              "second", "mailto:a@b.c"}) {
    v->FollowLink(ignored);
    EXPECT_EQ(v->current_topic(), "second") << ignored;
  }
  v->FollowLink("topic:start");
  EXPECT_TRUE(v->Back());
  EXPECT_EQ(v->current_topic(), "second");
  EXPECT_TRUE(v->Back());
  EXPECT_EQ(v->current_topic(), "start");
  EXPECT_FALSE(v->Back()) << "nothing before the first topic";
  EXPECT_EQ(v->current_topic(), "start");
}

TEST_F(HelpViewerTest, TextIsShownAsTextNeverAsMarkup) {
  ASSERT_TRUE(WinHelp(nullptr, SmallHelp().c_str(), HELP_CONTENTS, 0));
  std::string plain = Shown();
  EXPECT_TRUE(Contains(plain, "Start <b>here</b>")) << plain;
  EXPECT_TRUE(Contains(plain, "<script>alert(1)</script>")) << plain;
  // toHtml() writes a literal "<" as an entity, so the tag can be readable in the plain text and
  // still be absent here.
  std::string html = ActiveHelpViewer()->browser()->toHtml().toStdString();
  EXPECT_FALSE(Contains(html, "<script>")) << html;
  EXPECT_EQ(ActiveHelpViewer()->windowTitle().toStdString(), "Small <Help> & Co");
}

TEST_F(HelpViewerTest, SearchListsKeywordsBeginningWithWhatIsTyped) {
  ASSERT_TRUE(WinHelp(nullptr, SmallHelp().c_str(), HELP_PARTIALKEY, 0));
  HelpViewer* v = ActiveHelpViewer();
  ASSERT_NE(v->search_dialog(), nullptr);
  EXPECT_TRUE(v->search_dialog()->isVisible());
  EXPECT_EQ(v->current_topic(), "start") << "the contents stand behind the search";
  // Matching ignores case and leading spaces, and the typed text must be a prefix of the keyword,
  // not the reverse: "Find Next and more" finds nothing. The order ignores case too, since a
  // byte-wise sort would put "filter" after "Print".
  struct Case {
    const char* typed;
    QStringList keywords;
  } cases[] = {
      {"fi", {"Fields", "filter", "Find", "Find Next"}},
      {"FIND", {"Find", "Find Next"}},
      {"  find n", {"Find Next"}},
      {"p", {"Print"}},
      {"", {"Fields", "filter", "Find", "Find Next", "Print"}},
      {"x", {}},
      {"Find Next and more", {}},
  };
  auto* search = v->search_dialog();
  for (const Case& c : cases) {
    search->SetTyped(c.typed);
    EXPECT_EQ(search->Keywords(), c.keywords) << c.typed;
    EXPECT_EQ(search->CurrentKeyword(), c.keywords.isEmpty() ? -1 : 0) << c.typed;
    EXPECT_TRUE(search->TopicTitles().isEmpty()) << "typing clears the topics: " << c.typed;
  }
  // "f" matches four keywords, rows 0 to 3, so the fourth Down and the fourth Up test that the
  // selection stops at the ends instead of wrapping.
  search->SetTyped("f");
  auto* typed = search->findChild<QLineEdit*>();
  ASSERT_NE(typed, nullptr);
  struct Key {
    Qt::Key key;
    int row;
  } keys[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 3}, {Qt::Key_Down, 3},
              {Qt::Key_Up, 2}, {Qt::Key_Up, 1}, {Qt::Key_Up, 0}, {Qt::Key_Up, 0}};
  for (const Key& k : keys) {
    // The key goes to the line edit, not the list, so this exercises the dialog's event filter.
    QTest::keyClick(typed, k.key);
    EXPECT_EQ(search->CurrentKeyword(), k.row) << "after " << (k.key == Qt::Key_Up ? "Up" : "Down");
  }
  search->SetTyped("find");
  search->ShowTopics(0);
  EXPECT_EQ(search->TopicTitles(), QStringList({"Start <b>here</b>", "Second topic"}))
      << "\"Find\" and \"find\" are one keyword with both topics";
  // Two topics are listed, so row 2 is the first one out of range. The dialog must stay usable
  // afterwards, as the next line opens row 1 through it.
  EXPECT_FALSE(search->OpenTopic(2));
  EXPECT_TRUE(search->OpenTopic(1));
  Pump();
  EXPECT_EQ(v->current_topic(), "second");
  EXPECT_EQ(v->search_dialog(), nullptr) << "opening a topic closes the search";
}

TEST_F(HelpViewerTest, UnreadableFilesAndMissingTopicsAreReported) {
  StartScript();
  std::string good = SmallHelp();
  // `says` is a fragment the message must contain. The 150-byte cut falls inside the first link,
  // right after "[[second|the second ", so its closing brackets are lost; lengthening the text
  // before that link in kSmallHelp moves the cut.
  struct Case {
    const char* name;
    std::string path;
    UINT command;
    DWORD data;
    const char* says;
  } cases[] = {
      {"missing file", (dir_ / "NOHELP.HLP").string(), HELP_CONTENTS, 0, "NOHELP.HLP"},
      {"not a help file", Write("BAD.HLP", "just some text\n"), HELP_CONTENTS, 0, "line 1"},
      {"truncated link", Write("CUT.HLP", std::string(kSmallHelp).substr(0, 150)),
       HELP_PARTIALKEY, 0, "CUT.HLP"},
      {"unknown context", good, HELP_CONTEXT, 4107, "4107"},
      {"no help on help", good, HELP_HELPONHELP, 0, "using Help"},
  };
  for (const Case& c : cases) {
    // The log grows over the whole loop, so only the difference shows that this case raised
    // exactly one box.
    std::size_t before = LogLines("MessageBox").size();
    EXPECT_FALSE(WinHelp(nullptr, c.path.c_str(), c.command, c.data)) << c.name;
    auto boxes = LogLines("MessageBox");
    ASSERT_EQ(boxes.size(), before + 1) << c.name;
    EXPECT_TRUE(Contains(boxes.back(), c.says)) << c.name << ": " << boxes.back();
    EXPECT_TRUE(Contains(boxes.back(), "caption=Help")) << c.name;
    EXPECT_EQ(ActiveHelpViewer(), nullptr) << "no empty viewer is left: " << c.name;
  }
  // The loop left no viewer, so this opens a fresh one on "second" for the failing requests below
  // to leave untouched.
  ASSERT_TRUE(WinHelp(nullptr, good.c_str(), HELP_CONTEXT, 77));
  EXPECT_FALSE(WinHelp(nullptr, (dir_ / "NOHELP.HLP").c_str(), HELP_CONTENTS, 0));
  ASSERT_NE(ActiveHelpViewer(), nullptr) << "a failed request leaves the open viewer alone";
  EXPECT_EQ(ActiveHelpViewer()->current_topic(), "second");
  EXPECT_FALSE(WinHelp(nullptr, good.c_str(), 99, 0)) << "an unknown command does nothing";
  EXPECT_EQ(ActiveHelpViewer()->current_topic(), "second");
  // The last WinHelp line belongs to the call with command 99, which shows that refused calls are
  // logged too.
  auto help_lines = LogLines("WinHelp");
  ASSERT_FALSE(help_lines.empty());
  EXPECT_TRUE(Contains(help_lines.back(), "command=99")) << help_lines.back();
  EXPECT_TRUE(Contains(help_lines.back(), "result=failed")) << help_lines.back();
}

}  // namespace
}  // namespace win::testing
