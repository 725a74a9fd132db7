// Select Records in the real program: the simple and the advanced dialog filled in as the user
// does, the expression the program built (the seam's selection query: the program keeps it in
// memory only, never in VELR.INI), the records the record view then walks through, the
// messages shown, the advanced dialog's buttons and lines, and the Show All Records tick.
#include <algorithm>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"
#include "tables/layouts.h"

namespace rostelle::e2e {
namespace {

// Scripts the Select Records dialogs as lists of command strings, runs the program over a whole
// list, and only then checks the log. SimpleLines, Term and Join assemble the lists; Lines, Field,
// Items and Selection read the answers back. Answers are found by kind and position, so the nth
// "items" or "state" line belongs to the nth such query, and adding a query shifts the indexes
// checked after it. The fixture supplies one small table whose records are chosen so that
// near-miss conditions select different record numbers.
constexpr const char* kOpenSelect = "choose view 4202";
// The two dialogs share the caption Select Records, so they are told apart by a control: 8011, the
// button that leads to the advanced dialog, or 8006, which adds a term there.
constexpr const char* kSimpleShown = "wait state active 8011 visible=1 5000";
constexpr const char* kAdvancedShown = "wait state active 8006 visible=1 5000";
// Waits on the caption, so it serves both dialogs. It has to come before any query that depends on
// the dialog having closed.
constexpr const char* kSelectGone = "wait window \"caption=Select Records\" found=0 5000";
// RunCases searches a case's expected boxes for this exact text to decide whether a selection
// should be active. The cases spell the text out themselves, so the two must stay identical.
constexpr const char* kNoMatch = "Show only records: No records found";
// Pasted unchanged into upper("...")$upper(LAST) this would read upper("") .OR. .T. .OR.
// ("")$upper(LAST), a condition true for every record. The tests expect its quotes doubled, which
// keeps it one string literal.
constexpr const char* kHostile = "\") .OR. .T. .OR. (\"";

// The simple dialog's inputs, ending with OK. `sublist` 0 for none.
struct Simple {
  // The tests fill this struct by position, as in {"LAST", "", false, true, 2}, so the order of
  // the members is part of its use: swapping the two flags would still compile and tick the wrong
  // box.
  const char* field;
  std::string text;
  bool match_case = false;
  bool deleted_only = false;
  // Usable values are 1 to 3: the control is 8211 plus this number, and 4 would give 8215, which
  // is Deleted Records Only.
  int sublist = 0;
};

// The lines stop at the click on OK and do not wait for the dialog to close, because an invalid
// date leaves it open. Callers add kSelectGone, or their own way out, themselves.
std::vector<std::string> SimpleLines(const Simple& in) {
  std::vector<std::string> lines = {kOpenSelect, kSimpleShown,
                                    std::string("select active 6002 ") + in.field,
                                    "type active 5802 " + Quoted(in.text)};
  if (in.match_case) lines.push_back("check active 8201 1");
  if (in.deleted_only) lines.push_back("check active 8215 1");
  // Sublist 2, for example, ticks control 8213. The ticks must precede the click on OK, which ends
  // the input.
  if (in.sublist > 0) lines.push_back("check active " + std::to_string(8211 + in.sublist) + " 1");
  lines.push_back("click active 1");
  return lines;
}

// The operator list's entry for `symbol`: the symbol padded to three characters, the label.
std::string OperatorEntry(const std::string& symbol) {
  static const std::pair<const char*, const char*> labels[] = {
      {"=", "Equal to"},          {"<", "Less than"},
      {">", "Greater than"},      {"<=", "Less than or Equal to"},
      {">=", "Greater than or Equal to"}, {"<>", "Not Equal to"},
      {"$", "Contains"}};
  for (const auto& [s, label] : labels) {
    // Three spaces are appended before cutting to three characters, so "=" gives "=  Equal to" and
    // "<=" gives "<= Less than or Equal to".
    if (symbol == s) return (symbol + "   ").substr(0, 3) + label;
  }
  // A symbol that is not in the table comes back as it is, without padding or label.
  return symbol;
}

// One term of the advanced dialog: field, operator, value, then Add To Filter Expression.
std::vector<std::string> Term(const std::string& field, const std::string& op,
                              const std::string& value) {
  // The field is chosen before the operator because the operator list depends on the type of the
  // field. The dialog stays open afterwards, so terms can be chained with the And, Or and group
  // buttons.
  return {"select active 6002 " + field, "select active 6003 " + Quoted(OperatorEntry(op)),
          "type active 5802 " + Quoted(value), "click active 8006"};
}

// Taking whole vectors lets a test mix helper results with short braced lists of commands in one
// call, in the order they are to run.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Fits a run in which no advanced expression has been executed yet. After one has, Select Records
// opens the advanced dialog directly and the wait for the simple one would not be met; the Cancel
// test therefore uses kOpenSelect with kAdvancedShown instead.
const std::vector<std::string> kOpenAdvanced = {kOpenSelect, kSimpleShown, "click active 8011",
                                                kAdvancedShown};

// `n` counts the selection queries of the run from 0. If there are too few answers, the returned
// text names the missing one, so the comparison fails readably instead of reading past the end.
std::string Selection(const RunResult& r, std::size_t n, const std::string& key) {
  std::vector<std::string> lines = Lines(r.log, "selection");
  return n < lines.size() ? Field(lines[n], key) : "<no selection " + std::to_string(n) + ">";
}

// The items of a list query: item0, item1, ...
std::vector<std::string> Items(const std::string& line) {
  std::vector<std::string> out;
  // atoi gives 0 for text that does not start with a number, which makes the result an empty list.
  int count = std::atoi(Field(line, "count").c_str());
  for (int i = 0; i < count; ++i) out.push_back(Field(line, "item" + std::to_string(i)));
  return out;
}

struct SelectCase {
  const char* what;
  std::vector<std::string> dialog;  // from opening Select Records to the button that ends it
  // Only the pointer is kept, so a string built at run time has to outlive the RunCases call, as
  // hostile_company does.
  const char* expression;           // FilterExpression afterwards
  // When nothing matches or nothing is chosen, these are all the visible records, not an empty
  // list.
  std::vector<int> selected;        // the records the view walks through
  std::vector<std::string> boxes;   // messages shown
  // Defaulted so that a case can leave it out; it has to remain the last member for that to work
  // with positional initialisers.
  std::vector<std::string> before = {};  // commands ahead of Select Records
};

// Five Address Book records, 2 and 5 marked for deletion, each dated (01/01/93 unless shown):
//   1 Adams      Acme                   LIST1  04/07/93
//   2 Goldsmith  (blank)                LIST2  marked
//   3 Smithers   Gold Co                LIST3
//   4 SMITH      (blank)                LIST2
//   5 Smith      x") .OR. .T. .OR. ("y  LIST1  marked
class Select : public ProgramTest {
 protected:
  // The base class goes first because home_ is used straight after it. Date Format=2 has dates
  // typed day first: 4/7/93 is 4 July 1993, the 19930704 of record 1, whereas month first would be
  // 7 April and match no record.
  void SetUp() override {
    ProgramTest::SetUp();
    table_ = (home_ / "velradd.dbf").string();
    WriteSettings("[ZUD]\nLastDbfName=" + table_ + "\nLastDbfType=         0\nDate Format=2\n");
    // The names separate the matching rules. "smith" in either case is found in records 2 to 5,
    // "Smith" exactly only in Smithers and Smith, and "SMITH" exactly only in record 4. Record 5's
    // company contains kHostile, so a search for that text as plain text has one match.
    MakeTable(table_, kAddressBook,
              {{{"LAST", "Adams"}, {"COMPANY", "Acme"}, {"LIST1", "T"}, {"DATE", "19930704"}},
               {{"LAST", "Goldsmith"}, {"LIST2", "T"}, {"DATE", "19930101"}},
               {{"LAST", "Smithers"}, {"COMPANY", "Gold Co"}, {"LIST3", "T"}, {"DATE", "19930101"}},
               {{"LAST", "SMITH"}, {"LIST2", "T"}, {"DATE", "19930101"}},
               {{"LAST", "Smith"}, {"COMPANY", std::string("x") + kHostile + "y"},
                {"LIST1", "T"}, {"DATE", "19930101"}}});
    // Marked records are still walked through, which is why an unfiltered walk expects 1 to 5;
    // menu command 4204 hides them and leaves 1, 3 and 4.
    MarkDeleted(table_, {2, 5});
  }

