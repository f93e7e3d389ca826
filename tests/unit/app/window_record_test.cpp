#include "app/window_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::app {
namespace {

enum class K { kWindow, kBoard, kPictureBox, kButton, kLabel, kBrowser, kMenu };

K KindOf(const RecordObject& o) {
  return std::visit(
      [](const auto& s) {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, WindowKind>) return K::kWindow;
        if constexpr (std::is_same_v<T, DrawingBoardKind>) return K::kBoard;
        if constexpr (std::is_same_v<T, PictureBoxKind>) return K::kPictureBox;
        if constexpr (std::is_same_v<T, PictureButtonKind>) return K::kButton;
        if constexpr (std::is_same_v<T, TransparentLabelKind>) return K::kLabel;
        if constexpr (std::is_same_v<T, BrowserBoxKind>) return K::kBrowser;
        return K::kMenu;
      },
      o.settings);
}

TEST(WindowRecordTest, TheWindowAndItsControlsInRecordOrder) {
  struct Row {
    std::string_view name;
    K kind;
    std::string_view parent;
    Place place;
    bool visible;
    bool takes_focus;
    Pointer pointer;
    Events events;
  };
  const std::vector<Row> expected = {
      {"主窗口", K::kWindow, "", {50, 50, 752, 572}, true, false, Pointer::kArrow,
       Event::kCreated | Event::kActivated | Event::kDeactivated},
      {"图形按钮2", K::kButton, "主窗口", {669, 0, 77, 22}, false, false, Pointer::kArrow,
       Bind(Event::kClicked)},
      {"画板1", K::kBoard, "主窗口", {0, 0, 746, 543}, true, false, Pointer::kArrow, kNoEvents},
      {"图片框2", K::kPictureBox, "画板1", {252, 11, 242, 312}, false, false, Pointer::kArrow,
       kNoEvents},
      {"超文本浏览框2", K::kBrowser, "画板1", {0, -14, 750, 571}, true, true,
       Pointer::kSetByView, kNoEvents},
      {"透明标签_名", K::kLabel, "图片框2", {13, 32, 215, 34}, true, false, Pointer::kArrow,
       kNoEvents},
      {"透明标签_曲", K::kLabel, "图片框2", {11, 63, 220, 211}, true, false, Pointer::kArrow,
       Bind(Event::kLeftButtonPressed)},
      {"图形按钮1", K::kButton, "图片框2", {11, 5, 99, 27}, true, false, Pointer::kHand,
       Bind(Event::kClicked)},
      {"菜单", K::kMenu, "主窗口", {}, false, false, Pointer::kArrow, kNoEvents},
  };
  ASSERT_EQ(kWindowRecord.size(), 46u);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Row& row = expected[i];
    const RecordObject& o = kWindowRecord[i];
    SCOPED_TRACE(std::string(row.name));
    EXPECT_EQ(o.name, row.name);
    EXPECT_EQ(KindOf(o), row.kind);
    EXPECT_EQ(o.parent, row.parent);
    EXPECT_EQ(o.place, row.place);
    EXPECT_EQ(o.visible, row.visible);
    EXPECT_EQ(o.takes_focus, row.takes_focus);
    EXPECT_EQ(o.pointer, row.pointer);
    EXPECT_EQ(o.events, row.events);
  }
  for (const RecordObject& o : kWindowRecord) {
    EXPECT_FALSE(o.disabled) << o.name;
    if (const auto* m = std::get_if<MenuKind>(&o.settings)) {
      EXPECT_TRUE(m->shortcut.empty());
    }
  }
}

