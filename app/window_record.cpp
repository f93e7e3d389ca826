#include "app/window_record.h"

namespace velmora::app {
namespace {

constexpr std::uint32_t kLabelColour = 0x804000;
constexpr int kGb2312 = 134;

// A song item of the song menu: visible, enabled, unchecked, bound to its selection.
// clang-format off
constexpr RecordObject Song(std::string_view text) {
  return {"", kSongMenu, {}, true, false, false, Pointer::kArrow, Bind(Event::kSelected),
          MenuKind{1, text, false, false, ""}};
}
// clang-format on

}  // namespace

// clang-format off
constexpr std::array<RecordObject, kRecordSize> kWindowRecord = {{
    {kMainWindow, "", {50, 50, 752, 572}, true, false, false, Pointer::kArrow,
     Event::kCreated | Event::kActivated | Event::kDeactivated,
     WindowKind{.title = "Velmora",
                .outer_width = 752,
                .outer_height = 572,
                .centred = true,
                .fixed_frame = true,
                .system_menu = true,
                .minimise_box = true,
                .maximise_box = false,
                .movable = true,
                .drag_anywhere = true,
                .esc_closes = true,
                .enter_moves_focus = false,
                .f1_help = false,
                .icon = "icon.png",
                .background_picture = "",
                .background_music = "",
                .in_taskbar = true,
                .always_on_top = false,
                .rectangular = true}},

    // Children of the window, the topmost first.
    {kContactButton, kMainWindow, {669, 0, 77, 22}, false, false, false, Pointer::kArrow,
     Bind(Event::kClicked),
     PictureButtonKind{"contact_normal.png", "contact_hover.png", "", "", false, true}},
    {kBoard, kMainWindow, {0, 0, 746, 543}, true, false, false, Pointer::kArrow, kNoEvents,
     DrawingBoardKind{false, ""}},

    // Children of the board: the panel lies over the browser box.
    {kScorePanel, kBoard, {252, 11, 242, 312}, false, false, false, Pointer::kArrow, kNoEvents,
     PictureBoxKind{false, "panel.png"}},
    {kBrowserBox, kBoard, {0, -14, 750, 571}, true, false, true, Pointer::kSetByView, kNoEvents,
     BrowserBoxKind{2, false, false, ""}},

    // Children of the panel.
    {kTitleLabel, kScorePanel, {13, 32, 215, 34}, true, false, false, Pointer::kArrow, kNoEvents,
     TransparentLabelKind{"微软雅黑", 14, 700, kGb2312, false, LabelLines::kOneLine, true,
                          kLabelColour, "歌名"}},
    {kScoreLabel, kScorePanel, {11, 63, 220, 211}, true, false, false, Pointer::kArrow,
     Bind(Event::kLeftButtonPressed),
     TransparentLabelKind{"仿宋", 16, 400, kGb2312, true, LabelLines::kLineBreaksAndWrapAtBlanks,
                          false, kLabelColour, "歌谱"}},
    {kMenuButton, kScorePanel, {11, 5, 99, 27}, true, false, false, Pointer::kHand,
     Bind(Event::kClicked), PictureButtonKind{"menu_button.png", "", "", "", false, true}},

    // The song menu: hidden, so the window has no menu bar; its items pop up all the same.
    {kSongMenu, kMainWindow, {}, false, false, false, Pointer::kArrow, kNoEvents,
     MenuKind{0, kSongMenu, true, false, ""}},
    Song("小星星"), Song("同桌的你"), Song("世上只有妈妈好"), Song("生日快乐"),
    Song("一闪一闪亮菁菁"), Song("两只老虎"), Song("月亮代表我的心"), Song("童话"),
    Song("菊花台"), Song("心语心愿"), Song("痴心绝对"), Song("会呼吸的痛"),
    Song("千千阙歌"), Song("北京欢迎你"), Song("青花瓷"), Song("夜曲"),
    Song("暗香"), Song("遇见"), Song("约定"), Song("美丽的神话"),
    Song("有没有人告诉你"), Song("梁祝"), Song("死了都要爱"), Song("下一站天後"),
    Song("一二三木頭人"), Song("该死的温柔"), Song("歌唱祖国"), Song("男儿当自强"),
    Song("唯一"), Song("不想懂得"), Song("知足"), Song("城里的月光"),
    Song("同一首歌"), Song("哆啦A梦"), Song("大海"), Song("想唱就唱"),
    Song("女人花"),
}};
// clang-format on

}  // namespace velmora::app
