// What both desktop backends do the same way through SDL2: the window's pixels, its icon,
// the mouse's buttons and modifiers in the platform's terms, the one-shot timer kept as a
// deadline on the user-interface thread, and the operations that need no system call of
// their own (files, random numbers, the wait, the main window's SDL window events).
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "app/platform/platform.h"
#include "app/platform/random.h"

struct SDL_Cursor;
struct SDL_Window;
struct SDL_WindowEvent;
union SDL_Event;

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

// The part of a desktop backend that is the same on every system SDL runs the window on:
// the SDL window and its cursors, and the events SDL reports alike everywhere.
class SdlPlatform : public Platform {
 public:
  // Destroys the window and the cursors, then stops SDL's video.
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  bool EntryExists(const std::string& path) override;
  bool WriteFile(const std::string& path, std::span<const std::uint8_t> bytes,
                 std::string& why) override;
  bool ReadOwnFile(const std::string& path, std::size_t max_bytes, std::vector<std::uint8_t>& bytes,
                   std::string& why) override;
  void ReportProblem(const std::string& line) override;
  void SeedRandom() override;
  int RandomInteger(int low, int high) override;
  void Wait(int milliseconds) override;
  void ShowWindow(bool visible) override;
  void SetCursor(Cursor cursor) override;
  void Present(const FrameView& frame) override;
  WindowPixels LendWindowPixels() override;
  void SetTimer(int milliseconds) override;

 protected:
  // SDL's video runs already (the backend's Start has started it): the cursors are made here,
  // and SDL's text input, which it starts with its video, is stopped.
  SdlPlatform();
  // Keys are keys: nothing in the program takes text, so no input method may take the
  // letters first (a Chinese one composes them and the piano hears nothing). SDL's text
  // input is stopped; a backend adds what its system needs besides. Called at start and
  // whenever the main window gains the focus.
  virtual void TurnTextInputOff();
  // The hidden main window of the WindowSpec's client size, its corner at the given point;
  // events go to `events` from then on. False when SDL can't make it.
  bool CreateSdlWindow(const WindowSpec& spec, WindowEvents& events);
  // The longest an event wait may block so that the timer is not missed.
  int WaitLimit(int timeout_ms) const { return timer_.WaitLimit(timeout_ms); }
  void FireTimerIfDue();
  // Hands the events SDL reports alike everywhere (quit, the main window's changes, its
  // mouse) to the events; false for any other event.
  bool DispatchCommonEvent(const SDL_Event& event);
  // Whether SDL's queue holds a key (SDL's own, or the backend's event of type
  // `key_event_type` when not 0), a mouse button, or a request to close.
  static bool InputQueued(std::uint32_t key_event_type = 0);

  SDL_Window* window_ = nullptr;
  std::uint32_t window_id_ = 0;
  WindowEvents* events_ = nullptr;

 private:
  SDL_Cursor* arrow_ = nullptr;
  SDL_Cursor* hand_ = nullptr;
  RandomGenerator random_;
  std::set<std::string> told_;  // the problems reported: each is said once
  ClockSeeder seeder_;
  DeadlineTimer timer_;
};

}  // namespace velmora::platform
