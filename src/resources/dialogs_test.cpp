// The record views' templates: every control inside the dialog and above the status strip, no
// two controls overlapping, group members wholly inside their group, the tab order, and a
// picture of each view (ROSTELLE_GRAB_DIR keeps them for a look).
#include "resources/dialogs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/qt/test_support.h"
#include "resources/command_ids.h"

namespace rostelle::res {
namespace {

using win::DialogItem;
using win::DialogTemplate;

struct View {
  const char* name;
  const DialogTemplate* tmpl;
  int cx, cy;
  const char* caption;
  std::vector<int> tab_order;  // fields, then the buttons
};

const std::vector<View>& Views() {
  static const std::vector<View> views = {
      {"DIALOG_1", &DIALOG_1, 353, 270, "Address Book",
       {5007, 5008, 5009, 5010, 5011, 5012, 5005, 5006, 5013, 5014, 5015, 5016, 5017,
        5022, 5001, 5003, 5002, 5004, 5018, 5019, 5020, 8204, 8205, 8206, 5207, 5023,
        8111, 8112, 8113, 8114, 8119, 8115, 8116, 8117, 8120, 8118}},
      {"DIALOG_2", &DIALOG_2, 282, 120, "Address Book",
       {5007, 5008, 5009, 5010, 5011, 5005, 5006, 5001, 5002, 5003, 5004, 8111, 8112,
        8113, 8114, 8119, 8115, 8116, 8117, 8120, 8118}},
      {"DIALOG_3", &DIALOG_3, 276, 173, "Address Book (Generic)",
       {5201, 5202, 5203, 5204, 5205, 5206, 5207, 5023, 8111, 8112, 8113, 8114, 8119,
        8115, 8116, 8117, 8120}},
  };
  return views;
}

bool IsGroup(const DialogItem& i) {
  return std::string(i.class_name) == "BUTTON" && (i.style & win::BS_TYPEMASK) == win::BS_GROUPBOX;
}
bool Overlap(const DialogItem& a, const DialogItem& b) {
  return a.x < b.x + b.cx && b.x < a.x + a.cx && a.y < b.y + b.cy && b.y < a.y + a.cy;
}
bool Inside(const DialogItem& inner, const DialogItem& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.cx <= outer.x + outer.cx &&
         inner.y + inner.cy <= outer.y + outer.cy;
}

TEST(DialogTemplatesTest, SizeCaptionFontAndStyle) {
  for (const View& v : Views()) {
    EXPECT_EQ(v.tmpl->cx, v.cx) << v.name;
    EXPECT_EQ(v.tmpl->cy, v.cy) << v.name;
    EXPECT_STREQ(v.tmpl->caption, v.caption) << v.name;
    EXPECT_STREQ(v.tmpl->font_name, "Helv") << v.name;
    EXPECT_EQ(v.tmpl->font_size, 8) << v.name;
    for (win::DWORD bit : {win::WS_POPUP, win::WS_VISIBLE, win::WS_CAPTION, win::WS_SYSMENU,
                           win::WS_MINIMIZEBOX}) {
      EXPECT_TRUE(v.tmpl->style & bit) << v.name << " style bit " << bit;
    }
    EXPECT_NE(v.tmpl->menu, nullptr) << v.name;
  }
}

TEST(DialogTemplatesTest, ControlsStayInsideAndAboveTheStatusStrip) {
  for (const View& v : Views()) {
    for (const DialogItem& i : v.tmpl->items) {
      EXPECT_GE(i.x, 0) << v.name << " item " << i.id << " " << i.text;
      EXPECT_GE(i.y, 0) << v.name << " item " << i.id << " " << i.text;
      EXPECT_LE(i.x + i.cx, v.cx) << v.name << " item " << i.id << " " << i.text;
      EXPECT_LE(i.y + i.cy, v.cy - kStatusStripHeight) << v.name << " item " << i.id << " "
                                                       << i.text;
    }
  }
}

TEST(DialogTemplatesTest, NoControlsOverlapAndGroupsHoldTheirMembersWhole) {
  for (const View& v : Views()) {
    const auto& items = v.tmpl->items;
    for (size_t a = 0; a < items.size(); ++a) {
      for (size_t b = a + 1; b < items.size(); ++b) {
        const DialogItem& x = items[a];
        const DialogItem& y = items[b];
        if (IsGroup(x) && IsGroup(y)) {
          EXPECT_FALSE(Overlap(x, y)) << v.name << ": groups " << x.text << " / " << y.text;
        } else if (IsGroup(x) || IsGroup(y)) {
          const DialogItem& g = IsGroup(x) ? x : y;
          const DialogItem& m = IsGroup(x) ? y : x;
          EXPECT_TRUE(!Overlap(g, m) || Inside(m, g))
              << v.name << ": " << m.id << " " << m.text << " straddles group " << g.text;
        } else {
          EXPECT_FALSE(Overlap(x, y)) << v.name << ": " << x.id << " " << x.text << " overlaps "
                                      << y.id << " " << y.text;
        }
      }
    }
  }
}

TEST(DialogTemplatesTest, TabOrderIsTheFieldOrderThenTheButtons) {
  for (const View& v : Views()) {
    std::vector<int> order;
    for (const DialogItem& i : v.tmpl->items) {
      if (i.id < 0 || std::string(i.class_name) == "STATIC") continue;
      EXPECT_TRUE(i.style & win::WS_TABSTOP) << v.name << " " << i.id;
      order.push_back(i.id);
    }
    EXPECT_EQ(order, v.tab_order) << v.name;
  }
}

TEST(DialogTemplatesTest, EditAndCheckBoxStyles) {
  for (const View& v : Views()) {
    for (const DialogItem& i : v.tmpl->items) {
      std::string cls = i.class_name;
      if (cls == "EDIT" && i.id == ids::kMemo) {
        EXPECT_EQ(i.style & (win::ES_MULTILINE | win::WS_VSCROLL | win::ES_AUTOVSCROLL |
                             win::WS_BORDER),
                  win::ES_MULTILINE | win::WS_VSCROLL | win::ES_AUTOVSCROLL | win::WS_BORDER)
            << v.name;
      } else if (cls == "EDIT") {
        EXPECT_EQ(i.style & (win::ES_MULTILINE | win::ES_AUTOHSCROLL | win::WS_BORDER),
                  win::ES_AUTOHSCROLL | win::WS_BORDER)
            << v.name << " " << i.id;
      } else if (i.id >= ids::kList1 && i.id <= ids::kList3) {
        EXPECT_EQ(i.style & win::BS_TYPEMASK, win::BS_AUTOCHECKBOX) << v.name << " " << i.id;
      }
    }
  }
}

win::BOOL PlainProc(win::HWND, win::UINT message, win::WPARAM, win::LPARAM) {
  return message == win::WM_INITDIALOG ? win::TRUE : win::FALSE;
}

class DialogPictureTest : public win::testing::PlatformTest {};

// At the real font metrics the strip of 26 pixels is free and the view can be pictured.
TEST_F(DialogPictureTest, EachViewKeepsItsStatusStripFreeAndCanBeGrabbed) {
  const char* keep = std::getenv("ROSTELLE_GRAB_DIR");
  for (const View& v : Views()) {
    win::POINT units = win::DialogBaseUnits(v.tmpl->font_name, v.tmpl->font_size);
    int client_bottom = v.cy * units.y / 8;
    for (const DialogItem& i : v.tmpl->items) {
      EXPECT_LE((i.y + i.cy) * units.y / 8, client_bottom - 26) << v.name << " " << i.id;
    }
    win::HWND dialog = win::CreateDialog(nullptr, v.tmpl, nullptr, PlainProc);
    ASSERT_NE(dialog, nullptr) << v.name;
    win::testing::Pump();
    std::filesystem::path png =
        (keep ? std::filesystem::path(keep) : dir_) / (std::string(v.name) + ".png");
    EXPECT_TRUE(win::GrabWindow(dialog, png.c_str())) << v.name;
    EXPECT_GT(std::filesystem::file_size(png), 0u) << v.name;
    EXPECT_TRUE(win::testing::PictureShowsDrawing(png)) << v.name << ": the grab is blank";
    win::DestroyWindow(dialog);
  }
}

}  // namespace
}  // namespace rostelle::res
