#include "app/platform/linux_keys.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <array>

#include "app/platform/platform.h"

namespace velmora::platform {
namespace {

struct KeyName {
  int virtual_key;
  SDL_Keycode sdl;
  XKeySym x;
};

constexpr std::array kNamedKeys{
    KeyName{vk::kBack, SDLK_BACKSPACE, XK_BackSpace},
    KeyName{vk::kTab, SDLK_TAB, XK_Tab},
    KeyName{vk::kReturn, SDLK_RETURN, XK_Return},
    KeyName{vk::kShift, SDLK_LSHIFT, XK_Shift_L},
    KeyName{vk::kShift, SDLK_RSHIFT, XK_Shift_R},
    KeyName{vk::kControl, SDLK_LCTRL, XK_Control_L},
    KeyName{vk::kControl, SDLK_RCTRL, XK_Control_R},
    KeyName{vk::kMenu, SDLK_LALT, XK_Alt_L},
    KeyName{vk::kMenu, SDLK_RALT, XK_Alt_R},
    KeyName{vk::kCapital, SDLK_CAPSLOCK, XK_Caps_Lock},
    KeyName{vk::kEscape, SDLK_ESCAPE, XK_Escape},
    KeyName{vk::kSpace, SDLK_SPACE, XK_space},
    KeyName{vk::kLeft, SDLK_LEFT, XK_Left},
    KeyName{vk::kUp, SDLK_UP, XK_Up},
    KeyName{vk::kRight, SDLK_RIGHT, XK_Right},
    KeyName{vk::kDown, SDLK_DOWN, XK_Down},
    KeyName{vk::kF4, SDLK_F4, XK_F4},
};

}  // namespace

int VirtualKeyFromSdl(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  for (const KeyName& k : kNamedKeys) {
    if (k.sdl == key) return k.virtual_key;
  }
  return 0;
}

XKeySym KeySymFromVirtualKey(int virtual_key) {
  if (virtual_key >= 'A' && virtual_key <= 'Z') return static_cast<XKeySym>(XK_a + (virtual_key - 'A'));
  if (virtual_key >= '0' && virtual_key <= '9') return static_cast<XKeySym>(XK_0 + (virtual_key - '0'));
  for (const KeyName& k : kNamedKeys) {
    if (k.virtual_key == virtual_key) return k.x;  // the left-hand key of a pair
  }
  return NoSymbol;
}

}  // namespace velmora::platform
