#include "app/platform/sdl_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "app/platform/files.h"
#include "app/platform/wait.h"

namespace velmora::platform {

Modifiers ModifiersFromSdl(std::uint16_t mod) {
  return {(mod & KMOD_CTRL) != 0, (mod & KMOD_SHIFT) != 0, (mod & KMOD_ALT) != 0};
}

MouseButton ButtonFromSdl(std::uint8_t button) {
  switch (button) {
    case SDL_BUTTON_RIGHT: return MouseButton::kRight;
    case SDL_BUTTON_MIDDLE: return MouseButton::kMiddle;
    default: return MouseButton::kLeft;
  }
}

void PresentInWindow(SDL_Window* window, const FrameView& frame) {
  if (window == nullptr) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr || frame.pixels == nullptr) return;
  if (frame.pixels == surface->pixels) {
    SDL_UpdateWindowSurface(window);  // drawn in place: nothing to copy
    return;
  }
  const int w = std::min(frame.width, surface->w);
  const int h = std::min(frame.height, surface->h);
  if (w <= 0 || h <= 0) return;
  if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
  SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, frame.pixels, frame.stride,
                    surface->format->format, surface->pixels, surface->pitch);
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  SDL_UpdateWindowSurface(window);
}

WindowPixels WindowSurfacePixels(SDL_Window* window) {
  if (window == nullptr) return {};
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr || SDL_MUSTLOCK(surface) ||
      (surface->format->format != SDL_PIXELFORMAT_RGB888 &&
       surface->format->format != SDL_PIXELFORMAT_ARGB8888)) {
    return {};
  }
  return {static_cast<std::uint8_t*>(surface->pixels), surface->w, surface->h, surface->pitch};
}

void SetWindowIcon(SDL_Window* window, const Picture& icon) {
  if (window == nullptr || icon.rgba.empty()) return;
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(icon.rgba.data()), icon.width,
                                         icon.height, 32, icon.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface == nullptr) return;
  SDL_SetWindowIcon(window, surface);
  SDL_FreeSurface(surface);
}

void DeadlineTimer::Set(int milliseconds) {
  if (milliseconds < 0) {
    due_.reset();
  } else {
    due_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  }
}

int DeadlineTimer::WaitLimit(int timeout_ms) const {
  if (!due_) return timeout_ms;
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(*due_ - std::chrono::steady_clock::now());
  const int until_due = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
  return timeout_ms < 0 ? until_due : std::min(timeout_ms, until_due);
}

bool DeadlineTimer::TakeIfDue() {
  if (!due_ || std::chrono::steady_clock::now() < *due_) return false;
  due_.reset();
  return true;
}

bool SdlPlatform::EntryExists(const std::string& path) { return platform::EntryExists(path); }

bool SdlPlatform::WriteFile(const std::string& path, std::span<const std::uint8_t> bytes,
                            std::string& why) {
  return WriteNewFile(path, bytes, &why);
}

bool SdlPlatform::ReadOwnFile(const std::string& path, std::size_t max_bytes,
                              std::vector<std::uint8_t>& bytes, std::string& why) {
  return platform::ReadOwnFile(path, max_bytes, bytes, why);
}

void SdlPlatform::ReportProblem(const std::string& line) {
  if (told_.insert(line).second) std::fprintf(stderr, "velmora: %s\n", line.c_str());
}

void SdlPlatform::SeedRandom() { random_.Seed(seeder_.SeedFor(TickCount())); }

int SdlPlatform::RandomInteger(int low, int high) { return random_.Between(low, high); }

void SdlPlatform::Wait(int milliseconds) {
  WaitProcessingEvents(
      milliseconds, [this](int timeout_ms) { PumpEvents(timeout_ms); },
      [this] { return events_ != nullptr && events_->Closed(); });
}

void SdlPlatform::SetTimer(int milliseconds) { timer_.Set(milliseconds); }

void SdlPlatform::FireTimerIfDue() {
  if (events_ != nullptr && timer_.TakeIfDue()) events_->OnTimer();
}

