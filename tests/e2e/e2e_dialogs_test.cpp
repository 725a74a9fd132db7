// The program's modal dialogs driven end to end: a menu command opens the dialog, the lines
// that follow run inside its own loop, type into its boxes key by key (so the boxes' limits
// hold), press its buttons, and the settings file shows what the dialog wrote.
#include <QImage>
#include <algorithm>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "tables/layouts.h"

namespace rostelle::e2e {
namespace {

constexpr const char* kOpenPreferences = "choose view 4109";
constexpr const char* kPreferencesShown = "wait window caption=Preferences found=1 5000";
constexpr const char* kPreferencesGone = "wait window caption=Preferences found=0 5000";

std::string Logged(const RunResult& r, const std::string& kind, std::size_t n,
                   const std::string& key) {
  std::vector<std::string> lines = Lines(r.log, kind);
  return n < lines.size() ? Field(lines[n], key) : "<no " + kind + " " + std::to_string(n) + ">";
}

class Dialogs : public ProgramTest {
 protected:
  void Start(int kind) {
    table_ = (home_ / "velradd.dbf").string();
    WriteSettings("[ZUD]\nLastDbfName=" + table_ + "\nLastDbfType=         " +
                  std::to_string(kind) + "\n");
    MakeTable(table_, kind, {{{kind == kGeneric ? "LINE1" : "LAST", "Adams"}}});
  }
  std::string table_;
};

TEST_F(Dialogs, PreferencesKeepsTypedNamesToTheBoxWidthAndWritesThemOnOk) {
  // Each box holds 20 characters; typing goes on key by key past the limit.
  struct Case {
    const char* what;
    int kind;
    int box;              // the name box typed into
    const char* section;  // where its name is written
    const char* key;
    int label;            // the record view's label that shows the name
    int radio;            // the date format clicked
    const char* format;   // "Date Format" afterwards
  } cases[] = {
      {"Address Book, User 1", kAddressBook, 5814, "ZUD USER NAMES VELRADD", "User1Name", 7008,
       8208, "2"},
      {"Generic, Line 2", kGeneric, 5808, "GEN LIST NAMES VELRADD", "Line2Name", 7002, 8219, "4"},
  };
  for (const Case& c : cases) {
    Start(c.kind);
    std::string box = std::to_string(c.box);
    RunResult r = Run({kOpenPreferences, kPreferencesShown, "window active",
                       "type active " + box + " Abcdefghij klmnopqrstuvwxyz", "text active " + box,
                       "state active " + box, "click active " + std::to_string(c.radio),
                       "state active " + std::to_string(c.radio), "click active 1",
                       kPreferencesGone, "text view " + std::to_string(c.label)});
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(Logged(r, "window", 0, "class"), "RostelleDialog") << c.what;
    EXPECT_EQ(Logged(r, "window", 0, "caption"), "Preferences") << c.what;
    EXPECT_EQ(Logged(r, "text", 0, "value"), "Abcdefghij klmnopqrs") << c.what;
    EXPECT_EQ(Logged(r, "state", 0, "focused"), "1") << c.what << ": typed into the focused box";
    EXPECT_EQ(Logged(r, "state", 1, "checked"), "1") << c.what << ": the radio shows the choice";
    EXPECT_EQ(Setting(c.section, c.key), "Abcdefghij klmnopqrs") << c.what;
    EXPECT_EQ(Setting("ZUD", "Date Format"), c.format) << c.what;
    EXPECT_EQ(Logged(r, "text", 1, "value"), "Abcdefghij klmnopqrs")
        << c.what << ": the record view shows the new name";
  }
}

TEST_F(Dialogs, PreferencesCancelWritesNothing) {
  Start(kAddressBook);
  RunResult r = Run({kOpenPreferences, kPreferencesShown, "type active 5814 Birthday",
                     "click active 8219", "click active 2", kPreferencesGone, "text view 7008",
                     "window caption=Preferences"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Setting("ZUD USER NAMES VELRADD", "User1Name"), "<missing>");
  EXPECT_EQ(Setting("ZUD", "Date Format"), "<missing>");
  EXPECT_EQ(Logged(r, "text", 0, "value"), "USER1") << "the label keeps its default";
  EXPECT_EQ(Logged(r, "window", 0, "found"), "0");
}

TEST_F(Dialogs, EscInANameBoxCancelsPreferences) {
  Start(kAddressBook);
  RunResult r = Run({kOpenPreferences, kPreferencesShown, "key active 5814 Esc", kPreferencesGone,
                     "menu view 4109"});
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(Lines(r.log, "wait").size(), 2u);
  EXPECT_EQ(Logged(r, "wait", 1, "result"), "ok") << "Esc cancels the dialog";
  EXPECT_EQ(Logged(r, "menu", 0, "grayed"), "0") << "the record view's menu works again";
  EXPECT_EQ(Setting("ZUD", "Date Format"), "<missing>");
}

// The darkest grey level inside `r` of `image`, a 4-pixel bevel left out.
int Darkest(const QImage& image, QRect r) {
  r.adjust(4, 4, -4, -4);
  int darkest = 255;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
  }
  return darkest;
}

// The record view behind a modal dialog keeps its looks: its menu bar, a button and a check box
// show the same pixels as before the dialog opened, and Find Next, which the program greys,
// stays grey.
TEST_F(Dialogs, TheRecordViewBehindAModalDialogKeepsItsLooks) {
  Start(kAddressBook);
  std::string before = (root_ / "before.png").string(), during = (root_ / "during.png").string();
  RunResult r = Run({"where view", "where view 8119", "where view 8120", "where view 8204",
                     "grab view " + before, "choose view 4107",
                     "wait window caption=Find found=1 5000", "grab view " + during,
                     "click active 2"});
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> places = Lines(r.log, "where");
  ASSERT_EQ(places.size(), 4u);
  auto rect = [](const std::string& line) {
    return QRect(std::stoi(Field(line, "x")), std::stoi(Field(line, "y")),
                 std::stoi(Field(line, "w")), std::stoi(Field(line, "h")));
  };
  QImage normal(QString::fromStdString(before)), behind(QString::fromStdString(during));
  ASSERT_FALSE(normal.isNull());
  ASSERT_EQ(normal.size(), behind.size());
  // The grab holds the menu bar above the client area.
  QRect client = rect(places[0]);
  QPoint origin = client.topLeft() - QPoint(0, normal.height() - client.height());
  QRect menu_bar(0, 0, normal.width(), normal.height() - client.height());
  QRect save = rect(places[1]).translated(-origin), find_next = rect(places[2]).translated(-origin),
        list1 = rect(places[3]).translated(-origin);
  for (QRect part : {menu_bar, save, list1}) {
    EXPECT_TRUE(normal.copy(part) == behind.copy(part))
        << part.x() << "," << part.y() << " " << part.width() << "x" << part.height();
  }
  EXPECT_LE(Darkest(behind, save), 60) << "dark text";
  EXPECT_GE(Darkest(normal, find_next), 100);
  EXPECT_GE(Darkest(behind, find_next), 100);
}

}  // namespace
}  // namespace rostelle::e2e
