// A shown toolkit window on the recording platform, for driving controls headlessly.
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
  ToolkitTest() {
    WindowSettings settings;
    settings.title = "test";
    settings.client = {746, 543};
    settings.outer = {752, 572};
    settings.drag_anywhere = true;
    settings.esc_closes = true;
    window = std::make_unique<Window>(platform, settings);
    window->Create();
  }

  // A drawing board with a browser box hosting `view` over the whole client area, as the
  // main window has them; then everything is shown.
  BrowserBox& ShowBrowserBox(HostedView& view) {
    auto& board =
        window->Add(std::make_unique<DrawingBoard>("board", Rect{0, 0, 746, 543}), nullptr);
    auto& box = window->Add(std::make_unique<BrowserBox>("box", Rect{0, -14, 750, 571}), &board);
    box.Plug(&view);
    ShowAll();
    return box;
  }

  // Shows the window after the controls have been added and made visible.
  void ShowAll() {
    for (const auto& c : window->controls()) c->SetVisible(true);
    window->Show(true);
  }

  void Move(int x, int y) { window->OnMouseMove({x, y}); }
  void Down(int x, int y, platform::MouseButton b = platform::MouseButton::kLeft) {
    window->OnMouseDown({{x, y}, b, {}});
  }
  void Up(int x, int y, platform::MouseButton b = platform::MouseButton::kLeft) {
    window->OnMouseUp({{x, y}, b, {}});
  }
  void Key(int vk, bool shift = false) {
    platform::KeyEvent key{vk, false, {false, shift, false}, std::nullopt};
    window->OnKeyDown(key);
    window->OnKeyUp(key);
  }
  int Messages() const {
    int n = 0;
    for (const auto& call : platform.calls) n += call == "SendMessage(161, 2, 0)" ? 1 : 0;
    return n;
  }

  platform::RecordingPlatform platform;
  std::unique_ptr<Window> window;
};

}  // namespace velmora::toolkit