SdlPlatform::SdlPlatform()
    : arrow_(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW)),
      hand_(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND)) {
  SDL_StopTextInput();
}

void SdlPlatform::TurnTextInputOff() { SDL_StopTextInput(); }

SdlPlatform::~SdlPlatform() {
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  if (arrow_ != nullptr) SDL_FreeCursor(arrow_);
  if (hand_ != nullptr) SDL_FreeCursor(hand_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool SdlPlatform::CreateSdlWindow(const WindowSpec& spec, WindowEvents& events) {
  if (window_ != nullptr) return false;
  const FrameStyle& style = spec.frame;
  const auto when = [](bool on, SDL_WindowFlags flag) { return on ? Uint32{flag} : Uint32{0}; };
  const Uint32 flags = SDL_WINDOW_HIDDEN | when(style.resizable, SDL_WINDOW_RESIZABLE) |
                       when(!style.in_taskbar, SDL_WINDOW_SKIP_TASKBAR) |
                       when(style.always_on_top, SDL_WINDOW_ALWAYS_ON_TOP);
  window_ = SDL_CreateWindow(spec.title.c_str(), spec.outer_top_left.x, spec.outer_top_left.y,
                             spec.client.width, spec.client.height, flags);
  if (window_ == nullptr) return false;
  window_id_ = SDL_GetWindowID(window_);
  events_ = &events;
  return true;
}

void SdlPlatform::ShowWindow(bool visible) {
  if (window_ == nullptr) return;
  if (visible) {
    SDL_ShowWindow(window_);
    SDL_RaiseWindow(window_);
  } else {
    SDL_HideWindow(window_);
  }
}

void SdlPlatform::SetCursor(Cursor cursor) {
  SDL_Cursor* c = cursor == Cursor::kHand ? hand_ : arrow_;
  if (c != nullptr && SDL_GetCursor() != c) SDL_SetCursor(c);
}

void SdlPlatform::Present(const FrameView& frame) { PresentInWindow(window_, frame); }

WindowPixels SdlPlatform::LendWindowPixels() { return WindowSurfacePixels(window_); }

bool SdlPlatform::InputQueued(std::uint32_t key_event_type) {
  if (SDL_HasEvents(SDL_KEYDOWN, SDL_KEYUP) ||
      SDL_HasEvents(SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP) || SDL_HasEvent(SDL_QUIT) ||
      (key_event_type != 0 && SDL_HasEvent(key_event_type))) {
    return true;
  }
  constexpr int kMostLooked = 32;
  SDL_Event window[kMostLooked];
  const int count =
      SDL_PeepEvents(window, kMostLooked, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  for (int i = 0; i < count; ++i) {
    if (window[i].window.event == SDL_WINDOWEVENT_CLOSE) return true;
  }
  return false;
}

bool SdlPlatform::DispatchCommonEvent(const SDL_Event& e) {
  if (events_ == nullptr) return false;
  switch (e.type) {
    case SDL_QUIT: events_->OnCloseRequested(); return true;
    case SDL_WINDOWEVENT:
      if (e.window.windowID != window_id_) return true;  // e.g. a late event of a closed popup
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          TurnTextInputOff();
          events_->OnActivated();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST: events_->OnDeactivated(); break;
        case SDL_WINDOWEVENT_CLOSE: events_->OnCloseRequested(); break;
        case SDL_WINDOWEVENT_EXPOSED: events_->OnExposed(); break;
        case SDL_WINDOWEVENT_LEAVE: events_->OnMouseLeave(); break;
        default: break;
      }
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.windowID != window_id_) return true;
      const MouseEvent mouse{{e.button.x, e.button.y},
                             ButtonFromSdl(e.button.button),
                             ModifiersFromSdl(static_cast<Uint16>(SDL_GetModState()))};
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        events_->OnMouseDown(mouse);
      } else {
        events_->OnMouseUp(mouse);
      }
      return true;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.windowID == window_id_) events_->OnMouseMove({e.motion.x, e.motion.y});
      return true;
    default: return false;
  }
}

}  // namespace velmora::platform
