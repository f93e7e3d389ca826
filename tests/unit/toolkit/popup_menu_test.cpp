#include "app/toolkit/popup_menu.h"

#include <gtest/gtest.h>

#include "app/platform/recording_platform.h"

namespace velmora::toolkit {
namespace {

class PopupMenuTest : public ::testing::Test {
 protected:
  PopupMenuTest() {
    for (const char* text : {"one", "two", "three", "four"}) {
      const std::string t = text;
      menu.Add({t, false, false, [this, t] {
                  // The popup has closed by the time the handler runs.
                  selected.push_back(t + " after " + platform.calls.back());
                }});
    }
  }
  platform::RecordingPlatform platform;
  PopupMenu menu{"menu"};
  std::vector<std::string> selected;
};

TEST_F(PopupMenuTest, IsBuiltAnewFromTheItemsEachTime) {
  menu.SetChecked(1, true);
  menu.PopUp(platform);
  ASSERT_EQ(platform.last_menu.size(), 4u);
  EXPECT_EQ(platform.last_menu[1].text, "two");
  EXPECT_TRUE(platform.last_menu[1].checked);
  menu.SetChecked(1, false);
  menu.SetChecked(3, true);
  menu.PopUp(platform);
  EXPECT_FALSE(platform.last_menu[1].checked);
  EXPECT_TRUE(platform.last_menu[3].checked);
}

TEST_F(PopupMenuTest, TheChosenItemsEventFollowsOnlyAChoice) {
  platform.menu_choice = std::nullopt;
  EXPECT_EQ(menu.PopUp(platform), std::nullopt);
  EXPECT_TRUE(selected.empty());
  platform.menu_choice = 2;
  EXPECT_EQ(menu.PopUp(platform), 2u);
  EXPECT_EQ(selected, std::vector<std::string>{"three after PopUpMenu(4 items)"});
}

TEST_F(PopupMenuTest, HiddenItemsAreLeftOutAndChoicesStillFindTheirItem) {
  menu.item(0).hidden = true;
  platform.menu_choice = 0;
  EXPECT_EQ(menu.PopUp(platform), 1u);
  EXPECT_EQ(platform.last_menu.front().text, "two");
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0].substr(0, 3), "two");
  platform.menu_choice = 7;  // an answer beyond the entries chooses nothing
  EXPECT_EQ(menu.PopUp(platform), std::nullopt);
}

}  // namespace
}  // namespace velmora::toolkit
