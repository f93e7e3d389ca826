#include "app/platform/sdl_window.h"

#include <SDL.h>

#include <algorithm>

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
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(icon.rgba.data()), icon.width, icon.height, 32, icon.width * 4,
      SDL_PIXELFORMAT_RGBA32);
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

}  // namespace velmora::platform
