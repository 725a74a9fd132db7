// The program's modal dialogs driven end to end: a menu command opens the dialog, the lines
// that follow run inside its own loop, type into its boxes key by key (so the boxes' limits
// hold), press its buttons, and the settings file shows what the dialog wrote.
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

}  // namespace
}  // namespace rostelle::e2e
