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
      menu_.Add({t, false, false, [this, t] {
                   // The popup has closed by the time the handler runs.
                   selected_.push_back(t + " after " + platform_.calls.back());
                 }});
    }
  }
  platform::RecordingPlatform platform_;
  PopupMenu menu_{"menu"};
  std::vector<std::string> selected_;
};

TEST_F(PopupMenuTest, IsBuiltAnewFromTheItemsEachTime) {
  menu_.SetChecked(1, true);
  menu_.PopUp(platform_);
  ASSERT_EQ(platform_.last_menu.size(), 4u);
  EXPECT_EQ(platform_.last_menu[1].text, "two");
  EXPECT_TRUE(platform_.last_menu[1].checked);
  menu_.SetChecked(1, false);
  menu_.SetChecked(3, true);
  menu_.PopUp(platform_);
  EXPECT_FALSE(platform_.last_menu[1].checked);
  EXPECT_TRUE(platform_.last_menu[3].checked);
}

TEST_F(PopupMenuTest, TheChosenItemsEventFollowsOnlyAChoice) {
  platform_.menu_choice = std::nullopt;
  EXPECT_EQ(menu_.PopUp(platform_), std::nullopt);
  EXPECT_TRUE(selected_.empty());
  platform_.menu_choice = 2;
  EXPECT_EQ(menu_.PopUp(platform_), 2u);
  EXPECT_EQ(selected_, std::vector<std::string>{"three after PopUpMenu(4 items)"});
}

TEST_F(PopupMenuTest, HiddenItemsAreLeftOutAndChoicesStillFindTheirItem) {
  menu_.item(0).hidden = true;
  platform_.menu_choice = 0;
  EXPECT_EQ(menu_.PopUp(platform_), 1u);
  EXPECT_EQ(platform_.last_menu.front().text, "two");
  ASSERT_EQ(selected_.size(), 1u);
  EXPECT_EQ(selected_[0].substr(0, 3), "two");
  platform_.menu_choice = 7;  // an answer beyond the entries chooses nothing
  EXPECT_EQ(menu_.PopUp(platform_), std::nullopt);
}

}  // namespace
}  // namespace velmora::toolkit
