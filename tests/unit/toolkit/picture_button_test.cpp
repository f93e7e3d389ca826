#include "app/toolkit/picture_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/toolkit/drawing_board.h"
#include "tests/support/pixels.h"
#include "tests/unit/toolkit/toolkit_fixture.h"

namespace velmora::toolkit {
namespace {

using test::PixelAt;
using test::SolidPng;
using State = PictureButton::State;

constexpr std::uint32_t kNormal = 0xcc0000;
constexpr std::uint32_t kHover = 0x00cc00;
constexpr std::uint32_t kPressed = 0x0000cc;
constexpr std::uint32_t kDisabled = 0x777777;
constexpr Rect kPlace{100, 100, 20, 10};

class PictureButtonTest : public ToolkitTest {
 protected:
  // A button over a board, so that "away" is still on a control.
  PictureButton& AddButton(ButtonPictures pictures) {
    auto& button = window_->Add(
        std::make_unique<PictureButton>("button", kPlace, std::move(pictures)), nullptr);
    window_->Add(std::make_unique<DrawingBoard>("board", Rect{0, 0, 746, 543}), nullptr);
    button.on_clicked = [this] { ++clicks_; };
    ShowAll();
    return button;
  }
  // The contact button's pictures: normal and hover only.
  PictureButton& AddContactButton() {
    return AddButton(
        {ImageFromPng(SolidPng(20, 10, kNormal)), ImageFromPng(SolidPng(20, 10, kHover)), {}, {}});
  }
  std::uint32_t Shown() { return PixelAt(window_->canvas(), 105, 105); }

  int clicks_ = 0;
};

// One scripted gesture: 'm' moves, 'd' presses, 'u' releases the left button at a point;
// 'D' and 'U' do the same with the right button.
struct Gesture {
  const char* what;
  std::vector<std::pair<char, Point>> steps;
  int clicks;
  State state;
  bool captured;
};

constexpr Point kOn{105, 105};
constexpr Point kAway{300, 300};

TEST_F(PictureButtonTest, ClicksOnlyWhenPressedAndReleasedOverIt) {
  const std::vector<Gesture> gestures = {
      {"press and release over it", {{'m', kOn}, {'d', kOn}, {'u', kOn}}, 1, State::kNormal, false},
      {"press over, release away",
       {{'m', kOn}, {'d', kOn}, {'m', kAway}, {'u', kAway}},
       0,
       State::kNormal,
       false},
      {"press over, leave, come back, release",
       {{'d', kOn}, {'m', kAway}, {'m', kOn}, {'u', kOn}},
       1,
       State::kNormal,
       false},
      {"press away, drag onto it, release",
       {{'d', kAway}, {'m', kOn}, {'u', kOn}},
       0,
       State::kNormal,
       false},
      {"hover only", {{'m', kOn}}, 0, State::kHover, true},
      {"hover, then away", {{'m', kOn}, {'m', kAway}}, 0, State::kNormal, false},
      {"held down over it", {{'m', kOn}, {'d', kOn}}, 0, State::kPressed, true},
      {"held down, dragged away", {{'d', kOn}, {'m', kAway}}, 0, State::kNormal, true},
      {"right button", {{'m', kOn}, {'D', kOn}, {'U', kOn}}, 0, State::kHover, true},
  };
  for (const Gesture& g : gestures) {
    SCOPED_TRACE(g.what);
    platform_.calls.clear();
    window_ = std::make_unique<Window>(platform_, WindowSettings{.title = "t",
                                                                 .client = {746, 543},
                                                                 .outer = {752, 572},
                                                                 .drag_anywhere = true,
                                                                 .esc_closes = true});
    window_->Create();
    clicks_ = 0;
    PictureButton& button = AddContactButton();
    for (const auto& [op, at] : g.steps) {
      switch (op) {
        case 'm': Move(at.x, at.y); break;
        case 'd': Down(at.x, at.y); break;
        case 'u': Up(at.x, at.y); break;
        case 'D': Down(at.x, at.y, platform::MouseButton::kRight); break;
        case 'U': Up(at.x, at.y, platform::MouseButton::kRight); break;
        default: FAIL();
      }
    }
    EXPECT_EQ(clicks_, g.clicks);
    EXPECT_EQ(button.state(), g.state);
    EXPECT_EQ(window_->HasCapture(button), g.captured);
  }
}

TEST_F(PictureButtonTest, ContactButtonLightsUpUnderThePointerButNotWhilePressed) {
  AddContactButton();
  EXPECT_EQ(Shown(), kNormal);
  Move(105, 105);
  EXPECT_EQ(Shown(), kHover);
  Down(105, 105);
  EXPECT_EQ(Shown(), kNormal) << "no pressed picture: the normal one shows";
  Up(105, 105);
  EXPECT_EQ(Shown(), kNormal);
  Move(106, 105);
  EXPECT_EQ(Shown(), kHover);
  window_->OnMouseLeave();
  EXPECT_EQ(Shown(), kNormal);
  EXPECT_EQ(clicks_, 1);
}

TEST_F(PictureButtonTest, MenuButtonNeverChangesItsLookAndShowsAHand) {
  PictureButton& button = AddButton({ImageFromPng(SolidPng(20, 10, kNormal)), {}, {}, {}});
  button.SetCursor(Cursor::kHand);
  const int before = test::CountOtherThan(window_->canvas(), 100, 100, 20, 10, kNormal);
  ASSERT_EQ(before, 0);
  Move(105, 105);
  EXPECT_EQ(platform_.cursor, Cursor::kHand);
  EXPECT_EQ(test::CountOtherThan(window_->canvas(), 100, 100, 20, 10, kNormal), 0);
  Down(105, 105);
  EXPECT_EQ(test::CountOtherThan(window_->canvas(), 100, 100, 20, 10, kNormal), 0);
  Up(105, 105);
  Move(300, 300);
  EXPECT_EQ(platform_.cursor, Cursor::kArrow);
  EXPECT_EQ(clicks_, 1);
}

TEST_F(PictureButtonTest, EachStateShowsItsOwnPictureAndDisabledNeverClicks) {
  PictureButton& button = AddButton(
      {ImageFromPng(SolidPng(20, 10, kNormal)), ImageFromPng(SolidPng(20, 10, kHover)),
       ImageFromPng(SolidPng(20, 10, kPressed)), ImageFromPng(SolidPng(20, 10, kDisabled))});
  Move(105, 105);
  EXPECT_EQ(Shown(), kHover);
  Down(105, 105);
  EXPECT_EQ(Shown(), kPressed);
  Up(105, 105);
  button.SetEnabled(false);
  EXPECT_EQ(Shown(), kDisabled);
  Move(106, 105);
  Down(106, 105);
  Up(106, 105);
  EXPECT_EQ(Shown(), kDisabled);
  EXPECT_EQ(clicks_, 1);
}

TEST_F(PictureButtonTest, WhileCapturedTheControlBelowGetsNoPress) {
  AddContactButton();
  Control* board = window_->Find("board");
  int board_presses = 0;
  board->on_left_button_pressed = [&](Point, Modifiers) { ++board_presses; };
  Move(105, 105);  // hovering captures the mouse
  Down(105, 105);
  Move(300, 300);
  Up(300, 300);
  EXPECT_EQ(board_presses, 0);
  Down(300, 300);  // the capture is gone: the board gets this one
  EXPECT_EQ(board_presses, 1);
}

}  // namespace
}  // namespace velmora::toolkit