  // Each case from start-up: the dialog, then the expression and the records walked through.
  void RunCases(const std::vector<SelectCase>& cases) {
    for (const SelectCase& c : cases) {
      std::vector<std::string> commands = c.before;
      commands.insert(commands.end(), c.dialog.begin(), c.dialog.end());
      commands.push_back(kSelectGone);
      commands.push_back("selection");
      commands.push_back("menu view 4203");
      // Comes last because walking moves the current record. The 5 is the number of records in the
      // fixture's table and has to follow it if records are added.
      std::vector<std::string> walk = WalkCommands(5);
      commands.insert(commands.end(), walk.begin(), walk.end());
      RunResult r = Run(commands);
      EXPECT_EQ(r.status, 0) << c.what;
      EXPECT_EQ(Selection(r, 0, "expression"), c.expression) << c.what;
      EXPECT_EQ(VisitedRecords(r.log), c.selected) << c.what;
      EXPECT_EQ(MessageBoxes(r), c.boxes) << c.what;
      // A selection is active when an expression was built and some record satisfies it.
      const bool all = std::string(c.expression).empty() ||
                       std::find(c.boxes.begin(), c.boxes.end(), kNoMatch) != c.boxes.end();
      // The expression alone does not decide this: with deleted records hidden, "deleted()" is
      // still reported as the expression but matches nothing, so active is 0 and Show All Records
      // is ticked. Cases stopped by an invalid date have an empty expression and end the same way.
      EXPECT_EQ(Selection(r, 0, "active"), all ? "0" : "1") << c.what;
      std::vector<std::string> menu = Lines(r.log, "menu");
      // An assertion, since menu[0] is read next. It leaves RunCases at once, so the cases after a
      // failing one are not run.
      ASSERT_EQ(menu.size(), 1u) << c.what;
      EXPECT_EQ(Field(menu[0], "checked"), all ? "1" : "0") << c.what << ": Show All Records";
    }
  }

