// The menu resources: which commands each menu carries, the ticks they start with, the Edit
// popup's place, unique mnemonics per popup, and Ctrl texts that name the key the record view's
// controls really send for that command.
#include "resources/menus.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/qt/test_support.h"
#include "resources/command_ids.h"

namespace rostelle::res {
namespace {

using win::MenuItemTemplate;
using win::MenuTemplate;

void Collect(const std::vector<MenuItemTemplate>& items, std::vector<const MenuItemTemplate*>* out) {
  for (const MenuItemTemplate& item : items) {
    if (item.flags & win::MF_POPUP) {
      Collect(item.items, out);
    } else if (!(item.flags & win::MF_SEPARATOR)) {
      out->push_back(&item);
    }
  }
}

std::vector<const MenuItemTemplate*> Commands(const MenuTemplate& menu) {
  std::vector<const MenuItemTemplate*> out;
  for (const MenuItemTemplate& popup : menu.popups) Collect(popup.items, &out);
  return out;
}

std::multiset<int> Ids(const MenuTemplate& menu) {
  std::multiset<int> ids;
  for (const MenuItemTemplate* item : Commands(menu)) ids.insert(static_cast<int>(item->id));
  return ids;
}

// Every menu command of the record view, as the dispatcher knows them.
const std::set<int> kAddressBookCommands = {
    4001, 4002, 4003, 4004, 4005, 4006, 4007, 4008, 4009, 4010, 4011, 4012, 4013, 4014,
    4015, 4016, 4017, 4018, 4019, 4101, 4102, 4103, 4104, 4105, 4106, 4107, 4108, 4109,
    4110, 4111, 4112,
    4201, 4202, 4203, 4204, 4205, 4300, 4301, 4302, 4303, 4304, 4305, 4306, 4501, 4502,
    4503, 4504, 4505, 4506, 4601, 4602, 4603, 4605};

TEST(MenusTest, EachMenuCarriesItsCommandsOnce) {
  std::multiset<int> main_ids = Ids(MAIN_MENU);
  EXPECT_EQ(std::set<int>(main_ids.begin(), main_ids.end()), kAddressBookCommands);
  EXPECT_EQ(main_ids.size(), kAddressBookCommands.size()) << "an id appears twice";

  std::set<int> generic = kAddressBookCommands;
  for (int id : {4205, 4301, 4302, 4303, 4304, 4305, 4306, 4505, 4506}) generic.erase(id);
  generic.insert(4307);
  std::multiset<int> gen_ids = Ids(GENMAIN_MENU);
  EXPECT_EQ(std::set<int>(gen_ids.begin(), gen_ids.end()), generic);
  EXPECT_EQ(gen_ids.size(), generic.size()) << "an id appears twice";
}

TEST(MenusTest, PopupsComeInBarOrderWithEditSecond) {
  const std::vector<std::string> bar = {"&File", "&Edit", "&View", "&Sort", "&Tools", "&Help"};
  for (const MenuTemplate* menu : {&MAIN_MENU, &GENMAIN_MENU}) {
    ASSERT_EQ(menu->popups.size(), bar.size());
    for (size_t i = 0; i < bar.size(); ++i) EXPECT_EQ(menu->popups[i].text, bar[i]) << i;
    // The Edit popup is told apart by its position when it opens: it must hold the Edit
    // commands whose state is set then.
    std::vector<const MenuItemTemplate*> edit;
    Collect(menu->popups[1].items, &edit);
    std::set<int> edit_ids;
    for (const MenuItemTemplate* item : edit) edit_ids.insert(static_cast<int>(item->id));
    for (int id : {4101, 4102, 4104, 4106, 4108}) EXPECT_TRUE(edit_ids.count(id)) << id;
  }
}

TEST(MenusTest, OwnKindImportAndExportNameTheTableKind) {
  struct Case {
    const MenuTemplate* menu;
    const char* own_kind;
  } cases[] = {{&MAIN_MENU, "&Address Book..."}, {&GENMAIN_MENU, "&Generic..."}};
  for (const Case& c : cases) {
    for (const MenuItemTemplate* item : Commands(*c.menu)) {
      if (item->id == 4005 || item->id == 4006) {
        EXPECT_STREQ(item->text, c.own_kind) << item->id;
      }
    }
  }
}

// Ctrl letters and the commands the subclassed controls send for them.
const std::map<char, int> kCtrlLetters = {
    {'A', 4002}, {'B', 4110}, {'C', 4103}, {'D', 4106}, {'E', 4112}, {'F', 4107}, {'G', 4003},
    {'L', 4108}, {'N', 4105}, {'O', 4205}, {'P', 4007}, {'Q', 4008}, {'R', 4203}, {'S', 4202},
    {'T', 4201}, {'V', 4104}, {'X', 4102}, {'Y', 4111}, {'Z', 4101}};

TEST(MenusTest, CtrlTextsMatchTheKeysThatSendTheCommand) {
  for (const MenuTemplate* menu : {&MAIN_MENU, &GENMAIN_MENU}) {
    std::set<int> with_text;
    for (const MenuItemTemplate* item : Commands(*menu)) {
      std::string text = item->text;
      size_t tab = text.find('\t');
      if (tab == std::string::npos) continue;
      std::string key = text.substr(tab + 1);
      if (key == "F1") {
        EXPECT_EQ(item->id, 4601u);
        continue;
      }
      ASSERT_EQ(key.size(), 6u) << text;
      ASSERT_EQ(key.substr(0, 5), "Ctrl+") << text;
      auto it = kCtrlLetters.find(key[5]);
      ASSERT_NE(it, kCtrlLetters.end()) << text;
      EXPECT_EQ(static_cast<int>(item->id), it->second) << text;
      with_text.insert(static_cast<int>(item->id));
    }
    for (const auto& [letter, id] : kCtrlLetters) {
      if (menu == &GENMAIN_MENU && id == 4205) continue;
      EXPECT_TRUE(with_text.count(id)) << "Ctrl+" << letter << " not shown for " << id;
    }
  }
}

void CheckMnemonics(const std::vector<MenuItemTemplate>& items, const std::string& where) {
  std::set<char> seen;
  for (const MenuItemTemplate& item : items) {
    if (item.flags & win::MF_SEPARATOR) continue;
    std::string text = item.text;
    size_t amp = text.find('&');
    ASSERT_NE(amp, std::string::npos) << where << ": " << text << " has no mnemonic";
    ASSERT_LT(amp + 1, text.size()) << text;
    char m = static_cast<char>(std::toupper(static_cast<unsigned char>(text[amp + 1])));
    EXPECT_TRUE(seen.insert(m).second) << where << ": " << text << " repeats &" << m;
    if (item.flags & win::MF_POPUP) CheckMnemonics(item.items, where + " > " + text);
  }
}

TEST(MenusTest, MnemonicsAreUniqueWithinEachPopup) {
  CheckMnemonics(MAIN_MENU.popups, "MAIN_MENU");
  CheckMnemonics(GENMAIN_MENU.popups, "GENMAIN_MENU");
}

class LoadedMenuTest : public win::testing::PlatformTest {};

TEST_F(LoadedMenuTest, ShowAllRecordsAndRecordOrderStartTicked) {
  for (const MenuTemplate* menu : {&MAIN_MENU, &GENMAIN_MENU}) {
    win::HMENU loaded = win::LoadMenu(nullptr, menu);
    ASSERT_NE(loaded, nullptr);
    for (const MenuItemTemplate* item : Commands(*menu)) {
      win::UINT state = win::GetMenuState(loaded, item->id, win::MF_BYCOMMAND);
      ASSERT_NE(state, win::kMenuError) << item->id;
      bool ticked = item->id == 4203 || item->id == 4300;
      EXPECT_EQ((state & win::MF_CHECKED) != 0, ticked) << item->id;
      EXPECT_EQ(state & win::MF_GRAYED, 0u) << item->id;
    }
    win::DestroyMenu(loaded);
  }
}

}  // namespace
}  // namespace rostelle::res