TEST(WindowRecordTest, WindowSettings) {
  const auto& w = std::get<WindowKind>(kWindowRecord[0].settings);
  EXPECT_EQ(w.title, "Velmora");
  EXPECT_EQ(w.outer_width, 752);
  EXPECT_EQ(w.outer_height, 572);
  EXPECT_TRUE(w.centred);
  EXPECT_TRUE(w.fixed_frame);
  EXPECT_TRUE(w.system_menu);
  EXPECT_TRUE(w.minimise_box);
  EXPECT_FALSE(w.maximise_box);
  EXPECT_TRUE(w.movable);
  EXPECT_TRUE(w.background_picture.empty());
  EXPECT_TRUE(w.background_music.empty());
  EXPECT_TRUE(w.rectangular);
  EXPECT_TRUE(w.drag_anywhere);
  EXPECT_TRUE(w.esc_closes);
  EXPECT_FALSE(w.enter_moves_focus);
  EXPECT_FALSE(w.f1_help);
  EXPECT_TRUE(w.in_taskbar);
  EXPECT_FALSE(w.always_on_top);
}

TEST(WindowRecordTest, LabelsAndButtonsLookAsTheyShould) {
  const TransparentLabelKind title{"微软雅黑", 14, 700, 134, false, LabelLines::kOneLine,
                                   true, 0x804000, "歌名"};
  const TransparentLabelKind score{"仿宋", 16, 400, 134, true,
                                   LabelLines::kLineBreaksAndWrapAtBlanks, false, 0x804000, "歌谱"};
  EXPECT_TRUE(std::get<TransparentLabelKind>(kWindowRecord[5].settings) == title);
  EXPECT_TRUE(std::get<TransparentLabelKind>(kWindowRecord[6].settings) == score);
  const auto& contact = std::get<PictureButtonKind>(kWindowRecord[1].settings);
  EXPECT_FALSE(contact.normal.empty());
  EXPECT_FALSE(contact.hover.empty());
  EXPECT_TRUE(contact.pressed.empty());
  EXPECT_TRUE(contact.disabled.empty());
  for (const auto* button : {&contact, &std::get<PictureButtonKind>(kWindowRecord[7].settings)}) {
    EXPECT_FALSE(button->toggle);
    EXPECT_TRUE(button->rectangular);
  }
  const auto& menu = std::get<PictureButtonKind>(kWindowRecord[7].settings);
  EXPECT_FALSE(menu.normal.empty());
  EXPECT_TRUE(menu.hover.empty() && menu.pressed.empty() && menu.disabled.empty());
  const auto& browser = std::get<BrowserBoxKind>(kWindowRecord[4].settings);
  EXPECT_EQ(browser.text_size, 2);
  EXPECT_TRUE(browser.address.empty());
}

TEST(WindowRecordTest, TheSongMenuIsHiddenWithItsItemsInMenuOrder) {
  const std::vector<std::string_view> songs = {
      "小星星", "同桌的你", "世上只有妈妈好", "生日快乐", "一闪一闪亮菁菁", "两只老虎",
      "月亮代表我的心", "童话", "菊花台", "心语心愿", "痴心绝对", "会呼吸的痛", "千千阙歌",
      "北京欢迎你", "青花瓷", "夜曲", "暗香", "遇见", "约定", "美丽的神话", "有没有人告诉你",
      "梁祝", "死了都要爱", "下一站天後", "一二三木頭人", "该死的温柔", "歌唱祖国",
      "男儿当自强", "唯一", "不想懂得", "知足", "城里的月光", "同一首歌", "哆啦A梦", "大海",
      "想唱就唱", "女人花"};
  const auto& top = std::get<MenuKind>(kWindowRecord[8].settings);
  EXPECT_EQ(top.level, 0);
  EXPECT_TRUE(top.hidden);
  std::vector<std::string_view> texts;
  for (std::size_t i = 9; i < kWindowRecord.size(); ++i) {
    const auto& item = std::get<MenuKind>(kWindowRecord[i].settings);
    EXPECT_EQ(item.level, 1);
    EXPECT_FALSE(item.hidden);
    EXPECT_FALSE(item.checked);
    EXPECT_EQ(kWindowRecord[i].parent, "菜单");
    EXPECT_EQ(kWindowRecord[i].events, Bind(Event::kSelected));
    texts.push_back(item.text);
  }
  EXPECT_EQ(texts, songs);
}

}  // namespace
}  // namespace velmora::app
