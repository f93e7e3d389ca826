// Key messages of the Windows backend: the system's own key messages turned into the
// platform's key events, the letter keys a keyboard state holds, and the flags a synthetic
// press needs. Pure functions, so that they can be tested anywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "app/platform/platform.h"

namespace velmora::platform {

// The window messages that carry keys (Win32's WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN,
// WM_SYSKEYUP: the SYS ones come with Alt held, or for F10).
namespace key_message {
inline constexpr unsigned kKeyDown = 0x0100;
inline constexpr unsigned kKeyUp = 0x0101;
inline constexpr unsigned kSysKeyDown = 0x0104;
inline constexpr unsigned kSysKeyUp = 0x0105;
}  // namespace key_message

struct KeyChange {
  bool down = false;
  KeyEvent event;
  bool operator==(const KeyChange& other) const {
    return down == other.down && event.virtual_key == other.event.virtual_key &&
           event.repeat == other.event.repeat && event.modifiers == other.event.modifiers;
  }
};

// The key change a window message reports, with the modifiers held as it was sent; nothing
// for a message that is no key message or carries no key. The virtual-key code is the
// system's own: letters by the layout, both Shift keys as Shift, the keypad's Enter as
// Return. A key down whose key was already down (bit 30 of lparam) is an auto-repeat.
std::optional<KeyChange> KeyChangeFromMessage(unsigned message, std::uintptr_t wparam,
                                              std::intptr_t lparam, Modifiers modifiers);

// The letter keys a keyboard state holds down: GetKeyboardState's 256 bytes, one per
// virtual-key code, the high bit set for a key that is down.
LetterKeys LettersHeldIn(std::span<const std::uint8_t, 256> key_state);

// True for the keys whose synthetic press must carry the extended-key flag, because their
// place on the keyboard is a second one for the same code (the arrows and the block above
// them beside the keypad's, the right Ctrl and Alt, the keypad's divide, Num Lock).
bool IsExtendedKey(int virtual_key);

}  // namespace velmora::platform
