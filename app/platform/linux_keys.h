// Virtual-key codes against SDL key codes (events in) and X key symbols (synthetic presses
// out): one table, so both directions agree.
#pragma once

#include <SDL_keycode.h>

namespace velmora::platform {

// The virtual-key code of an SDL key, 0 when the program has no code for it. Letters give
// 65..90 whatever the case, digits 48..57.
int VirtualKeyFromSdl(SDL_Keycode key);

// An X key symbol (Xlib's KeySym), spelt out so that this header keeps Xlib's macros away
// from its includers.
using XKeySym = unsigned long;

// The X key symbol for a virtual-key code, 0 (NoSymbol) when there is none.
XKeySym KeySymFromVirtualKey(int virtual_key);

}  // namespace velmora::platform
