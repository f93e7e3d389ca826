// What both desktop backends do the same way through SDL2: the window's pixels, its icon,
// the mouse's buttons and modifiers in the platform's terms, and the one-shot timer kept
// as a deadline on the user-interface thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "app/platform/platform.h"

struct SDL_Window;

namespace velmora::platform {

// The modifiers of an SDL key-modifier mask (SDL_Keymod).
Modifiers ModifiersFromSdl(std::uint16_t mod);
// The button of an SDL mouse-button number; anything unknown is the left one.
MouseButton ButtonFromSdl(std::uint8_t button);

// Shows a finished frame in the window: a frame drawn into the window's own pixels is only
// shown, any other is copied first, clipped to the smaller size.
void PresentInWindow(SDL_Window* window, const FrameView& frame);
// The window surface's pixels when they are laid out as a FrameView (32 bits, red in bits
// 16..23 and blue in 0..7, as cairo's RGB24 holds them); none otherwise.
WindowPixels WindowSurfacePixels(SDL_Window* window);
// Gives the window the picture as its icon; an empty picture leaves it alone.
void SetWindowIcon(SDL_Window* window, const Picture& icon);

// The one OnTimer request a backend keeps: a deadline, checked where the thread waits, so
// that no timer thread races with windows being destroyed and nothing needs a lock.
class DeadlineTimer {
 public:
  // Due after `milliseconds`, replacing an earlier request; negative cancels it.
  void Set(int milliseconds);
  // The longest a wait of `timeout_ms` (negative: without limit) may block so that the
  // deadline is not missed.
  int WaitLimit(int timeout_ms) const;
  // True once, when the deadline has passed; the request is then gone, so that OnTimer can
  // ask for the next one.
  bool TakeIfDue();

 private:
  std::optional<std::chrono::steady_clock::time_point> due_;
};

}  // namespace velmora::platform
