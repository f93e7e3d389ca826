// Keys on Linux: the virtual-key code of every key of the keyboard, the letter each key
// plays in the layout in use, and the X key symbols of synthetic presses.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

#include <array>
#include <span>
#include <string_view>

#include "app/platform/platform.h"

struct _XDisplay;  // Xlib's Display, kept out of this header

namespace velmora::platform {

// Keys that have no standard virtual-key code get one of their own: this plus the key's
// SDL position, above every standard code.
inline constexpr int kPrivateKeyBase = 0x100;

// The virtual-key code of the key that stands at `position` (SDL's scancodes name the
// places of the US layout): 'A'..'Z' on the letter places, '0'..'9' on the digit row,
// VK_OEM_* on the punctuation places, and the standard codes of function keys, keypad,
// navigation, modifiers and media keys; a private code for any other key.
int VirtualKeyAt(SDL_Scancode position);

// One key of the X server's keyboard, as the layout in use has it.
struct LayoutKey {
  int keycode = 0;           // the X key code, 8..255
  std::string_view name;     // XKB's name of its place: "AC01" is where US has A
  unsigned long symbol = 0;  // its X key symbol at the first level; 0 for none
};

// Which letter each key plays. A key whose symbol is a Latin letter plays that letter, so
// the French layout's A key is A wherever it stands. A key whose symbol is no Latin letter
// plays the letter of its place on the US layout, so that Cyrillic keys still play, unless
// another key of this layout types that letter: the French comma key, where US has M, is
// not a second M.
class LetterLayout {
 public:
  // Letters by their US places only, for a keyboard that can't be read.
  LetterLayout();
  explicit LetterLayout(std::span<const LayoutKey> keys);

  // 'A'..'Z', or 0 for a key that plays no letter.
  char LetterOfKeycode(int keycode) const;
  char LetterAt(SDL_Scancode position) const;
  // True when the layout names a key at this place of the main block (or, unread, takes
  // every place as the US layout has it). A virtual keyboard's keymap of its own names
  // none: its key codes are its own, and SDL's places no longer follow them.
  bool Places(SDL_Scancode position) const;
  // The letters among the X server's held keys (XQueryKeymap's 32 bytes, a bit per key code).
  LetterKeys LettersHeld(std::span<const char, 32> key_bits) const;

 private:
  std::array<char, 256> by_keycode_{};
  std::array<char, SDL_NUM_SCANCODES> by_position_{};
  std::array<bool, SDL_NUM_SCANCODES> placed_{};
};

// The layout in use for keyboard group `group`, read from the X server; letters by their
// US places when XKB can't tell.
LetterLayout ReadLetterLayout(_XDisplay* display, int group);

// The virtual-key code of a key event: the letter the layout gives the key, else its code
// by place; a letter place whose key plays no letter here takes the punctuation code of
// the symbol it types, or a private code. A key at a place the layout does not name goes
// by its symbol where that is a letter, a digit, punctuation, Esc, Tab, Enter or Backspace:
// an on-screen keyboard or a typing tool on Wayland sends 'a' on the key code of US Esc.
int VirtualKeyOf(const LetterLayout& layout, SDL_Scancode position, SDL_Keycode symbol);

// An X key symbol (Xlib's KeySym), spelt out so that this header keeps Xlib's macros away
// from its includers.
using XKeySym = unsigned long;

// The virtual-key code of the key that types an X key symbol as the US layout has it
// (either case of a letter is its letter; the keypad's navigation symbols are the
// navigation keys); 0 for a symbol no key of ours types. For input that comes as symbols,
// not SDL's key events: the popped-up menu's own connection.
int VirtualKeyOfSymbol(XKeySym symbol);

// The X key symbol for a virtual-key code, 0 (NoSymbol) when there is none.
XKeySym KeySymFromVirtualKey(int virtual_key);

}  // namespace velmora::platform
