// A shown toolkit window on the recording platform, for driving controls headlessly, at
// scale 1 or another.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "app/platform/recording_platform.h"
#include "app/toolkit/browser_box.h"
#include "app/toolkit/drawing_board.h"
#include "app/toolkit/window.h"

namespace velmora::toolkit {

class ToolkitTest : public ::testing::Test {
 protected:
  explicit ToolkitTest(int scale = 1) : scale_(scale) {
    WindowSettings settings;
    settings.title = "test";
    settings.client = {746, 543};
    settings.outer = {752, 572};
    settings.scale = scale;
    settings.drag_anywhere = true;
    settings.esc_closes = true;
    window_ = std::make_unique<Window>(platform_, settings);
    window_->Create();
  }

  // A drawing board with a browser box hosting `view` over the whole client area, as the
  // main window has them; then everything is shown.
  BrowserBox& ShowBrowserBox(HostedView& view) {
    auto& board =
        window_->Add(std::make_unique<DrawingBoard>("board", Rect{0, 0, 746, 543}), nullptr);
    auto& box = window_->Add(std::make_unique<BrowserBox>("box", Rect{0, -14, 750, 571}), &board);
    box.Plug(&view);
    ShowAll();
    return box;
  }

  // Shows the window after the controls have been added and made visible.
  void ShowAll() {
    for (const auto& c : window_->controls()) c->SetVisible(true);
    window_->Show(true);
  }

  // The pointer at a point of the client area, as the platform tells it: in device pixels,
  // at the last of those the point covers.
  Point Device(int x, int y) const { return {x * scale_ + scale_ - 1, y * scale_ + scale_ - 1}; }
  void Move(int x, int y) { window_->OnMouseMove(Device(x, y)); }
  void Down(int x, int y, platform::MouseButton b = platform::MouseButton::kLeft) {
    window_->OnMouseDown({Device(x, y), b, {}});
  }
  void Up(int x, int y, platform::MouseButton b = platform::MouseButton::kLeft) {
    window_->OnMouseUp({Device(x, y), b, {}});
  }
  void Key(int vk, bool shift = false) {
    platform::KeyEvent key{vk, false, {false, shift, false}, std::nullopt};
    window_->OnKeyDown(key);
    window_->OnKeyUp(key);
  }
  int Messages() const {
    int n = 0;
    for (const auto& call : platform_.calls) n += call == "SendMessage(161, 2, 0)" ? 1 : 0;
    return n;
  }

  int scale_;
  platform::RecordingPlatform platform_;
  std::unique_ptr<Window> window_;
};

}  // namespace velmora::toolkit
