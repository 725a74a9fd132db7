// Saving the form: only changed fields are written to an existing record, in one record write,
// the date and century rules, new records appended (in one append) or abandoned, the
// lock-failure message, and text outside ASCII stored in the tables' set.
#include <set>

#include "form/form_support.h"
#include "form/form_test_support.h"
#include "form/record_views.h"
#include "form/view_controls.h"
#include "resources/command_ids.h"
#include "shell/state/shell_state.h"
#include "tables/layouts.h"
#include "tables/table.h"
#include "tables/table_layer.h"

namespace rostelle::testing {
namespace {

// Told of every record write to the form's table: which fields' bytes each one changed.
class WriteRecorder : public RecordObserver {
 public:
  // Appends are counted apart from writes, so a test can tell a record added in one go from a
  // blank append that is filled in afterwards.
  void RecordAppended(uint32_t, std::string_view) override { ++appends; }
  void RecordChanged(uint32_t, std::string_view before, std::string_view after) override {
    ++writes;
    // The layout comes from the form's table, so the recorder must be attached to that table and
    // no other. Positions start at 1, and a field counts as changed when its bytes in the two
    // record images differ.
    const RecordFormat& f = FormTable().format();
    for (int p = 1; p <= f.field_count(); ++p) {
      if (f.Bytes(before, p) != f.Bytes(after, p)) changed.insert(p);
    }
  }
  int appends = 0;
  int writes = 0;
  // Collects over all writes since the recorder was last assigned afresh, so two writes of one
  // field leave a single entry.
  std::set<int> changed;
};

class RecordSaveTest : public FormTest {
 protected:
  // Call this after OpenTable, because the observer is set on the table that the form has at that
  // moment.
  void Watch() { FormTable().SetObserver(&recorder_); }
  void TearDown() override {
    // The table is given the address of a fixture member, so it has to be detached while the
    // fixture still exists.
    FormTable().SetObserver(nullptr);
    FormTest::TearDown();
  }
  WriteRecorder recorder_;
};

// One value for each of the 26 positions: 1 to 21 are texts, 22 to 24 the list flags, 25 the memo
// and 26 the date as year, month and day. The texts all differ, so a value that lands in the wrong
// field is noticed.
const FormTest::Record kFullRecord = {
    {1, "Mr."},       {2, "John"},         {3, "Q"},          {4, "Smith"},
    {5, "Jr."},       {6, "John Smith"},   {7, "Manager"},    {8, "Acme"},
    {9, "1 Road"},    {10, "Flat 2"},      {11, "Springfield"}, {12, "Kent"},
    {13, "AB1 2CD"},  {14, "England"},     {15, "111"},       {16, "222"},
    {17, "333"},      {18, "444"},         {19, "u1"},        {20, "u2"},
    {21, "u3"},       {22, "T"},           {23, "F"},         {24, "T"},
    {25, "notes"},    {26, "19930704"}};

TEST_F(RecordSaveTest, AnExistingRecordGetsOnlyItsChangedFields) {
  struct Case {
    const char* name;
    int kind;
    win::HWND (*open)();
    std::map<int, std::string> typed;  // control id -> text
    std::set<int> changed;             // fields whose bytes change (a new memo, new blocks)
    int writes;                        // record writes: one, or none when nothing changed
  } cases[] = {
      {"full, nothing typed", kAddressBook, OPEN3MODEL, {}, {}, 0},
      {"full, last name and memo", kAddressBook, OPEN3MODEL,
       {{5010, "Smythe"}, {5207, "new notes"}}, {4, 25}, 1},
      {"short, nothing typed", kAddressBook, OPEN1MODEL, {}, {}, 0},
      {"short, fax", kAddressBook, OPEN1MODEL, {{5002, "999"}}, {17}, 1},
      {"generic, line 3", kGeneric, OPEN2MODEL, {{5203, "third"}}, {3}, 1},
  };
  for (const Case& c : cases) {
    OpenTable(c.kind, {c.kind == kAddressBook
                           ? kFullRecord
                           : Record{{1, "one"}, {3, "three"}, {7, "memo"}, {8, "19990101"}}});
    ASSERT_NE(c.open(), nullptr) << c.name;
    recorder_ = WriteRecorder();
    Watch();
    for (const auto& [id, text] : c.typed) Type(id, text);
    DOSCATTER();
    EXPECT_EQ(recorder_.writes, c.writes) << c.name;
    EXPECT_EQ(recorder_.changed, c.changed) << c.name;
    EXPECT_EQ(recorder_.appends, 0) << c.name;
    if (c.kind == kAddressBook) {
      for (const auto& [pos, text] : kFullRecord) {
        if (c.changed.count(pos) || pos >= 25) continue;
        std::string stored = Stored(1, pos);
        EXPECT_EQ(stored.substr(0, text.size()), text) << c.name << " field " << pos;
      }
      EXPECT_EQ(StoredDate(1, 26), (Date{1993, 7, 4})) << c.name;
      auto memo = c.typed.find(ids::kMemo);
      EXPECT_EQ(Stored(1, 25), memo == c.typed.end() ? "notes" : memo->second) << c.name;
    }
    EXPECT_EQ(Calls().messages, std::vector<std::string>{"Saving"}) << c.name;
    FormTable().SetObserver(nullptr);
    win::DestroyWindow(RecordView);
    RecordView = nullptr;
    Tables().CloseAll();
    Calls().messages.clear();
  }
}

TEST_F(RecordSaveTest, ListFlagsAreWrittenFromTheCheckBoxes) {
  OpenTable(kAddressBook, {kFullRecord});
  ASSERT_NE(OPEN3MODEL(), nullptr);
  win::CheckDlgButton(RecordView, ids::kList1, win::BST_UNCHECKED);
  win::CheckDlgButton(RecordView, ids::kList2, win::BST_CHECKED);
  DOSCATTER();
  EXPECT_EQ(Stored(1, 22), "F");
  EXPECT_EQ(Stored(1, 23), "T");
  EXPECT_EQ(Stored(1, 24), "T");
}

TEST_F(RecordSaveTest, DateRule) {
  Date today = Today();
  struct Case {
    const char* format_code;
    const char* typed;
    bool altered;  // replaced by today, with the message
    Date stored;
  } cases[] = {
      {"1", "13/45/93", true, today},
      {"1", "  /  /  ", true, today},
      {"1", "02/29/95", true, today},
      {"1", "12/31/99", false, {1999, 12, 31}},
      {"2", "31/12/99", false, {1999, 12, 31}},
      {"3", "01.02.03", false, {2003, 2, 1}},
      {"3", "01/02/03", false, {2003, 2, 1}},
      {"4", "1-2-3", false, {2003, 2, 1}},
      {"4", "garbage", true, today},
  };
  for (const Case& c : cases) {
    DateFormatCode = c.format_code;
    OpenTable(kGeneric, {{{1, "one"}, {8, "19930704"}}});
    ASSERT_NE(OPEN2MODEL(), nullptr);
    size_t boxes = Boxes().size();
    Type(ids::kDate, c.typed);
    DOSCATTER();
    EXPECT_EQ(StoredDate(1, 8), c.stored) << c.typed << " format " << c.format_code;
    std::vector<std::string> asked = Boxes();
    ASSERT_EQ(asked.size(), boxes + (c.altered ? 1 : 0)) << c.typed;
    if (c.altered) {
      const std::string& box = asked.back();
      EXPECT_NE(box.find("caption=Error: Date"), std::string::npos) << box;
      EXPECT_NE(box.find("text=Altering Date to system date"), std::string::npos) << box;
      EXPECT_NE(box.find("icon=information"), std::string::npos) << box;
      EXPECT_NE(box.find("buttons=ok"), std::string::npos) << box;
      EXPECT_EQ(Text(ids::kDate), FormatDate(today, DateFormatFromCode(c.format_code[0] - '0')))
          << c.typed;
    }
    win::DestroyWindow(RecordView);
    RecordView = nullptr;
    Tables().CloseAll();
  }
}

// A two-digit year does not carry its century: a date shown and left alone keeps its own.
TEST_F(RecordSaveTest, AnUnchangedDateKeepsItsCentury) {
  // 1899, 1925 and 2070 do not fit into any one span of a hundred years, so no rule that guesses
  // the century from two digits could pass all three. They pass because DateToStore formats the
  // stored date, finds the same text and returns the stored date itself.
  struct Case {
    const char* stored;
    Date expected;
  } cases[] = {{"19250601", {1925, 6, 1}}, {"20700101", {2070, 1, 1}}, {"18991231", {1899, 12, 31}}};
  for (const Case& c : cases) {
    OpenTable(kAddressBook, {{{4, "Old"}, {26, c.stored}}});
    ASSERT_NE(OPEN3MODEL(), nullptr);
    DOSCATTER();
    EXPECT_EQ(StoredDate(1, 26), c.expected) << c.stored;
    EXPECT_TRUE(Boxes().empty()) << c.stored;
    win::DestroyWindow(RecordView);
    RecordView = nullptr;
    Tables().CloseAll();
  }
}

TEST_F(RecordSaveTest, AnEmptyNewRecordIsAbandonedAtTheLastRecord) {
  OpenTable(kAddressBook, {{{4, "A"}}, {{4, "B"}}, {{4, "C"}}});
  FormTable().GoTop();
  NewRecord = true;
  ASSERT_NE(OPEN3MODEL(), nullptr);
  Type(ids::kDate, "01/02/03");  // a date alone does not make a record
  Type(ids::kLast, "   ");
  DOSCATTER();
  EXPECT_FALSE(NewRecord);
  EXPECT_EQ(StoredCount(), 3u);
  EXPECT_EQ(FormTable().RecordNumber(), 3u);
  EXPECT_EQ(Calls().messages, std::vector<std::string>{"Abandoning"});
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(RecordSaveTest, BlankCheckLooksAtTheWholeBuffer) {
  // DOBLANKCHE reads only Buffer and TableKind, so no table or view is opened here. The table kind
  // decides which texts count: address[20] is field 21 and makes an Address Book record non-blank,
  // while address[0] is ignored for a generic one. The date never counts.
  struct Case {
    const char* name;
    int kind;
    void (*fill)();
    bool blank;
  } cases[] = {
      {"nothing", kAddressBook, [] {}, true},
      {"only the date", kAddressBook, [] { Buffer.date = "01/01/01"; }, true},
      {"blanks only", kAddressBook, [] { Buffer.address[3] = "   "; }, true},
      {"user 3", kAddressBook, [] { Buffer.address[20] = "x"; }, false},
      {"list 2", kAddressBook, [] { Buffer.lists[1] = true; }, false},
      {"memo", kAddressBook, [] { Buffer.memo = "m"; }, false},
      {"generic line 6", kGeneric, [] { Buffer.lines[5] = "x"; }, false},
      {"generic ignores the address", kGeneric, [] { Buffer.address[0] = "x"; }, true},
      {"generic memo", kGeneric, [] { Buffer.memo = "m"; }, false},
  };
  for (const Case& c : cases) {
    // Buffer is shared by the whole form, so it is replaced for each case to keep one case's value
    // out of the next.
    Buffer = RecordBuffer();
    TableKind = c.kind;
    c.fill();
    EXPECT_EQ(DOBLANKCHE(), c.blank) << c.name;
  }
}

TEST_F(RecordSaveTest, ANewRecordWithOnlyAListTickedIsAppended) {
  OpenTable(kAddressBook, {{{4, "A"}}});
  NewRecord = true;
  ASSERT_NE(OPEN3MODEL(), nullptr);
  win::CheckDlgButton(RecordView, ids::kList2, win::BST_CHECKED);
  DOSCATTER();
  ASSERT_EQ(StoredCount(), 2u);
  EXPECT_EQ(Stored(2, 23), "T");
  EXPECT_EQ(Stored(2, 22), "F");
  EXPECT_EQ(Stored(2, 4), std::string(18, ' '));
  EXPECT_EQ(StoredDate(2, 26), Today());
  EXPECT_EQ(Calls().messages, std::vector<std::string>{"Saving"});
}

TEST_F(RecordSaveTest, TheShortViewAppendsOnlyItsElevenFields) {
  OpenTable(kAddressBook, {kFullRecord});
  ASSERT_NE(OPEN1MODEL(), nullptr);
  // Copy to New Record: the form keeps the current record's values as a new record.
  NewRecord = true;
  DOGATHER(true);
  DODISPLAY();
  Type(ids::kLast, "Jones");
  DOSCATTER();
  ASSERT_EQ(StoredCount(), 2u);
  const std::set<int> shown = {1, 2, 3, 4, 5, 7, 8, 15, 16, 17, 18};
  for (const auto& [pos, text] : kFullRecord) {
    if (pos >= 22) continue;
    std::string stored = TrimRight(Stored(2, pos));
    std::string expected = pos == 4 ? "Jones" : shown.count(pos) ? text : "";
    EXPECT_EQ(stored, expected) << "field " << pos;
  }
  EXPECT_EQ(Stored(2, 22), "F");
  EXPECT_EQ(Stored(2, 24), "F");
  EXPECT_EQ(Stored(2, 25), "");
  EXPECT_TRUE(StoredDate(2, 26).empty());
}

TEST_F(RecordSaveTest, ANewRecordInTheFullViewTakesEveryField) {
  OpenTable(kAddressBook, {kFullRecord});
  ASSERT_NE(OPEN3MODEL(), nullptr);
  NewRecord = true;
  DOGATHER(true);
  DODISPLAY();
  // Attached only after the copy is on display, so that what is counted belongs to the save.
  Watch();
  DOSCATTER();
  ASSERT_EQ(StoredCount(), 2u);
  EXPECT_EQ(recorder_.appends, 1) << "the whole record in one append";
  EXPECT_EQ(recorder_.writes, 0);
  // The appended record must be the current one and hold its lock afterwards, so that the form can
  // go on editing it.
  EXPECT_EQ(FormTable().RecordNumber(), 2u);
  EXPECT_TRUE(FormTable().record_locked());
  for (const auto& [pos, text] : kFullRecord) {
    if (pos == 26) continue;
    EXPECT_EQ(TrimRight(Stored(2, pos)), text) << "field " << pos;
  }
  // The copied date is kept, not replaced by today's: the text on the form still matches the
  // gathered date, so that date is stored with its full year.
  EXPECT_EQ(StoredDate(2, 26), (Date{1993, 7, 4}));
}

TEST_F(RecordSaveTest, TextOutsideAsciiIsStoredInTheTablesSetAndShownAgain) {
  OpenTable(kAddressBook, {{{4, "x"}}});
  ASSERT_NE(OPEN3MODEL(), nullptr);
  const std::string typed = "M\xC3\xBCller \xC2\xBD";        // "Müller ½"
  const std::string memo = "Stra\xC3\x9F" "e\r\n\xC3\xA9t\xC3\xA9";  // "Straße", "été"
  Type(ids::kLast, typed);
  Type(ids::kMemo, memo);
  DOSCATTER();
  EXPECT_EQ(TrimRight(Stored(1, 4)), "M\x81ller \xAB");
  EXPECT_EQ(Stored(1, 25), "Stra\xE1" "e\r\n\x82t\x82");
  DOGATHER(true);
  DODISPLAY();
  EXPECT_EQ(Text(ids::kLast), typed);
  EXPECT_EQ(Text(ids::kMemo), memo);
}

TEST_F(RecordSaveTest, ARecordSomeoneElseLocksIsNotWritten) {
  OpenTable(kAddressBook, {{{4, "Smith"}}});
  ASSERT_NE(OPEN3MODEL(), nullptr);
  ASSERT_TRUE(RecordLocked);
  // Another program takes the record between display and save.
  FormTable().UnlockRecord();
  Table other;
  ASSERT_TRUE(other.Open(table_path_, OpenMode::kShared, Access::kReadWrite));
  other.GoTo(1);
  ASSERT_TRUE(other.LockRecord());
  Type(ids::kLast, "Jones");
  DOSCATTER();
  EXPECT_EQ(TrimRight(Stored(1, 4)), "Smith");
  std::vector<std::string> asked = Boxes();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_NE(asked[0].find("caption=Error: Saving"), std::string::npos) << asked[0];
  EXPECT_NE(asked[0].find("text=Can't write record when someone else is using it"),
            std::string::npos)
      << asked[0];
  EXPECT_NE(asked[0].find("style=0x0201"), std::string::npos) << asked[0];
  EXPECT_TRUE(Calls().messages.empty());
}

TEST_F(RecordSaveTest, ARecordLockedWhenShownDropsTheEditsSilently) {
  OpenTable(kAddressBook, {{{4, "Smith"}}});
  Table other;
  ASSERT_TRUE(other.Open(table_path_, OpenMode::kShared, Access::kReadWrite));
  other.GoTo(1);
  ASSERT_TRUE(other.LockRecord());
  ASSERT_NE(OPEN3MODEL(), nullptr);
  EXPECT_FALSE(RecordLocked);
  Type(ids::kLast, "Jones");
  DOSCATTER();
  EXPECT_EQ(TrimRight(Stored(1, 4)), "Smith");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_TRUE(Calls().messages.empty());
}

}  // namespace
}  // namespace rostelle::testing
