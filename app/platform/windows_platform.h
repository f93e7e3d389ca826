// The Windows backend of the platform layer: SDL2 for the window, its pixels, the mouse and
// the cursor, with the window's HWND (from SDL_syswm) for what the system itself does best:
// the key messages with their own virtual-key codes, the keyboard state, synthetic input,
// the caption drag, the native popup menu, the shell and the files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/platform/platform.h"
#include "app/platform/sdl_platform.h"

union SDL_Event;

namespace velmora::platform {

class WindowsPlatform final : public SdlPlatform {
 public:
  // Starts SDL's video; nullptr with the reason in `error` when it can't.
  static std::unique_ptr<WindowsPlatform> Start(std::string& error);
  ~WindowsPlatform() override;
  WindowsPlatform(const WindowsPlatform&) = delete;
  WindowsPlatform& operator=(const WindowsPlatform&) = delete;

  std::string TemporaryFolder() override;
  void ClickAt(int x, int y) override;
  bool CapsLockOn() override;
  void PressKey(int virtual_key) override;
  void SendMessage(int message, long wparam, long lparam) override;
  std::optional<int> PopUpMenu(const std::vector<MenuEntry>& items) override;
  void OpenLink(const std::string& target) override;

  int WindowScale(Size outer) override;
  bool CreateMainWindow(const WindowSpec& spec, WindowEvents& events) override;
  Rect WindowFrame() override;
  void MoveWindow(Point outer_top_left) override;
  Size ScreenSize() override;
  Point PointerPosition() override;
  void PumpEvents(int timeout_ms) override;
  bool InputWaiting() override;
  std::uint32_t TickCount() override;

 private:
  class ModalLoopTimer;  // keeps OnTimer coming while the system runs a modal loop

  WindowsPlatform() = default;
  // Besides SDL's text input, the window's input context goes, as full-screen programs
  // detach it: an input method in Chinese mode would compose the letters otherwise.
  void TurnTextInputOff() override;
  void Dispatch(const SDL_Event& event);
  // Windows hands SDL each message before SDL handles it; key messages become our own
  // events here, in their place in SDL's queue, with the system's virtual-key codes.
  static void OnWindowsMessage(void* self, void* hwnd, unsigned message, std::uint64_t wparam,
                               std::int64_t lparam);

  void* hwnd_ = nullptr;  // the window's HWND, kept as void* so that <windows.h> stays out
  std::uint32_t key_event_type_ = 0;  // the SDL user event that carries a key change
};

}  // namespace velmora::platform
