// Find and Select Records driven as the user would: the real modal dialogs, clicked and typed
// into inside their own loops, over a table in slot 1; what is found or selected afterwards.
#include <QAbstractButton>
#include <QComboBox>
#include <QTest>

#include <memory>
#include <functional>

#include "platform/qt/test_support.h"
#include "select/dialog_support.h"
#include "select/find.h"
#include "select/select_records.h"
#include "select/select_state.h"
#include "select/select_templates.h"
#include "shell/services/shell_services.h"
#include "shell/services/stand_ins.h"
#include "shell/state/shell_state.h"
#include "tables/layouts.h"
#include "tables/table_layer.h"

namespace rostelle {

// The one shell routine the select library calls, watched through its stand-in.
std::vector<std::string> status_texts;

namespace {

using win::HWND;
namespace wt = win::testing;

constexpr int kLast = 4, kCompany = 8, kList1 = 22, kList2 = 23, kDate = 26;
const std::string kHostile = "\") .OR. .T. .OR. (\"";

// One dialog's steps, run once the dialog with `caption` is up.
struct Step {
  const char* caption;
  std::function<void(HWND)> run;
};

void Click(HWND dialog, int id) {
  auto* button = qobject_cast<QAbstractButton*>(wt::WidgetOf(win::GetDlgItem(dialog, id)));
  ASSERT_NE(button, nullptr) << "button " << id;
  // Near the left edge: on a check box or radio button that is the box itself, whatever the
  // length of its caption.
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

void Type(HWND dialog, int id, const std::string& text) {
  win::SetDlgItemText(dialog, id, text.c_str());
}

// Chooses the entry that begins with `entry` as the user would, with its notification.
void Choose(HWND dialog, int id, const std::string& entry) {
  auto* combo = qobject_cast<QComboBox*>(wt::WidgetOf(win::GetDlgItem(dialog, id)));
  ASSERT_NE(combo, nullptr) << "combo " << id;
  for (int i = 0; i < combo->count(); ++i) {
    if (combo->itemText(i).toStdString().rfind(entry, 0) != 0) continue;
    combo->setCurrentIndex(i);
    emit combo->activated(i);
    return;
  }
  ADD_FAILURE() << "no entry " << entry;
}

std::vector<std::string> Entries(HWND dialog, int id) {
  auto* combo = qobject_cast<QComboBox*>(wt::WidgetOf(win::GetDlgItem(dialog, id)));
  std::vector<std::string> out;
  for (int i = 0; combo && i < combo->count(); ++i) out.push_back(combo->itemText(i).toStdString());
  return out;
}

std::vector<std::string> Lines(HWND dialog) {
  std::vector<std::string> out;
  int count = static_cast<int>(win::SendDlgItemMessage(dialog, sel::kLines, win::LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::string text(256, '\0');
    win::SendDlgItemMessage(dialog, sel::kLines, win::LB_GETTEXT, i,
                            reinterpret_cast<win::LPARAM>(text.data()));
    out.push_back(text.c_str());
  }
  return out;
}

bool Enabled(HWND dialog, int id) { return win::IsWindowEnabled(win::GetDlgItem(dialog, id)); }

// The enabled ones of the advanced dialog's state buttons, as "Execute Add Group And Or End".
std::string EnabledButtons(HWND dialog) {
  const std::pair<int, const char*> buttons[] = {
      {win::IDOK, "Execute"}, {sel::kAddTerm, "Add"}, {sel::kStartGroup, "Group"},
      {sel::kAnd, "And"},     {sel::kOr, "Or"},       {sel::kEndGroup, "End"}};
  std::string out;
  for (const auto& [id, name] : buttons) {
    if (Enabled(dialog, id)) out += (out.empty() ? "" : " ") + std::string(name);
  }
  return out;
}

class SelectDialogsTest : public wt::DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    RecordView = owner_;
    ResetSelectState();
    status_texts.clear();
    stand_ins::xmessage.Set(
        [](win::HWND, const std::string& text) { status_texts.push_back(text); });
    DateFormatCode = "1";
    TableKind = kAddressBook;
    FindActive = false;
    HideDeleted = false;
    SetHidingDeleted(false);
    for (int i = 0; i < 3; ++i) ListNames[i] = "Sublist " + std::to_string(i + 1);
    log_ = (dir_ / "script.log").string();
    Answers({});
    Make({
        {{kLast, "Goldsmith"}, {kCompany, "Acme"}},
        {{kLast, "Smithers"}},
        {{kLast, "SMITH"}, {kCompany, "Jones & Co"}, {kList1, "T"}},
        {{kLast, "Smith"}, {kCompany, "O\"Brien"}, {kList2, "T"}, {0, "*"}},
        {{kLast, "Brown"}, {kCompany, "Acme"}, {kDate, "19930102"}, {kList2, "T"}},
        {{kLast, "Hacker"}, {kCompany, kHostile}},
    });
  }
  void TearDown() override {
    win::ScriptStop();
    Tables().CloseAll();
    SetHidingDeleted(false);
    RecordView = nullptr;
    stand_ins::ClearServiceStandIns();
    DriverTest::TearDown();
  }

  void Answers(const std::vector<std::string>& answers) {
    win::ScriptStop();
    win::ScriptStart(answers, log_.c_str());
  }

  void Make(const std::vector<std::map<int, std::string>>& records) {
    const std::string path = (dir_ / "people.dbf").string();
    ASSERT_TRUE(Table::Create(path, AddressBookLayout()));
    Tables().Select("1");
    ASSERT_TRUE(Tables().Open(path, OpenMode::kShared, Access::kReadWrite));
    Table& t = Tables().slot(1);
    t.SetFilter(nullptr);  // a filter outlives the table it was set on
    for (const auto& r : records) {
      ASSERT_TRUE(t.AppendBlank());
      for (const auto& [p, text] : r) {
        if (p == kList1 || p == kList2) {
          ASSERT_TRUE(t.PutLogical(p, text == "T"));
        } else if (p == kDate) {
          ASSERT_TRUE(t.PutDate(p, DateFromStored(text)));
        } else if (p != 0) {
          ASSERT_TRUE(t.PutText(p, text));
        }
      }
      if (r.count(0)) {
        ASSERT_TRUE(t.Delete());
      }
    }
    t.UnlockRecord();
    t.GoTop();
  }

  // Runs `command` with the dialogs' steps queued; returns once it is done.
  void Run(std::vector<Step> queued, const std::function<void()>& command) {
    if (!queued.empty()) RunSteps(std::make_shared<std::vector<Step>>(std::move(queued)), 0);
    command();
    wt::Pump();
  }

  // Runs step `i` in the dialog its caption names, then queues the next; a dialog the last step
  // left open fails the test and is cancelled.
  void RunSteps(std::shared_ptr<std::vector<Step>> queued, std::size_t i) {
    Later([this, queued, i] {
      const Step& step = (*queued)[i];
      HWND dialog = win::FindWindow(nullptr, step.caption);
      EXPECT_NE(dialog, nullptr) << step.caption << " is open";
      if (dialog) step.run(dialog);
      if (i + 1 < queued->size()) {
        RunSteps(queued, i + 1);
      } else if (dialog) {
        EndLeftOpen(step.caption, win::IDCANCEL);
      }
    });
  }

  // Find with these inputs; returns the current record afterwards (0 at the end position).
  uint32_t Find(const std::string& field, const std::string& text, bool match_case = false,
                bool at_beginning = false) {
    Run({{"Find",
          [&](HWND d) {
            Choose(d, sel::kFindFields, field);
            Type(d, sel::kFindText, text);
            if (sel::Checked(d, sel::kMatchCase) != match_case) Click(d, sel::kMatchCase);
            if (Enabled(d, sel::kFindAnywhere)) {
              Click(d, at_beginning ? sel::kFindAtBeginning : sel::kFindAnywhere);
            }
            Click(d, win::IDOK);
          }}},
        [] { FindActive = XLOCATE(RecordView, TableKind, ProgramDir); });
    return Current();
  }
  uint32_t Next() {
    XCONT(RecordView, TableKind);
    return Current();
  }
  static uint32_t Current() {
    Table& t = Tables().slot(1);
    return t.eof() ? 0 : t.RecordNumber();
  }
  // The visible records from the top, as "1 3".
  static std::string Visible() {
    std::string out;
    Table& t = Tables().slot(1);
    for (t.GoTop(); !t.eof(); t.Skip()) {
      out += (out.empty() ? "" : " ") + std::to_string(t.RecordNumber());
    }
    t.GoTop();
    return out;
  }
  std::vector<std::string> Boxes() const { return wt::LoggedBoxes(log_); }

  std::string log_;
};

using BoxList = std::vector<std::string>;

TEST_F(SelectDialogsTest, FindAnywhereAtBeginningAndFindNextToTheEnd) {
  EXPECT_EQ(Find("LAST", "smith"), 1u) << "Goldsmith, anywhere";
  EXPECT_TRUE(FindActive);
  EXPECT_EQ(FindCondition, "upper(\"smith\")$upper(LAST)");
  EXPECT_EQ(Next(), 2u);
  EXPECT_EQ(Next(), 3u);
  EXPECT_EQ(Next(), 4u);
  EXPECT_EQ(Next(), 4u) << "the last match stays current";
  EXPECT_EQ(Boxes(), (BoxList{"Find Next: No more records found"}));
  EXPECT_TRUE(FindActive);
  EXPECT_EQ(Find("LAST", "smith", false, true), 2u) << "Smithers, at the beginning";
  EXPECT_EQ(FindCondition, "upper(LAST)=upper(\"smith\")");
  EXPECT_EQ(status_texts.back(), "Finding");
}

TEST_F(SelectDialogsTest, FindMatchCaseBothWaysAndHiddenRecordsNeverFound) {
  EXPECT_EQ(Find("LAST", "Smith", true), 2u) << "Smithers";
  EXPECT_EQ(Next(), 4u) << "not SMITH";
  EXPECT_EQ(Find("LAST", "SMITH", true, true), 3u);
  EXPECT_EQ(Next(), 3u);
  Tables().slot(1).GoTo(1);
  HideDeleted = true;
  SetHidingDeleted(true);
  EXPECT_EQ(Find("LAST", "Smith ", true, true), 1u) << "only 4, hidden: the record stays";
  EXPECT_FALSE(FindActive);
  EXPECT_EQ(Find("LAST", "Smith", false), 1u);
  EXPECT_EQ(Next(), 2u);
  EXPECT_EQ(Next(), 3u);
  EXPECT_EQ(Next(), 3u) << "4 is marked and hidden";
  ASSERT_TRUE(ApplySelection("LAST<>\"Goldsmith\"", kAddressBook));
  EXPECT_EQ(Find("< All Fields >", "smith"), 2u) << "1 is outside the selection";
  EXPECT_EQ(Boxes(), (BoxList{"Find Next: No more records found", "Find: No more records found",
                              "Find Next: No more records found"}));
}

TEST_F(SelectDialogsTest, FindBlankCompanyHostileTextAndAllFields) {
  EXPECT_EQ(Find("COMPANY", "\"\""), 2u);
  EXPECT_EQ(FindCondition, "empty(COMPANY)");
  EXPECT_EQ(Find("COMPANY", kHostile), 6u) << "only the record that holds the text";
  EXPECT_EQ(Next(), 6u);
  EXPECT_EQ(Find("COMPANY", "\""), 4u);
  EXPECT_EQ(FindCondition, "chr(34)$COMPANY");
  EXPECT_EQ(Next(), 6u);
  EXPECT_EQ(Find("< All Fields >", "01/02/93"), 5u);
  EXPECT_EQ(Find("< All Fields >", "Brown Acme"), 5u) << "no such text: stays";
  EXPECT_FALSE(FindActive);
}

TEST_F(SelectDialogsTest, FindNextAfterACancelledFindContinuesTheSearch) {
  EXPECT_EQ(Find("LAST", "smith"), 1u);
  Run({{"Find",
        [](HWND d) {
          Type(d, sel::kFindText, "brown");
          Click(d, win::IDCANCEL);
        }}},
      [] { FindActive = XLOCATE(RecordView, TableKind, ProgramDir); });
  EXPECT_TRUE(FindActive);
  EXPECT_EQ(FindText, "smith");
  EXPECT_EQ(Next(), 2u);
}

TEST_F(SelectDialogsTest, FindDialogOpensWithTheStateAndChecksTypes) {
  DateFormatCode = "2";
  std::vector<std::string> fields;
  bool radios_for_last = false, radios_for_all = true, radios_for_date = true;
  Run({{"Find",
        [&](HWND d) {
          fields = Entries(d, sel::kFindFields);
          radios_for_all = Enabled(d, sel::kFindAnywhere);
          Choose(d, sel::kFindFields, "LAST");
          radios_for_last = Enabled(d, sel::kFindAnywhere) && Enabled(d, sel::kFindAtBeginning);
          Choose(d, sel::kFindFields, "DATE");
          radios_for_date = Enabled(d, sel::kFindAtBeginning);
          Type(d, sel::kFindText, "31/02/93");
          Click(d, win::IDOK);  // refused: the dialog stays
          Choose(d, sel::kFindFields, "LIST1");
          Type(d, sel::kFindText, "x");
          Click(d, win::IDOK);  // refused
          Click(d, win::IDCANCEL);
        }}},
      [] { FindActive = XLOCATE(RecordView, TableKind, ProgramDir); });
  ASSERT_EQ(fields.size(), 27u);
  EXPECT_EQ(fields[0], "< All Fields >");
  EXPECT_EQ(fields[4], "LAST");
  EXPECT_FALSE(radios_for_all);
  EXPECT_TRUE(radios_for_last);
  EXPECT_FALSE(radios_for_date);
  EXPECT_EQ(Boxes(), (BoxList{"Error: Find: You must enter a date", "Error: Find: You must enter T or F"}));
  EXPECT_EQ(FindField, "LIST1") << "taken at each press with a text and an entry";
  EXPECT_FALSE(FindActive);
  // The next opening shows what was pressed last.
  std::string field, text;
  Run({{"Find",
        [&](HWND d) {
          field = sel::ComboText(d, sel::kFindFields, sel::ComboSelection(d, sel::kFindFields));
          text = sel::ItemText(d, sel::kFindText);
          Click(d, win::IDCANCEL);
        }}},
      [] { XLOCATE(RecordView, TableKind, ProgramDir); });
  EXPECT_EQ(field, "LIST1");
  EXPECT_EQ(text, "x");
}

// Simple dialog inputs -> expression -> records selected.
TEST_F(SelectDialogsTest, SimpleSelections) {
  const struct {
    const char* field;
    const char* text;
    bool match_case, deleted_only;
    int sublist;
    const char* expression;
    const char* visible;
    bool active;
  } cases[] = {
      {"LAST", "smith", false, false, 0, "upper(\"smith\")$upper(LAST)", "1 2 3 4", true},
      {"LAST", "Smith", true, false, 0, "\"Smith\"$LAST", "2 4", true},
      {"COMPANY", "\"\"", false, false, 0, "empty(COMPANY)", "2", true},
      {"LAST", "", false, true, 2, "list2=.t..and.deleted()", "4", true},
      {"LAST", "brown", false, false, 1, "upper(\"brown\")$upper(LAST)", "5", true},
      {"DATE", "1/2/93", false, false, 0, "DATE=ctod(\"01/02/93\")", "5", true},
      {"COMPANY", kHostile.c_str(), false, false, 0,
       "upper(\"\"\") .OR. .T. .OR. (\"\"\")$upper(COMPANY)", "6", true},
      {"LAST", "nobody", false, false, 0, "upper(\"nobody\")$upper(LAST)", "1 2 3 4 5 6", false},
  };
  for (const auto& c : cases) {
    ResetSelectState();
    Tables().slot(1).SetFilter(nullptr);
    bool active = false;
    Run({{"Select Records",
          [&](HWND d) {
            Choose(d, sel::kFieldList, c.field);
            Type(d, sel::kValueText, c.text);
            if (c.match_case) Click(d, sel::kMatchCase);
            if (c.deleted_only) Click(d, sel::kDeletedOnly);
            if (c.sublist) Click(d, sel::kSublist1 + c.sublist - 1);
            Click(d, win::IDOK);
          }}},
        [&] { active = DOFILTER(); });
    EXPECT_EQ(FilterExpression, c.expression) << c.field << " " << c.text;
    EXPECT_EQ(active, c.active) << c.expression;
    EXPECT_EQ(Visible(), c.visible) << c.expression;
  }
  EXPECT_EQ(Boxes(), (BoxList{"Show only records: No records found"}));
}

TEST_F(SelectDialogsTest, SimpleDialogMemoryNothingChosenAndBadDate) {
  ASSERT_TRUE(ApplySelection("LIST1=.T.", kAddressBook));
  bool active = false;
  std::vector<std::string> fields;
  Run({{"Select Records",
        [&](HWND d) {
          fields = Entries(d, sel::kFieldList);
          Click(d, sel::kSublist1 + 1);
          Click(d, sel::kSublist1);  // moves the choice
          Click(d, sel::kSublist1);  // and clears it
          Click(d, win::IDOK);       // nothing chosen: as cancel
        }}},
      [&] { active = DOFILTER(); });
  EXPECT_EQ(fields.size(), 23u) << "no sublist flags";
  EXPECT_TRUE(active) << "the selection stays";
  EXPECT_EQ(Visible(), "3");
  std::string caption;
  Run({{"Select Records",
        [&](HWND d) {
          caption = sel::ItemText(d, sel::kSublist1 + 2);
          Choose(d, sel::kFieldList, "DATE");
          Type(d, sel::kValueText, "2/30/93");
          Click(d, sel::kMatchCase);
          Click(d, win::IDOK);  // refused
          Click(d, win::IDCANCEL);
        }}},
      [&] { active = DOFILTER(); });
  EXPECT_EQ(caption, "Sublist 3");
  EXPECT_EQ(Boxes(), (BoxList{"Error: Select Records: You must enter a date"}));
  bool match_case = false;
  std::string text;
  Run({{"Select Records",
        [&](HWND d) {
          match_case = sel::Checked(d, sel::kMatchCase);
          text = sel::ItemText(d, sel::kValueText);
          Click(d, win::IDCANCEL);
        }}},
      [&] { active = DOFILTER(); });
  EXPECT_TRUE(match_case) << "the flag changed at the click, though cancelled";
  EXPECT_EQ(text, "2/30/93");
  EXPECT_EQ(Visible(), "3");
}

TEST_F(SelectDialogsTest, DeletedOnlyUnderHideDeletedSelectsNothing) {
  HideDeleted = true;
  SetHidingDeleted(true);
  bool active = true;
  Run({{"Select Records",
        [](HWND d) {
          Click(d, sel::kDeletedOnly);
          Click(d, win::IDOK);
        }}},
      [&] { active = DOFILTER(); });
  EXPECT_EQ(FilterExpression, "deleted()");
  EXPECT_FALSE(active);
  EXPECT_FALSE(Tables().slot(1).has_filter());
  EXPECT_EQ(Boxes(), (BoxList{"Show only records: No records found"}));
}

TEST_F(SelectDialogsTest, AdvancedLinesButtonStatesAndMemory) {
  std::vector<std::string> states, memo_ops, date_ops, flag_ops;
  auto state = [&](HWND d) { states.push_back(EnabledButtons(d)); };
  bool active = false;
  Run({{"Select Records", [](HWND d) { Click(d, sel::kAdvanced); }},
       {"Select Records",
        [&](HWND d) {
          state(d);
          Choose(d, sel::kFieldList, "MEMO");
          memo_ops = Entries(d, sel::kOperators);
          Choose(d, sel::kFieldList, "DATE");
          date_ops = Entries(d, sel::kOperators);
          Choose(d, sel::kFieldList, "LIST3");
          flag_ops = Entries(d, sel::kOperators);
          Choose(d, sel::kFieldList, "LIST1");
          Type(d, sel::kValueText, ".T.");
          Click(d, sel::kAddTerm);
          state(d);
          Click(d, sel::kOr);
          state(d);
          Click(d, sel::kStartGroup);
          state(d);
          Choose(d, sel::kFieldList, "LIST2");
          Type(d, sel::kValueText, ".X.");
          Click(d, sel::kAddTerm);  // refused
          Type(d, sel::kValueText, ".T.");
          Click(d, sel::kAddTerm);
          state(d);
          Click(d, sel::kAnd);
          state(d);
          Choose(d, sel::kFieldList, "COMPANY");
          Choose(d, sel::kOperators, "<>");
          Type(d, sel::kValueText, "\"\"");
          Click(d, sel::kAddTerm);
          state(d);
          Click(d, sel::kEndGroup);
          state(d);
          Click(d, win::IDOK);
        }}},
      [&] { active = DOFILTER(); });
  EXPECT_EQ(memo_ops, (std::vector<std::string>{"$  Contains"}));
  EXPECT_EQ(date_ops.size(), 6u);
  EXPECT_EQ(flag_ops, (std::vector<std::string>{"=  Equal to", "<> Not Equal to"}));
  EXPECT_EQ(states, (std::vector<std::string>{"Add Group", "Execute And Or", "Add Group", "Add",
                                              "And Or End", "Add", "And Or End",
                                              "Execute And Or"}));
  EXPECT_EQ(FilterExpression, "LIST1=.T..OR.(LIST2=.T..AND.!empty(COMPANY))");
  EXPECT_TRUE(active);
  EXPECT_EQ(Visible(), "3 4 5");
  EXPECT_EQ(SelectDialogKind, 1);
  EXPECT_EQ(Boxes(), (BoxList{"Error: Select Records: You must enter .T. or .F."}));

  // Cancel after adding lines: the next opening shows the executed lines again.
  std::vector<std::string> reopened, after_new;
  std::string reopened_state;
  Run({{"Select Records",
        [&](HWND d) {
          Click(d, sel::kAnd);
          Choose(d, sel::kFieldList, "LAST");
          Type(d, sel::kValueText, "x");
          Click(d, sel::kAddTerm);
          Click(d, win::IDCANCEL);
        }},
       {"Select Records",
        [&](HWND d) {
          reopened = Lines(d);
          reopened_state = EnabledButtons(d);
          Click(d, sel::kNewExpression);
          after_new = Lines(d);
          state(d);
          Click(d, win::IDCANCEL);
        }}},
      [&] {
        DOFILTER();
        DOFILTER();
      });
  EXPECT_EQ(reopened, (std::vector<std::string>{"LIST1=.T.", ".OR.", "(", "\tLIST2=.T.",
                                                "\t.AND.", "\t!empty(COMPANY)", ")"}));
  EXPECT_EQ(reopened_state, "Execute And Or");
  EXPECT_TRUE(after_new.empty());
  EXPECT_EQ(states.back(), "Add Group");
  EXPECT_EQ(Visible(), "3 4 5") << "cancel keeps the selection";
}

TEST_F(SelectDialogsTest, AdvancedHostileValueAndSimpleSwitchBack) {
  bool active = false;
  SelectDialogKind = 1;
  Run({{"Select Records",
        [](HWND d) {
          Choose(d, sel::kFieldList, "COMPANY");
          Choose(d, sel::kOperators, "=");
          Type(d, sel::kValueText, kHostile);
          Click(d, sel::kMatchCase);
          Click(d, sel::kAddTerm);
          Click(d, win::IDOK);
        }}},
      [&] { active = DOFILTER(); });
  EXPECT_EQ(FilterExpression, "COMPANY=\"\"\") .OR. .T. .OR. (\"\"\"");
  EXPECT_TRUE(active);
  EXPECT_EQ(Visible(), "6");
  Run({{"Select Records", [](HWND d) { Click(d, sel::kSimple); }},
       {"Select Records", [](HWND d) { Click(d, win::IDCANCEL); }}},
      [&] { active = DOFILTER(); });
  EXPECT_EQ(SelectDialogKind, 0);
  EXPECT_TRUE(active);
}

}  // namespace
}  // namespace rostelle
