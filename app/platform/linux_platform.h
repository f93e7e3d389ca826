// The Linux backend of the platform layer: SDL2 for the window, its events and the pointer;
// Xlib with XKB and XTest, on SDL's own display connection, for Caps Lock, synthetic
// input and the window manager's move, and on a connection of its own for a popped-up
// menu's grab; the menu itself is the toolkit's menu view, which this backend only feeds
// and shows. It works under any window manager and under none.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "app/platform/linux_wm.h"
#include "app/platform/platform.h"
#include "app/platform/sdl_platform.h"

union SDL_Event;

namespace velmora::platform {

class LetterLayout;

class LinuxPlatform final : public SdlPlatform {
 public:
  // Starts SDL's video on X11; nullptr with the reason in `error` when there is no display.
  static std::unique_ptr<LinuxPlatform> Start(std::string& error);
  ~LinuxPlatform() override;
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  std::string TemporaryFolder() override;
  void ClickAt(int x, int y) override;
  bool CapsLockOn() override;
  void PressKey(int virtual_key) override;
  bool SyntheticInputWorks() override { return !xwayland_; }
  void SendMessage(int message, long wparam, long lparam) override;
  std::optional<int> PopUpMenu(const std::vector<MenuEntry>& items) override;
  void OpenLink(const std::string& target) override;

  int WindowScale(Size outer) override;
  bool CreateMainWindow(const WindowSpec& spec, WindowEvents& events) override;
  void ShowWindow(bool visible) override;
  Rect WindowFrame() override;
  bool WindowFrameKnown() override;
  void MoveWindow(Point outer_top_left) override;
  Size ScreenSize() override;
  Point PointerPosition() override;
  void PumpEvents(int timeout_ms) override;
  bool InputWaiting() override;
  std::uint32_t TickCount() override;

 private:
  struct X11;  // Xlib handles, kept out of this header

  LinuxPlatform();
  void Dispatch(const SDL_Event& event);
  // Places the frame as a pending move asked, once the frame is known; `asked_now` for a
  // move asked for this very moment rather than one waiting since before.
  void FinishPendingMove(bool asked_now);
  // The caption drag where no window manager does it: the window follows the pointer from
  // `start` until the left button is up.
  void FollowPointerWhileHeld(int start_x, int start_y);
  // Gives the main window the keyboard focus where no window manager would on a click.
  void TakeFocusWithoutWindowManager();
  // What the running window manager offers (none running is one answer), read anew at most
  // once a second.
  const WindowManagerSupport& WindowManager() const;
  // The next event, waiting up to timeout_ms for one (negative: without limit).
  bool NextEvent(SDL_Event& event, int timeout_ms);
  bool BordersKnown(int& top, int& left, int& bottom, int& right) const;
  // Which letter each key plays in the keyboard's layout and group of this moment, as
  // XKB's notifications have told them: no question to the server unless they changed.
  const LetterLayout& Letters();
  // The letter keys held as of the key event being handled: one question to the server.
  LetterKeys HeldLetters(const LetterLayout& letters);

  std::unique_ptr<X11> x11_;
  // Where the frame's top-left corner was asked to go; the window manager tells the frame's
  // size only after mapping, so the place is checked and mended once it is known.
  std::optional<Point> pending_outer_;
  mutable std::optional<WindowManagerSupport> window_manager_;
  mutable std::chrono::steady_clock::time_point window_manager_read_;
  // When the window was first shown: a manager that has not told the frame's size
  // kFrameTellingMs later never will.
  std::optional<std::chrono::steady_clock::time_point> shown_at_;
  bool xwayland_ = false;
  int scale_ = 1;  // the main window's, which its popup menus follow
};

}  // namespace velmora::platform