  std::string table_;
};

TEST_F(Select, TheSimpleDialogBuildsTheExpressionAndSelectsItsRecords) {
  const std::vector<std::string> hide_deleted = {"choose view 4204"};
  // Each typed quote is doubled inside the literal. With the literal's own quote in front, the
  // leading quote of kHostile turns into three.
  const std::string hostile_company =
      R"(upper(""") .OR. .T. .OR. (""")$upper(COMPANY))";
  // Expected records follow from the fixture: sublist 2 with Deleted Records Only gives 2 alone,
  // as record 4 is in the sublist but not marked. A ticked sublist has no effect once a text is
  // typed. The chr(34) case needs the R"x( delimiter because its expression contains a parenthesis
  // followed by a quote, which would end a plain raw string.
  RunCases(
      {
          {"a name anywhere, letters in either case", SimpleLines({"LAST", "smith"}),
           R"(upper("smith")$upper(LAST))", {2, 3, 4, 5}, {}},
          {"Match Case", SimpleLines({"LAST", "Smith", true}), R"("Smith"$LAST)", {3, 5}, {}},
          {"two double quotes: the blank companies", SimpleLines({"COMPANY", "\"\""}),
           "empty(COMPANY)", {2, 4}, {}},
          {"sublist 2 and Deleted Records Only", SimpleLines({"LAST", "", false, true, 2}),
           "list2=.t..and.deleted()", {2}, {}},
          {"Deleted Records Only alone", SimpleLines({"LAST", "", false, true}), "deleted()",
           {2, 5}, {}},
          {"Deleted Records Only with Hide Deleted: nothing visible",
           SimpleLines({"LAST", "", false, true}), "deleted()", {1, 3, 4},
           {"Show only records: No records found"}, hide_deleted},
          {"nothing chosen: OK changes nothing", SimpleLines({"LAST", ""}), "", {1, 2, 3, 4, 5},
           {}},
          {"a text with a ticked sublist selects by the text", SimpleLines({"LAST", "smith", false,
           false, 1}), R"(upper("smith")$upper(LAST))", {2, 3, 4, 5}, {}},
          {"a British date, rewritten", SimpleLines({"DATE", "4/7/93"}), R"(DATE=ctod("04/07/93"))",
           {1}, {}},
          {"an invalid date keeps the dialog open",
           Join({SimpleLines({"DATE", "31/02/93"}), {"window caption=\"Select Records\"",
                                                     "click active 2"}}),
           "", {1, 2, 3, 4, 5}, {"Error: Select Records: You must enter a date"}},
          {"typed condition syntax is one literal", SimpleLines({"COMPANY", kHostile}),
           hostile_company.c_str(), {5}, {}},
          {"the same text with Match Case", SimpleLines({"COMPANY", kHostile, true}),
           R"(""") .OR. .T. .OR. ("""$COMPANY)", {5}, {}},
          {"typed syntax no record holds selects nothing", SimpleLines({"LAST", kHostile}),
           R"(upper(""") .OR. .T. .OR. (""")$upper(LAST))", {1, 2, 3, 4, 5},
           {"Show only records: No records found"}},
          {"a typed function call is text", SimpleLines({"LAST", "chr(34)"}),
           R"x(upper("chr(34)")$upper(LAST))x", {1, 2, 3, 4, 5},
           {"Show only records: No records found"}},
      });
}

TEST_F(Select, TheAdvancedDialogBuildsCompoundExpressions) {
  // In the group case "smith" matches 2 to 5 and the group matches 2, 3 and 4, leaving 2, 3 and 4.
  // Without the parentheses the same records would come out, so it is the comparison of the
  // expression text that proves the group was written. Cases whose term is refused end with
  // Cancel, because no line was added to execute.
  RunCases(
      {
          {"sublist 1 or sublist 2",
           Join({kOpenAdvanced, Term("LIST1", "=", ".T."), {"click active 8005"},
                 Term("LIST2", "=", ".T."), {"click active 1"}}),
           "LIST1=.T..OR.LIST2=.T.", {1, 2, 4, 5}, {}},
          {"a company not blank", Join({kOpenAdvanced, Term("COMPANY", "<>", "\"\""),
                                        {"click active 1"}}),
           "!empty(COMPANY)", {1, 3, 5}, {}},
          {"a term and a group",
           Join({kOpenAdvanced, Term("LAST", "$", "smith"), {"click active 8004"},
                 {"click active 8013"}, Term("LIST2", "=", ".T."), {"click active 8005"},
                 Term("LIST3", "=", ".T."), {"click active 8014", "click active 1"}}),
           R"(upper("smith")$upper(LAST).AND.(LIST2=.T..OR.LIST3=.T.))", {2, 3, 4}, {}},
          {"Equal to with Match Case on a name",
           Join({kOpenAdvanced, {"check active 8201 1"}, Term("LAST", "=", "SMITH"),
                 {"click active 1"}}),
           R"(LAST="SMITH")", {4}, {}},
          {"a date, rewritten", Join({kOpenAdvanced, Term("DATE", "=", "4/7/93"),
                                      {"click active 1"}}),
           R"(DATE=ctod("04/07/93"))", {1}, {}},
          {"an empty value with Deleted Records Only",
           Join({kOpenAdvanced, {"check active 8215 1"}, Term("LAST", "$", ""),
                 {"click active 1"}}),
           "deleted()", {2, 5}, {}},
          {"typed condition syntax is one literal",
           Join({kOpenAdvanced, Term("COMPANY", "$", kHostile), {"click active 1"}}),
           R"(upper(""") .OR. .T. .OR. (""")$upper(COMPANY))", {5}, {}},
          {"a flag value other than .T. or .F. adds nothing",
           Join({kOpenAdvanced, Term("LIST2", "=", ".X."), {"click active 2"}}),
           "", {1, 2, 3, 4, 5}, {"Error: Select Records: You must enter .T. or .F."}},
          {"an invalid date adds nothing",
           Join({kOpenAdvanced, Term("DATE", "=", "31/02/93"), {"click active 2"}}),
           "", {1, 2, 3, 4, 5}, {"Error: Select Records: You must enter a date"}},
          {"an expression no record satisfies",
           Join({kOpenAdvanced, Term("LAST", "=", "Nobody"), {"click active 1"}}),
           R"(upper(LAST)=upper("Nobody"))", {1, 2, 3, 4, 5},
           {"Show only records: No records found"}},
      });
}

TEST_F(Select, AdvancedButtonsFollowTheLinesAfterEachCommand) {
  // The buttons whose state changes, in this order.
  const int kButtons[] = {1, 8006, 8013, 8004, 8005, 8014};
  // The buttons that are always enabled.
  const int kAlways[] = {2, 8003, 8012, 8007, 8201, 8215};
  // The steps run in one open dialog, each starting from the lines the previous one left, so they
  // cannot be reordered or removed singly. They pin these rules: an operator or an opening
  // parenthesis must be followed by a term, a group cannot be started inside a group, and Execute
  // stays disabled until the group is closed.
  struct Step {
    const char* what;
    std::vector<std::string> lines;
    const char* enabled;  // Execute, Add, Start Group, And, Or, End Group
  } steps[] = {
      {"opened with no lines", {}, "011000"},
      {"a term", Term("LAST", "$", "smith"), "100110"},
      {"And", {"click active 8004"}, "011000"},
      {"Start Group", {"click active 8013"}, "010000"},
      {"a term in the group", Term("LIST2", "=", ".T."), "000111"},
      {"Or in the group", {"click active 8005"}, "010000"},
      {"a bad flag value changes nothing", Term("LIST3", "=", ".X."), "010000"},
      {"another term in the group", Term("LIST3", "=", ".T."), "000111"},
      {"End Group", {"click active 8014"}, "100110"},
      {"Or", {"click active 8005"}, "011000"},
      {"an empty value adds nothing", Term("LAST", "$", " "), "011000"},
      {"New Expression", {"click active 8007"}, "011000"},
  };
  std::vector<std::string> commands = kOpenAdvanced;
  for (const Step& s : steps) {
    commands.insert(commands.end(), s.lines.begin(), s.lines.end());
    // Queries the changing buttons first and the constant ones second; the index arithmetic below
    // relies on this order.
    for (int id : kButtons) commands.push_back("state active " + std::to_string(id));
    for (int id : kAlways) commands.push_back("state active " + std::to_string(id));
    // The lines are listed at this one point, when the group is complete and before the next Or
    // changes them. The step is found by its label, so renaming the label would drop the query and
    // fail the check for one list.
    if (std::string(s.what) == "End Group") commands.push_back("items active 6004");
  }
  commands.insert(commands.end(), {"click active 2", kSelectGone, "selection"});
  RunResult r = Run(commands);
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> states = Lines(r.log, "state");
  // Six and six make 12 answers a step, or 144 for the 12 steps. Button b of step i is at i * 12 +
  // b, so End Group after the Start Group step, i = 3, is answer 41.
  constexpr std::size_t kPerStep = std::size(kButtons) + std::size(kAlways);
  // Stops the test before the loops below could index past the answers.
  ASSERT_EQ(states.size(), std::size(steps) * kPerStep);
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    std::string enabled;
    for (std::size_t b = 0; b < std::size(kButtons); ++b) {
      // Appends "0" or "1" for each button, building a string in the same form as the step's
      // expected one.
      enabled += Field(states[i * kPerStep + b], "enabled");
    }
    EXPECT_EQ(enabled, steps[i].enabled) << steps[i].what;
    for (std::size_t b = 0; b < std::size(kAlways); ++b) {
      EXPECT_EQ(Field(states[i * kPerStep + std::size(kButtons) + b], "enabled"), "1")
          << steps[i].what << ": " << kAlways[b];
    }
  }
  std::vector<std::string> items = Lines(r.log, "items");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(Items(items[0]),
            (std::vector<std::string>{R"(upper("smith")$upper(LAST))", ".AND.", "(",
                                      "\tLIST2=.T.", "\t.OR.", "\tLIST3=.T.", ")"}))
      << "the lines of a group begin with a tab";
  EXPECT_EQ(Selection(r, 0, "active"), "0") << "Cancel applies nothing";
  // The refused flag value is the sole message: the blank value of a later step is ignored
  // silently.
  EXPECT_EQ(MessageBoxes(r), std::vector<std::string>{"Error: Select Records: You must enter .T. or .F."});
}

TEST_F(Select, AdvancedOperatorsDependOnTheFieldType) {
  const std::vector<std::string> all = {"=", "<", ">", "<=", ">=", "<>", "$"};
  struct Row {
    const char* field;
    // Compared in list order, not as a set. Text takes every operator, a memo only Contains, a
    // date everything but Contains, and a flag only equality or inequality.
    std::vector<std::string> symbols;
  } rows[] = {
      {"LAST", all},
      {"MEMO", {"$"}},
      {"DATE", {"=", "<", ">", "<=", ">=", "<>"}},
      {"LIST3", {"=", "<>"}},
  };
  std::vector<std::string> commands = kOpenAdvanced;
  // This query makes items[0] the field list, so the operators of row i are found in items[i + 1].
  commands.push_back("items active 6002");
  for (const Row& row : rows) {
    commands.push_back(std::string("select active 6002 ") + row.field);
    commands.push_back("items active 6003");
  }
  commands.insert(commands.end(), {"click active 2", kSelectGone});
  RunResult r = Run(commands);
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> items = Lines(r.log, "items");
  ASSERT_EQ(items.size(), std::size(rows) + 1);
  std::vector<std::string> fields = Items(items[0]);
  // Must be an assertion, as fields[21] is read below.
  ASSERT_EQ(fields.size(), 26u) << "every field, the sublist flags too";
  EXPECT_EQ(fields.front(), "MR_MS");
  EXPECT_EQ(fields[21], "LIST1");
  EXPECT_EQ(fields.back(), "DATE");
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    std::vector<std::string> expected;
    for (const std::string& s : rows[i].symbols) expected.push_back(OperatorEntry(s));
    EXPECT_EQ(Items(items[i + 1]), expected) << rows[i].field;
    EXPECT_EQ(Field(items[i + 1], "selected"), "0") << rows[i].field << ": the first entry";
  }
}

TEST_F(Select, CancelKeepsTheLinesAndTheSelectionOfTheLastExecutedExpression) {
  // The run asks for the lines four times: after reopening, after adding a second term, after
  // cancelling that, and after cancelling New Expression. The selection is asked for three times:
  // after Execute and after the first two Cancels.
  std::vector<std::string> commands = Join({
      kOpenAdvanced, Term("LIST1", "=", ".T."), {"click active 1", kSelectGone, "selection"},
      // Select Records now opens the advanced dialog, with the executed lines.
      {kOpenSelect, kAdvancedShown, "items active 6004", "state active 1", "state active 8004"},
      {"click active 8005"}, Term("LIST2", "=", ".T."), {"items active 6004", "click active 2",
      kSelectGone, "selection", "menu view 4203"},
      {kOpenSelect, kAdvancedShown, "items active 6004", "click active 8007", "click active 2",
       kSelectGone, "selection"},
      {kOpenSelect, kAdvancedShown, "items active 6004", "click active 2", kSelectGone},
  });
  // Walks at the very end, after three Cancels, so the records visited show what the selection
  // really is by then.
  std::vector<std::string> walk = WalkCommands(5);
  commands.insert(commands.end(), walk.begin(), walk.end());
  RunResult r = Run(commands);
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> items = Lines(r.log, "items");
  ASSERT_EQ(items.size(), 4u);
  const std::vector<std::string> executed = {"LIST1=.T."};
  EXPECT_EQ(Items(items[0]), executed) << "reopened with the executed lines";
  EXPECT_EQ(Field(items[0], "selected"), "0") << "the first line selected";
  EXPECT_EQ(Items(items[1]), (std::vector<std::string>{"LIST1=.T.", ".OR.", "LIST2=.T."}));
  EXPECT_EQ(Items(items[2]), executed) << "the edits before Cancel are forgotten";
  EXPECT_EQ(Items(items[3]), executed) << "so is New Expression before Cancel";
  std::vector<std::string> states = Lines(r.log, "state");
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(Field(states[0], "enabled"), "1") << "Execute Filter, as after a term";
  EXPECT_EQ(Field(states[1], "enabled"), "1") << "And, as after a term";
  for (std::size_t n = 0; n < 3; ++n) {
    EXPECT_EQ(Selection(r, n, "expression"), "LIST1=.T.") << n;
    EXPECT_EQ(Selection(r, n, "active"), "1") << n << ": the selection stays";
  }
  ASSERT_EQ(Lines(r.log, "menu").size(), 1u);
  EXPECT_EQ(Field(Lines(r.log, "menu")[0], "checked"), "0") << "Show All Records stays clear";
  // Records 1 and 5 are those of sublist 1. Had the cancelled LIST2 term been applied, 2 and 4
  // would be here too.
  EXPECT_EQ(VisitedRecords(r.log), (std::vector<int>{1, 5}));
}

TEST_F(Select, ShowAllRecordsIsTickedExactlyWhileNoSelectionIsActive) {
  // Selecting "smith" again before "Nobody" matters: the failed search then has an active
  // selection to end, rather than starting from all records.
  std::vector<std::string> commands = Join({
      {"menu view 4203"},
      SimpleLines({"LAST", "smith"}),
      {kSelectGone, "click view 8113", "status", "menu view 4203"},
      // Cancel leaves the selection and its tick alone.
      {kOpenSelect, kSimpleShown, "click active 2", kSelectGone, "menu view 4203"},
      {"choose view 4203", "status", "menu view 4203", "selection"},
      // A selection that matches nothing ends with the tick.
      SimpleLines({"LAST", "smith"}),
      {kSelectGone},
      SimpleLines({"LAST", "Nobody"}),
      {kSelectGone, "menu view 4203", "selection"},
  });
  RunResult r = Run(commands);
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> menu = Lines(r.log, "menu");
  ASSERT_EQ(menu.size(), 5u);
  // In query order: at the start, with a selection, after Cancel, after Show All Records, and
  // after the search without a match.
  const char* ticks[] = {"1", "0", "0", "1", "1"};
  for (std::size_t i = 0; i < menu.size(); ++i) EXPECT_EQ(Field(menu[i], "checked"), ticks[i]) << i;
  std::vector<std::string> status = Lines(r.log, "status");
  ASSERT_EQ(status.size(), 2u);
  // "smith" selects 2 to 5, and one click on 8113 moves from 2 to 3. Show All Records then has to
  // stay at 3 instead of returning to record 1.
  EXPECT_EQ(RecordShown(Field(status[0], "text")), 3) << "the second selected record";
  EXPECT_EQ(RecordShown(Field(status[1], "text")), 3) << "Show All keeps the current record";
  EXPECT_EQ(Selection(r, 0, "active"), "0");
  EXPECT_EQ(Selection(r, 1, "active"), "0");
  EXPECT_EQ(MessageBoxes(r), std::vector<std::string>{"Show only records: No records found"});
}

TEST_F(Select, AGenericTableHasItsOwnFieldsAndNoMatchMessage) {
  const std::string generic = (home_ / "notes.dbf").string();
  // Replaces the settings written by SetUp, so the program opens this table; the type is 1 to go
  // with the kGeneric layout, where the address book has 0.
  WriteSettings("[ZUD]\nLastDbfName=" + generic + "\nLastDbfType=         1\n");
  MakeTable(generic, kGeneric,
            {{{"LINE1", "Alpha"}, {"DATE", "19930101"}}, {{"LINE1", "Beta"}, {"DATE", "19930101"}}});
  // The first search is spelled out because the field list is queried while the dialog is open,
  // which SimpleLines leaves no room for.
  RunResult r = Run(Join({{kOpenSelect, kSimpleShown, "items active 6002"},
                          {"select active 6002 LINE1", "type active 5802 zzz", "click active 1",
                           kSelectGone, "selection"},
                          SimpleLines({"LINE1", "bet"}),
                          {kSelectGone, "selection", "status"}}));
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> items = Lines(r.log, "items");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(Items(items[0]), (std::vector<std::string>{"LINE1", "LINE2", "LINE3", "LINE4", "LINE5",
                                                       "LINE6", "MEMO", "DATE"}));
  // A generic table reports no match with its own message, so kNoMatch does not apply here.
  EXPECT_EQ(MessageBoxes(r), std::vector<std::string>{
                          "There are no records that match: There are no records that match"});
  EXPECT_EQ(Selection(r, 0, "active"), "0");
  EXPECT_EQ(Selection(r, 1, "expression"), R"(upper("bet")$upper(LINE1))");
  EXPECT_EQ(Selection(r, 1, "active"), "1");
  // "bet" finds Beta because both sides are put in upper case, and the view moves to it as record
  // 2.
  EXPECT_EQ(RecordShown(Field(Lines(r.log, "status")[0], "text")), 2);
}

}  // namespace
}  // namespace rostelle::e2e
