#include "app/toolkit/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/toolkit/browser_box.h"
#include "app/toolkit/drawing_board.h"
#include "app/toolkit/picture_box.h"
#include "app/toolkit/picture_button.h"
#include "app/toolkit/transparent_label.h"
#include "tests/support/pixels.h"
#include "tests/support/probe_view.h"
#include "tests/unit/toolkit/toolkit_fixture.h"

namespace velmora::toolkit {
namespace {

// The main window's layout in small: a contact button and a board on the window, a panel
// over a browser box on the board, a label and a button on the panel. The board leaves a
// strip of the window's own area along the right edge. At scale 1 and at 2, where every
// press comes in device pixels and must find the same control.
class LayoutTest : public ToolkitTest, public ::testing::WithParamInterface<int> {
 protected:
  LayoutTest() : ToolkitTest(GetParam()) {
    button_ = &window_->Add(
        std::make_unique<PictureButton>("button", Rect{669, 0, 77, 22}, ButtonPictures{}), nullptr);
    board_ = &window_->Add(std::make_unique<DrawingBoard>("board", Rect{0, 0, 740, 543}), nullptr);
    panel_ = &window_->Add(std::make_unique<PictureBox>("panel", Rect{252, 11, 242, 312}, Image()),
                           board_);
    box_ = &window_->Add(std::make_unique<BrowserBox>("box", Rect{0, -14, 750, 571}), board_);
    label_ = &window_->Add(
        std::make_unique<TransparentLabel>("label", Rect{11, 63, 220, 211},
                                           LabelStyle{.family = "Sans", .multi_line = true}, "x"),
        panel_);
    menu_button_ = &window_->Add(
        std::make_unique<PictureButton>("menu", Rect{11, 5, 99, 27}, ButtonPictures{}), panel_);
    box_->Plug(&view_);
    box_->SetAddress("/tmp/stage.swf");
    for (Control* c : std::vector<Control*>{button_, board_, panel_, box_, label_, menu_button_}) {
      c->on_left_button_pressed = [this, c](Point, Modifiers) { pressed_.push_back(c->name()); };
    }
    ShowAll();
    platform_.calls.clear();
  }

