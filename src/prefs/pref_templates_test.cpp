// The two Preferences templates: everything inside the dialog, nothing overlapping, every box
// and radio button inside its group, name boxes that do not scroll past what they show, and
// the live dialogs with their texts (grabbed to PNG files in the build directory).
#include "prefs/pref_templates.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <filesystem>
#include <string>
#include <vector>

#include "prefs/prefs_test_support.h"
#include "shell/state/shell_state.h"

namespace rostelle {
namespace {

using win::DialogItem;
using win::DialogTemplate;

// Pairs a template with the name printed in failure messages, so a failing check in a shared loop
// tells which dialog it came from.
struct Case {
  const char* name;
  const DialogTemplate* tmpl;
};
// Holds addresses, not copies: the templates are built at start-up in another source file, and the
// order between files is not fixed. Nothing may read through these pointers before the tests run.
const Case kTemplates[] = {{"DialogPref", &DialogPref}, {"DialogPrefGen", &DialogPrefGen}};

// Group boxes, radio buttons and push buttons share the class "BUTTON"; the type is a number in
// the low style bits. It must be masked and compared whole, because the type values share bits and
// a plain AND would mix them up.
bool IsGroup(const DialogItem& item) {
  return std::string(item.class_name) == "BUTTON" &&
         (item.style & win::BS_TYPEMASK) == win::BS_GROUPBOX;
}
bool IsEdit(const DialogItem& item) { return std::string(item.class_name) == "EDIT"; }
bool IsRadio(const DialogItem& item) {
  return std::string(item.class_name) == "BUTTON" &&
         (item.style & win::BS_TYPEMASK) == win::BS_RADIOBUTTON;
}

// Shared edges count as inside.
bool Inside(const DialogItem& inner, const DialogItem& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.cx <= outer.x + outer.cx &&
         inner.y + inner.cy <= outer.y + outer.cy;
}
// The comparisons are strict, so items that merely touch do not overlap: a box at y 16 with height
// 12 and another at y 28 pass.
bool Overlap(const DialogItem& a, const DialogItem& b) {
  return a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + b.cy && b.y < a.y + a.cy;
}
std::string Describe(const DialogItem& item) {
  return std::string(item.class_name) + " " + std::to_string(item.id) + " \"" + item.text + "\"";
}

TEST(PrefTemplatesTest, EveryItemFitsInsideTheDialogWithAMargin) {
  for (const Case& c : kTemplates) {
    // Leaves 2 units free on each side. For the 248 by 130 dialog the frame runs from (2, 2) to
    // (246, 128).
    DialogItem frame{"", -1, "", 2, 2, c.tmpl->cx - 4, c.tmpl->cy - 4, 0};
    for (const DialogItem& item : c.tmpl->items) {
      EXPECT_TRUE(Inside(item, frame)) << c.name << ": " << Describe(item);
    }
  }
}

TEST(PrefTemplatesTest, NoTwoControlsOverlapOutsideTheirGroupBoxes) {
  for (const Case& c : kTemplates) {
    const std::vector<DialogItem>& items = c.tmpl->items;
    for (size_t i = 0; i < items.size(); ++i) {
      for (size_t j = i + 1; j < items.size(); ++j) {
        if (IsGroup(items[i]) != IsGroup(items[j])) continue;  // a group holds its controls
        EXPECT_FALSE(Overlap(items[i], items[j]))
            << c.name << ": " << Describe(items[i]) << " and " << Describe(items[j]);
      }
    }
  }
}

TEST(PrefTemplatesTest, NameBoxesSitInTheNamesGroupsAndRadiosInTheDateGroup) {
  for (const Case& c : kTemplates) {
    int edits = 0, radios = 0;
    for (const DialogItem& item : c.tmpl->items) {
      if (!IsEdit(item) && !IsRadio(item)) continue;
      // The Address Book has two groups with the id kNamesGroup, so the search below accepts
      // either one. The first sublist box, at y 78, lies outside "&User Names" (4 to 62) but
      // inside "&Sublist Names" (66 to 124).
      int group_id = IsEdit(item) ? pref::kNamesGroup : pref::kDateGroup;
      bool held = false;
      for (const DialogItem& g : c.tmpl->items) {
        held = held || (IsGroup(g) && g.id == group_id && Inside(item, g));
      }
      EXPECT_TRUE(held) << c.name << ": " << Describe(item);
      // Low style bits have a different meaning for each window class, so the flag counts for edit
      // boxes only.
      EXPECT_FALSE(item.style & win::ES_AUTOHSCROLL && IsEdit(item))
          << c.name << ": " << Describe(item) << " would scroll past what it shows";
      (IsEdit(item) ? edits : radios)++;
    }
    // The exact counts keep the loop from passing on a template that has lost its controls.
    EXPECT_EQ(radios, 4) << c.name;
    EXPECT_EQ(edits, 6) << c.name;
  }
}

// The radio buttons are one tab group; the mark moves only where the program puts it.
TEST(PrefTemplatesTest, RadioButtonsFormOneGroupOfManualButtons) {
  for (const Case& c : kTemplates) {
    std::vector<const DialogItem*> radios;
    for (const DialogItem& item : c.tmpl->items) {
      // Automatic radio buttons are collected too, so that one slipping in is reported by the type
      // check below and not just as a wrong count.
      if (std::string(item.class_name) == "BUTTON" &&
          ((item.style & win::BS_TYPEMASK) == win::BS_RADIOBUTTON ||
           (item.style & win::BS_TYPEMASK) == win::BS_AUTORADIOBUTTON)) {
        radios.push_back(&item);
      }
    }
    ASSERT_EQ(radios.size(), 4u) << c.name;
    for (size_t i = 0; i < radios.size(); ++i) {
      EXPECT_EQ(radios[i]->style & win::BS_TYPEMASK, win::BS_RADIOBUTTON) << c.name << " " << i;
      // WS_GROUP starts a group that lasts until the next item with that style; on a later radio
      // button it would split the four.
      EXPECT_EQ((radios[i]->style & win::WS_GROUP) != 0, i == 0) << c.name << " " << i;
      if (i > 0) {
        // The pointers lead into one contiguous vector, so a difference of 1 means direct
        // neighbours.
        EXPECT_EQ(radios[i] - radios[i - 1], 1) << c.name << ": radios listed one after another";
      }
    }
  }
}

namespace wt = win::testing;
using testing::Click;
using testing::kAddressBook;
using testing::kGeneric;
using testing::PrefsTest;
using testing::Text;
using testing::Type;
using win::HWND;

// A name box takes no more than it shows: typing past its width stops at the limit, and a
// line of that many average characters fits inside the box.
TEST_F(PrefsTest, NameBoxesHoldOnlyWhatTheyShow) {
  for (int kind : {kAddressBook, kGeneric}) {
    int first = kind == kAddressBook ? pref::kUser1Box : pref::kLine1Box;
    std::string typed;
    int text_width = 0, room = 0;
    // Run must call this before it returns: the results go into locals that are checked once the
    // dialog has been closed with OK.
    Run(kind, [&](HWND dialog) {
      Type(dialog, first, "A name much longer than any box could ever show");
      typed = Text(dialog, first);
      auto* edit = qobject_cast<QLineEdit*>(wt::WidgetOf(win::GetDlgItem(dialog, first)));
      ASSERT_NE(edit, nullptr);
      QFontMetrics metrics(edit->font());
      // The limit is (84 - 4) / 4 = 20 characters, which cuts the typed text to "A name much
      // longer t".
      text_width = metrics.averageCharWidth() * pref::kNameBoxChars;
      room =
          edit->contentsRect().width() - edit->textMargins().left() - edit->textMargins().right();
      Click(dialog, win::IDOK);
    });
    EXPECT_EQ(typed.size(), static_cast<size_t>(pref::kNameBoxChars)) << "kind " << kind;
    EXPECT_LE(text_width, room) << "kind " << kind;
    // OK must store the cut text unchanged in the first entry of the list for this kind.
    std::string stored = kind == kAddressBook ? UserNames[0] : LineNames[0];
    EXPECT_EQ(stored, typed) << "kind " << kind;
  }
}

// Shows every control with its text; the pictures are kept in the build directory to look at.
TEST_F(PrefsTest, DialogsShowTheirControlsAndCanBeGrabbed) {
  struct GrabCase {
    int kind;
    const char* file;
    std::vector<std::pair<int, const char*>> texts;
  };
  const std::vector<std::pair<int, const char*>> common = {
      {pref::kAmericanRadio, "mm/dd/yy (American)"},
      {pref::kBritishRadio, "dd/mm/yy (British)"},
      {pref::kGermanRadio, "dd.mm.yy (German)"},
      {pref::kItalianRadio, "dd-mm-yy (Italian)"},
      {pref::kDateGroup, "&Date Format"},
      {win::IDOK, "OK"},
      {win::IDCANCEL, "Cancel"}};
  const GrabCase cases[] = {{kAddressBook, "DialogPref.png", {{pref::kNamesGroup, "&User Names"}}},
                            {kGeneric, "DialogPrefGen.png", {{pref::kNamesGroup, "Line Names"}}}};
  for (const GrabCase& c : cases) {
    std::filesystem::path png = std::filesystem::path(ROSTELLE_PREFS_GRAB_DIR) / c.file;
    std::filesystem::remove(png);
    std::string caption;
    Run(c.kind, [&](HWND dialog) {
      caption = win::GetWindowTextString(dialog);
      for (const auto& [id, text] : common)
        EXPECT_EQ(Text(dialog, id), text) << c.file << " " << id;
      for (const auto& [id, text] : c.texts)
        EXPECT_EQ(Text(dialog, id), text) << c.file << " " << id;
      EXPECT_TRUE(win::GrabWindow(dialog, png.c_str())) << c.file;
      Click(dialog, win::IDCANCEL);
    });
    EXPECT_EQ(caption, "Preferences") << c.file;
    ASSERT_TRUE(std::filesystem::exists(png)) << c.file;
    EXPECT_GT(std::filesystem::file_size(png), 0u) << c.file;
    EXPECT_TRUE(win::testing::PictureShowsDrawing(png)) << c.file << ": the grab is blank";
  }
}

}  // namespace
}  // namespace rostelle