  test::ProbeView view_;
  Control* button_;
  Control* board_;
  Control* panel_;
  BrowserBox* box_;
  Control* label_;
  Control* menu_button_;
  std::vector<std::string> pressed_;
};

TEST_P(LayoutTest, DragAnywhereDecidesByWhatLiesUnderThePress) {
  struct Case {
    const char* what;
    Point at;
    int messages;     // caption presses sent to move the window
    const char* got;  // the control the press reached, "" for none
  };
  const std::vector<Case> cases = {
      {"the window's own area", {743, 300}, 1, ""},
      {"the panel's paper", {252 + 150, 11 + 290}, 1, ""},
      {"a label on the panel", {252 + 100, 11 + 100}, 0, "label"},
      {"the menu button", {252 + 20, 11 + 10}, 0, "menu"},
      {"the contact button", {700, 10}, 0, "button"},
      {"the browser box", {100, 400}, 0, "box"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform_.calls.clear();
    pressed_.clear();
    Down(c.at.x, c.at.y);
    Up(c.at.x, c.at.y);
    EXPECT_EQ(Messages(), c.messages);
    EXPECT_EQ(pressed_,
              c.got[0] == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.got});
  }
}

TEST_P(LayoutTest, TheBoardTakesPressesWhereNothingCoversIt) {
  box_->SetVisible(false);
  Down(100, 400);
  EXPECT_EQ(Messages(), 0);
  EXPECT_EQ(pressed_, std::vector<std::string>{"board"});
}

TEST_P(LayoutTest, ControlsStackInOrderWithChildrenOverTheirParent) {
  EXPECT_EQ(window_->ControlAt({700, 10}), button_) << "the button lies over the board";
  EXPECT_EQ(window_->ControlAt({300, 100}), label_) << "the panel's children lie over it";
  EXPECT_EQ(window_->ControlAt({300, 330}), box_) << "the box shows below the panel";
  EXPECT_EQ(window_->ControlAt({100, 0}), box_) << "the box is clipped to the board, not hidden";
  EXPECT_EQ(window_->ControlAt({743, 300}), nullptr) << "beyond the board: the window itself";
  panel_->SetVisible(false);
  EXPECT_EQ(window_->ControlAt({300, 100}), box_) << "a hidden panel hides its children too";
}

TEST_P(LayoutTest, EscClosesTheWindowEvenWhileTheBoxHasTheFocus) {
  Down(100, 400);
  Up(100, 400);
  ASSERT_EQ(window_->focus(), box_);
  Key(platform::vk::kEscape);
  EXPECT_TRUE(window_->closed());
  EXPECT_TRUE(view_.Entries("key-").empty());
  EXPECT_EQ(platform_.calls.back(), "ShowWindow(false)");
}

TEST_P(LayoutTest, TabMovesTheFocusAndNeverReachesTheView) {
  ASSERT_EQ(window_->focus(), nullptr);
  Key(platform::vk::kTab);
  EXPECT_EQ(window_->focus(), box_) << "the box is the one control that takes focus";
  Key(platform::vk::kTab, /*shift=*/true);
  EXPECT_EQ(window_->focus(), box_);
  Key('A');
  Key(platform::vk::kReturn);
  EXPECT_EQ(view_.Entries("key-"),
            (std::vector<std::string>{"key-down 65", "key-up 65", "key-down 13", "key-up 13"}));
  EXPECT_EQ(view_.Entries("focus"), std::vector<std::string>{"focus 1"});
}

TEST_P(LayoutTest, KeysGoNowhereWithoutAFocusedControl) {
  Key('A');
  EXPECT_TRUE(view_.Entries("key-").empty());
}

TEST_P(LayoutTest, AMoveOfTheWindowLeavesNoButtonHeldDown) {
  // The window manager keeps the release of a caption drag to itself.
  Down(743, 300);
  ASSERT_EQ(Messages(), 1);
  EXPECT_FALSE(window_->LeftButtonDown());
}

INSTANTIATE_TEST_SUITE_P(Scales, LayoutTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& scale) {
                           return "Scale" + std::to_string(scale.param);
                         });

// A red control that holds the mouse from a press until the release and notes where the
// pointer was, in its own pixels.
class Swatch final : public Control {
 public:
  using Control::Control;
  void Paint(cairo_t* cr) override {
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_paint(cr);
  }
  void OnMouseDown(const MouseEvent& local) override {
    host()->Capture(*this);
    seen.push_back(local.position);
  }
  void OnMouseMove(Point local, bool /*left_down*/) override { seen.push_back(local); }
  void OnMouseUp(const MouseEvent& /*local*/) override { host()->ReleaseCapture(*this); }
  std::vector<Point> seen;
};

// At scale 2 the system window, its placement and its picture are twice as large, while
// the controls keep their places; a pointer position is a device pixel, its half a pixel
// of the client area, left of and above the area included.
TEST(WindowScaleTest, AtScaleTwoTheSystemWindowAndItsPictureAreTwiceAsLarge) {
  platform::RecordingPlatform platform;
  platform.screen = {2560, 1600};
  std::vector<std::uint32_t> pixels(1492u * 1086u, 0);
  platform.lent_pixels = {reinterpret_cast<std::uint8_t*>(pixels.data()), 1492, 1086, 1492 * 4};
  Window window(platform, {.title = "t", .client = {746, 543}, .outer = {752, 572}, .scale = 2});
  ASSERT_TRUE(window.Create());
  EXPECT_EQ(platform.calls.back(), "CreateMainWindow(t, 1492x1086)");
  EXPECT_EQ(platform.window_spec.outer, (Size{1504, 1144}));
  EXPECT_EQ(platform.window_spec.scale, 2) << "its menus follow it";
  EXPECT_EQ(platform.frame.left, (2560 - 1504) / 2) << "centred by its outer size";
  EXPECT_EQ(platform.frame.top, (1600 - 1144) / 2);

  auto& swatch = window.Add(std::make_unique<Swatch>("swatch", Rect{10, 20, 30, 40}), nullptr);
  swatch.SetVisible(true);
  window.Show(true);
  cairo_surface_t* canvas = window.canvas();
  EXPECT_EQ(cairo_image_surface_get_data(canvas), reinterpret_cast<std::uint8_t*>(pixels.data()))
      << "drawn into the window's own pixels";
  EXPECT_EQ(cairo_image_surface_get_width(canvas), 1492);
  EXPECT_EQ(cairo_image_surface_get_height(canvas), 1086);
  // The swatch covers device pixels 20..79 across and 40..119 down, exactly.
  const auto red = [&](int x, int y) { return test::PixelAt(canvas, x, y) == 0xff0000u; };
  EXPECT_TRUE(red(20, 40) && red(79, 119));
  EXPECT_FALSE(red(19, 40) || red(80, 119) || red(20, 39) || red(79, 120));

  for (const Point device : {Point{19, 60}, Point{20, 39}, Point{80, 60}}) {
    window.OnMouseDown({device, platform::MouseButton::kLeft, {}});
    window.OnMouseUp({device, platform::MouseButton::kLeft, {}});
  }
  EXPECT_TRUE(swatch.seen.empty()) << "pressed beside it";
  window.OnMouseDown({{79, 119}, platform::MouseButton::kLeft, {}});
  window.OnMouseMove({-1, -3});  // held, dragged left of and above the client area
  window.OnMouseUp({{-1, -3}, platform::MouseButton::kLeft, {}});
  EXPECT_EQ(swatch.seen, (std::vector<Point>{{29, 39}, {-11, -22}}));
}

TEST(WindowPlacementTest, CentresTheOuterFrameOnThePrimaryScreen) {
  struct Case {
    platform::Size screen;
    platform::Rect frame;  // as the window manager framed the window
    platform::Point created_at;
    const char* moved;  // the move made once the frame is known, "" for none
  };
  const std::vector<Case> cases = {
      // Placed by the expected 752 x 572, then moved for openbox's 748 x 564 frame.
      {{1280, 1024}, {0, 0, 748, 564}, {264, 226}, "MoveWindow(266, 230)"},
      // An odd leftover truncates toward zero.
      {{1281, 1025}, {0, 0, 752, 572}, {264, 226}, "MoveWindow(264, 226)"},
      // A screen smaller than the window puts the frame above and left of it.
      {{700, 500}, {0, 0, 752, 572}, {-26, -36}, "MoveWindow(-26, -36)"},
      // No window manager: the frame is the client area, centred as it is.
      {{1280, 1024}, {0, 0, 746, 543}, {264, 226}, "MoveWindow(267, 240)"},
  };
  for (const Case& c : cases) {
    platform::RecordingPlatform platform;
    platform.screen = c.screen;
    Window window(platform, {.title = "t",
                             .client = {746, 543},
                             .outer = {752, 572},
                             .drag_anywhere = true,
                             .esc_closes = true});
    ASSERT_TRUE(window.Create());
    EXPECT_EQ(platform.frame.left, c.created_at.x);
    EXPECT_EQ(platform.frame.top, c.created_at.y);
    EXPECT_FALSE(platform.visible) << "created hidden";
    platform.frame.width = c.frame.width;
    platform.frame.height = c.frame.height;
    platform.calls.clear();
    window.Show(true);
    EXPECT_TRUE(platform.visible);
    std::vector<std::string> moves;
    for (const auto& call : platform.calls) {
      if (call.rfind("MoveWindow", 0) == 0) moves.push_back(call);
    }
    // A frame already where it belongs is not moved again.
    if (c.frame.width == 752) {
      EXPECT_TRUE(moves.empty());
    } else {
      EXPECT_EQ(moves, std::vector<std::string>{c.moved});
    }
  }
}

TEST(WindowCloseTest, TheLoopEndsWhenTheWindowIsClosed) {
  platform::RecordingPlatform platform;
  Window window(platform, {.title = "t",
                           .client = {746, 543},
                           .outer = {752, 572},
                           .drag_anywhere = true,
                           .esc_closes = true});
  window.Create();
  window.Show(true);
  window.OnCloseRequested();
  window.Run();  // returns at once
  EXPECT_TRUE(window.closed());
  EXPECT_FALSE(platform.visible);
}

// Where the platform lends the window's own pixels, the window draws into them and presents
// them in place, with the same picture as in an image of its own. Pixels the system puts in
// their place (at another address) are painted whole before they are shown; when none are
// lent any more, the window goes back to an image of its own.
TEST(WindowPixelsTest, DrawsIntoLentPixelsAndPaintsNewOnesWhole) {
  constexpr int kWidth = 746;
  constexpr int kHeight = 543;
  auto make = [](platform::RecordingPlatform& platform) {
    WindowSettings settings;
    settings.title = "test";
    settings.client = {kWidth, kHeight};
    settings.outer = {752, 572};
    auto window = std::make_unique<Window>(platform, settings);
    window->Create();
    window->Add(std::make_unique<TransparentLabel>("label", Rect{11, 63, 220, 211},
                                                   LabelStyle{.family = "Sans", .multi_line = true},
                                                   "Velmora"),
                nullptr);
    for (const auto& c : window->controls()) c->SetVisible(true);
    window->Show(true);
    return window;
  };
  auto picture = [](const std::uint8_t* pixels) {
    std::vector<std::uint32_t> rgb(static_cast<std::size_t>(kWidth) * kHeight);
    std::memcpy(rgb.data(), pixels, rgb.size() * sizeof(std::uint32_t));
    for (std::uint32_t& p : rgb) p &= 0x00FFFFFFU;  // the fourth byte is unused
    return rgb;
  };
  platform::RecordingPlatform own_platform;
  const std::unique_ptr<Window> own = make(own_platform);
  const std::vector<std::uint32_t> expected = picture(cairo_image_surface_get_data(own->canvas()));
  ASSERT_NE(std::count(expected.begin(), expected.end(), expected[0]),
            static_cast<std::ptrdiff_t>(expected.size()))
      << "the label draws something";

  std::vector<std::uint32_t> first(expected.size(), 0);
  std::vector<std::uint32_t> second(expected.size(), 0);
  auto lend = [](std::vector<std::uint32_t>& buffer) {
    return platform::WindowPixels{reinterpret_cast<std::uint8_t*>(buffer.data()), kWidth, kHeight,
                                  kWidth * 4};
  };
  platform::RecordingPlatform platform;
  platform.lent_pixels = lend(first);
  const std::unique_ptr<Window> window = make(platform);
  EXPECT_EQ(platform.presented_pixels, lend(first).pixels);
  EXPECT_EQ(cairo_image_surface_get_data(window->canvas()), lend(first).pixels);
  EXPECT_EQ(picture(lend(first).pixels), expected);

  platform.lent_pixels = lend(second);
  window->OnExposed();
  EXPECT_EQ(platform.presented_pixels, lend(second).pixels);
  EXPECT_EQ(picture(lend(second).pixels), expected);

  platform.lent_pixels = {};
  window->Invalidate({0, 0, 10, 10});
  const std::uint8_t* own_canvas = cairo_image_surface_get_data(window->canvas());
  EXPECT_NE(own_canvas, lend(second).pixels);
  EXPECT_EQ(platform.presented_pixels, own_canvas);
  EXPECT_EQ(picture(own_canvas), expected);
}

}  // namespace
}  // namespace velmora::toolkit
