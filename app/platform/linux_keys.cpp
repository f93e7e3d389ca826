#include "app/platform/linux_keys.h"

#include <X11/keysym.h>
#include <X11/X.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace velmora::platform {
namespace {

// One place on the keyboard: SDL's name for it, its virtual-key code, XKB's name for it
// (main block only: the places a layout may put a letter on) and the X key symbol the US
// layout gives it (synthetic presses look it up; 0 for none). Where two places share a
// code (left and right Shift), the first one is the one pressed.
struct KeyPlace {
  SDL_Scancode position;
  int virtual_key;
  const char* xkb_name;
  XKeySym us_symbol;
};

// Windows' codes for the keys that are no letter, digit or space.
namespace code {
constexpr int kPause = 0x13, kPageUp = 0x21, kPageDown = 0x22, kEnd = 0x23, kHome = 0x24;
constexpr int kSelect = 0x29, kExecute = 0x2B, kPrintScreen = 0x2C, kInsert = 0x2D;
constexpr int kDelete = 0x2E, kHelp = 0x2F, kLeftWin = 0x5B, kRightWin = 0x5C, kApps = 0x5D;
constexpr int kSleep = 0x5F, kNumpad0 = 0x60, kMultiply = 0x6A, kAdd = 0x6B;
constexpr int kSeparator = 0x6C, kSubtract = 0x6D, kDecimal = 0x6E, kDivide = 0x6F;
constexpr int kF1 = 0x70, kF13 = 0x7C, kNumLock = 0x90, kScrollLock = 0x91;
constexpr int kBrowserBack = 0xA6, kBrowserForward = 0xA7, kBrowserRefresh = 0xA8;
constexpr int kBrowserStop = 0xA9, kBrowserSearch = 0xAA, kBrowserFavorites = 0xAB;
constexpr int kBrowserHome = 0xAC, kVolumeMute = 0xAD, kVolumeDown = 0xAE, kVolumeUp = 0xAF;
constexpr int kMediaNext = 0xB0, kMediaPrevious = 0xB1, kMediaStop = 0xB2;
constexpr int kMediaPlayPause = 0xB3, kLaunchMail = 0xB4, kLaunchMedia = 0xB5;
constexpr int kLaunchApp1 = 0xB6, kLaunchApp2 = 0xB7;
constexpr int kOem1 = 0xBA, kOemPlus = 0xBB, kOemComma = 0xBC, kOemMinus = 0xBD;
constexpr int kOemPeriod = 0xBE, kOem2 = 0xBF, kOem3 = 0xC0, kOem4 = 0xDB, kOem5 = 0xDC;
constexpr int kOem6 = 0xDD, kOem7 = 0xDE, kOem102 = 0xE2;
}  // namespace code

using namespace code;

// clang-format off
constexpr KeyPlace kKeyPlaces[] = {
    // Letters, where the US layout has them.
    {SDL_SCANCODE_A, 'A', "AC01", XK_a}, {SDL_SCANCODE_B, 'B', "AB05", XK_b},
    {SDL_SCANCODE_C, 'C', "AB03", XK_c}, {SDL_SCANCODE_D, 'D', "AC03", XK_d},
    {SDL_SCANCODE_E, 'E', "AD03", XK_e}, {SDL_SCANCODE_F, 'F', "AC04", XK_f},
    {SDL_SCANCODE_G, 'G', "AC05", XK_g}, {SDL_SCANCODE_H, 'H', "AC06", XK_h},
    {SDL_SCANCODE_I, 'I', "AD08", XK_i}, {SDL_SCANCODE_J, 'J', "AC07", XK_j},
    {SDL_SCANCODE_K, 'K', "AC08", XK_k}, {SDL_SCANCODE_L, 'L', "AC09", XK_l},
    {SDL_SCANCODE_M, 'M', "AB07", XK_m}, {SDL_SCANCODE_N, 'N', "AB06", XK_n},
    {SDL_SCANCODE_O, 'O', "AD09", XK_o}, {SDL_SCANCODE_P, 'P', "AD10", XK_p},
    {SDL_SCANCODE_Q, 'Q', "AD01", XK_q}, {SDL_SCANCODE_R, 'R', "AD04", XK_r},
    {SDL_SCANCODE_S, 'S', "AC02", XK_s}, {SDL_SCANCODE_T, 'T', "AD05", XK_t},
    {SDL_SCANCODE_U, 'U', "AD07", XK_u}, {SDL_SCANCODE_V, 'V', "AB04", XK_v},
    {SDL_SCANCODE_W, 'W', "AD02", XK_w}, {SDL_SCANCODE_X, 'X', "AB02", XK_x},
    {SDL_SCANCODE_Y, 'Y', "AD06", XK_y}, {SDL_SCANCODE_Z, 'Z', "AB01", XK_z},
    // The digit row.
    {SDL_SCANCODE_1, '1', "AE01", XK_1}, {SDL_SCANCODE_2, '2', "AE02", XK_2},
    {SDL_SCANCODE_3, '3', "AE03", XK_3}, {SDL_SCANCODE_4, '4', "AE04", XK_4},
    {SDL_SCANCODE_5, '5', "AE05", XK_5}, {SDL_SCANCODE_6, '6', "AE06", XK_6},
    {SDL_SCANCODE_7, '7', "AE07", XK_7}, {SDL_SCANCODE_8, '8', "AE08", XK_8},
    {SDL_SCANCODE_9, '9', "AE09", XK_9}, {SDL_SCANCODE_0, '0', "AE10", XK_0},
    // Punctuation places.
    {SDL_SCANCODE_MINUS, kOemMinus, "AE11", XK_minus},
    {SDL_SCANCODE_EQUALS, kOemPlus, "AE12", XK_equal},
    {SDL_SCANCODE_LEFTBRACKET, kOem4, "AD11", XK_bracketleft},
    {SDL_SCANCODE_RIGHTBRACKET, kOem6, "AD12", XK_bracketright},
    {SDL_SCANCODE_BACKSLASH, kOem5, "BKSL", XK_backslash},
    {SDL_SCANCODE_SEMICOLON, kOem1, "AC10", XK_semicolon},
    {SDL_SCANCODE_APOSTROPHE, kOem7, "AC11", XK_apostrophe},
    {SDL_SCANCODE_GRAVE, kOem3, "TLDE", XK_grave},
    {SDL_SCANCODE_COMMA, kOemComma, "AB08", XK_comma},
    {SDL_SCANCODE_PERIOD, kOemPeriod, "AB09", XK_period},
    {SDL_SCANCODE_SLASH, kOem2, "AB10", XK_slash},
    {SDL_SCANCODE_NONUSBACKSLASH, kOem102, "LSGT", XK_less},
    {SDL_SCANCODE_SPACE, vk::kSpace, "SPCE", XK_space},
    // Editing and modifiers.
    {SDL_SCANCODE_BACKSPACE, vk::kBack, "", XK_BackSpace},
    {SDL_SCANCODE_TAB, vk::kTab, "", XK_Tab},
    {SDL_SCANCODE_RETURN, vk::kReturn, "", XK_Return},
    {SDL_SCANCODE_ESCAPE, vk::kEscape, "", XK_Escape},
    {SDL_SCANCODE_CAPSLOCK, vk::kCapital, "", XK_Caps_Lock},
    {SDL_SCANCODE_LSHIFT, vk::kShift, "", XK_Shift_L},
    {SDL_SCANCODE_RSHIFT, vk::kShift, "", XK_Shift_R},
    {SDL_SCANCODE_LCTRL, vk::kControl, "", XK_Control_L},
    {SDL_SCANCODE_RCTRL, vk::kControl, "", XK_Control_R},
    {SDL_SCANCODE_LALT, vk::kMenu, "", XK_Alt_L},
    {SDL_SCANCODE_RALT, vk::kMenu, "", XK_Alt_R},
    {SDL_SCANCODE_LGUI, kLeftWin, "", XK_Super_L},
    {SDL_SCANCODE_RGUI, kRightWin, "", XK_Super_R},
    {SDL_SCANCODE_APPLICATION, kApps, "", XK_Menu},
    // Function keys.
    {SDL_SCANCODE_F1, kF1 + 0, "", XK_F1}, {SDL_SCANCODE_F2, kF1 + 1, "", XK_F2},
    {SDL_SCANCODE_F3, kF1 + 2, "", XK_F3}, {SDL_SCANCODE_F4, kF1 + 3, "", XK_F4},
    {SDL_SCANCODE_F5, kF1 + 4, "", XK_F5}, {SDL_SCANCODE_F6, kF1 + 5, "", XK_F6},
    {SDL_SCANCODE_F7, kF1 + 6, "", XK_F7}, {SDL_SCANCODE_F8, kF1 + 7, "", XK_F8},
    {SDL_SCANCODE_F9, kF1 + 8, "", XK_F9}, {SDL_SCANCODE_F10, kF1 + 9, "", XK_F10},
    {SDL_SCANCODE_F11, kF1 + 10, "", XK_F11}, {SDL_SCANCODE_F12, kF1 + 11, "", XK_F12},
    {SDL_SCANCODE_F13, kF13 + 0, "", XK_F13}, {SDL_SCANCODE_F14, kF13 + 1, "", XK_F14},
    {SDL_SCANCODE_F15, kF13 + 2, "", XK_F15}, {SDL_SCANCODE_F16, kF13 + 3, "", XK_F16},
    {SDL_SCANCODE_F17, kF13 + 4, "", XK_F17}, {SDL_SCANCODE_F18, kF13 + 5, "", XK_F18},
    {SDL_SCANCODE_F19, kF13 + 6, "", XK_F19}, {SDL_SCANCODE_F20, kF13 + 7, "", XK_F20},
    {SDL_SCANCODE_F21, kF13 + 8, "", XK_F21}, {SDL_SCANCODE_F22, kF13 + 9, "", XK_F22},
    {SDL_SCANCODE_F23, kF13 + 10, "", XK_F23}, {SDL_SCANCODE_F24, kF13 + 11, "", XK_F24},
    // Navigation and the keys above it.
    {SDL_SCANCODE_PRINTSCREEN, kPrintScreen, "", XK_Print},
    {SDL_SCANCODE_SCROLLLOCK, kScrollLock, "", XK_Scroll_Lock},
    {SDL_SCANCODE_PAUSE, kPause, "", XK_Pause},
    {SDL_SCANCODE_INSERT, kInsert, "", XK_Insert},
    {SDL_SCANCODE_DELETE, kDelete, "", XK_Delete},
    {SDL_SCANCODE_HOME, kHome, "", XK_Home},
    {SDL_SCANCODE_END, kEnd, "", XK_End},
    {SDL_SCANCODE_PAGEUP, kPageUp, "", XK_Prior},
    {SDL_SCANCODE_PAGEDOWN, kPageDown, "", XK_Next},
    {SDL_SCANCODE_LEFT, vk::kLeft, "", XK_Left},
    {SDL_SCANCODE_UP, vk::kUp, "", XK_Up},
    {SDL_SCANCODE_RIGHT, vk::kRight, "", XK_Right},
    {SDL_SCANCODE_DOWN, vk::kDown, "", XK_Down},
    // The keypad.
    {SDL_SCANCODE_NUMLOCKCLEAR, kNumLock, "", XK_Num_Lock},
    {SDL_SCANCODE_KP_0, kNumpad0 + 0, "", XK_KP_0}, {SDL_SCANCODE_KP_1, kNumpad0 + 1, "", XK_KP_1},
    {SDL_SCANCODE_KP_2, kNumpad0 + 2, "", XK_KP_2}, {SDL_SCANCODE_KP_3, kNumpad0 + 3, "", XK_KP_3},
    {SDL_SCANCODE_KP_4, kNumpad0 + 4, "", XK_KP_4}, {SDL_SCANCODE_KP_5, kNumpad0 + 5, "", XK_KP_5},
    {SDL_SCANCODE_KP_6, kNumpad0 + 6, "", XK_KP_6}, {SDL_SCANCODE_KP_7, kNumpad0 + 7, "", XK_KP_7},
    {SDL_SCANCODE_KP_8, kNumpad0 + 8, "", XK_KP_8}, {SDL_SCANCODE_KP_9, kNumpad0 + 9, "", XK_KP_9},
    {SDL_SCANCODE_KP_MULTIPLY, kMultiply, "", XK_KP_Multiply},
    {SDL_SCANCODE_KP_PLUS, kAdd, "", XK_KP_Add},
    {SDL_SCANCODE_KP_COMMA, kSeparator, "", XK_KP_Separator},
    {SDL_SCANCODE_KP_MINUS, kSubtract, "", XK_KP_Subtract},
    {SDL_SCANCODE_KP_PERIOD, kDecimal, "", XK_KP_Decimal},
    {SDL_SCANCODE_KP_DIVIDE, kDivide, "", XK_KP_Divide},
    // The keypad's Enter is Return, as Windows reports it.
    {SDL_SCANCODE_KP_ENTER, vk::kReturn, "", XK_KP_Enter},
    // Keys some keyboards add.
    {SDL_SCANCODE_HELP, kHelp, "", XK_Help},
    {SDL_SCANCODE_SELECT, kSelect, "", XK_Select},
    {SDL_SCANCODE_EXECUTE, kExecute, "", XK_Execute},
    {SDL_SCANCODE_SLEEP, kSleep, "", 0},
    {SDL_SCANCODE_MUTE, kVolumeMute, "", 0},
    {SDL_SCANCODE_VOLUMEDOWN, kVolumeDown, "", 0},
    {SDL_SCANCODE_VOLUMEUP, kVolumeUp, "", 0},
    {SDL_SCANCODE_AUDIONEXT, kMediaNext, "", 0},
    {SDL_SCANCODE_AUDIOPREV, kMediaPrevious, "", 0},
    {SDL_SCANCODE_AUDIOSTOP, kMediaStop, "", 0},
    {SDL_SCANCODE_AUDIOPLAY, kMediaPlayPause, "", 0},
    {SDL_SCANCODE_MAIL, kLaunchMail, "", 0},
    {SDL_SCANCODE_MEDIASELECT, kLaunchMedia, "", 0},
    {SDL_SCANCODE_COMPUTER, kLaunchApp1, "", 0},
    {SDL_SCANCODE_CALCULATOR, kLaunchApp2, "", 0},
    {SDL_SCANCODE_AC_BACK, kBrowserBack, "", 0},
    {SDL_SCANCODE_AC_FORWARD, kBrowserForward, "", 0},
    {SDL_SCANCODE_AC_REFRESH, kBrowserRefresh, "", 0},
    {SDL_SCANCODE_AC_STOP, kBrowserStop, "", 0},
    {SDL_SCANCODE_AC_SEARCH, kBrowserSearch, "", 0},
    {SDL_SCANCODE_AC_BOOKMARKS, kBrowserFavorites, "", 0},
    {SDL_SCANCODE_AC_HOME, kBrowserHome, "", 0},
};
// clang-format on

const KeyPlace* PlaceAt(SDL_Scancode position) {
  for (const KeyPlace& p : kKeyPlaces) {
    if (p.position == position) return &p;
  }
  return nullptr;
}

const KeyPlace* PlaceNamed(std::string_view xkb_name) {
  if (xkb_name.empty()) return nullptr;
  for (const KeyPlace& p : kKeyPlaces) {
    if (xkb_name == p.xkb_name) return &p;
  }
  return nullptr;
}

bool IsLetterCode(int virtual_key) { return virtual_key >= 'A' && virtual_key <= 'Z'; }

// 'A'..'Z' for a Latin letter's symbol in either case, else 0.
char LatinLetter(unsigned long symbol) {
  if (symbol >= XK_a && symbol <= XK_z) return static_cast<char>('A' + (symbol - XK_a));
  if (symbol >= XK_A && symbol <= XK_Z) return static_cast<char>('A' + (symbol - XK_A));
  return 0;
}

}  // namespace

int VirtualKeyAt(SDL_Scancode position) {
  const KeyPlace* place = PlaceAt(position);
  return place != nullptr ? place->virtual_key : kPrivateKeyBase + static_cast<int>(position);
}

LetterLayout::LetterLayout() {
  placed_.fill(true);
  for (const KeyPlace& p : kKeyPlaces) {
    if (IsLetterCode(p.virtual_key)) {
      by_position_[static_cast<std::size_t>(p.position)] = static_cast<char>(p.virtual_key);
    }
  }
}

LetterLayout::LetterLayout(std::span<const LayoutKey> keys) {
  LetterKeys typed;
  for (const LayoutKey& key : keys) {
    if (key.keycode < 0 || key.keycode >= static_cast<int>(by_keycode_.size())) continue;
    if (const char letter = LatinLetter(key.symbol)) {
      by_keycode_[static_cast<std::size_t>(key.keycode)] = letter;
      typed.set(static_cast<std::size_t>(letter - 'A'));
    }
  }
  for (const LayoutKey& key : keys) {
    if (key.keycode < 0 || key.keycode >= static_cast<int>(by_keycode_.size())) continue;
    char& letter = by_keycode_[static_cast<std::size_t>(key.keycode)];
    const KeyPlace* place = PlaceNamed(key.name);
    if (place == nullptr) continue;
    placed_[static_cast<std::size_t>(place->position)] = true;
    if (letter == 0 && LatinLetter(key.symbol) == 0 && IsLetterCode(place->virtual_key) &&
        !typed.test(static_cast<std::size_t>(place->virtual_key - 'A'))) {
      letter = static_cast<char>(place->virtual_key);
    }
    by_position_[static_cast<std::size_t>(place->position)] = letter;
  }
}

char LetterLayout::LetterOfKeycode(int keycode) const {
  if (keycode < 0 || keycode >= static_cast<int>(by_keycode_.size())) return 0;
  return by_keycode_[static_cast<std::size_t>(keycode)];
}

char LetterLayout::LetterAt(SDL_Scancode position) const {
  const auto at = static_cast<std::size_t>(position);
  return at < by_position_.size() ? by_position_[at] : 0;
}

bool LetterLayout::Places(SDL_Scancode position) const {
  const auto at = static_cast<std::size_t>(position);
  return at < placed_.size() && placed_[at];
}

LetterKeys LetterLayout::LettersHeld(std::span<const char, 32> key_bits) const {
  LetterKeys held;
  for (std::size_t keycode = 0; keycode < by_keycode_.size(); ++keycode) {
    const auto bits = static_cast<unsigned char>(key_bits[keycode / 8]);
    if ((bits & (1u << (keycode % 8))) == 0) continue;
    if (const char letter = by_keycode_[keycode]) held.set(static_cast<std::size_t>(letter - 'A'));
  }
  return held;
}

LetterLayout ReadLetterLayout(_XDisplay* display, int group) {
  if (display == nullptr) return {};
  XkbDescPtr keyboard = XkbGetMap(display, XkbKeySymsMask, XkbUseCoreKbd);
  if (keyboard == nullptr) return {};
  if (XkbGetNames(display, XkbKeyNamesMask, keyboard) != Success || keyboard->names == nullptr ||
      keyboard->names->keys == nullptr) {
    XkbFreeKeyboard(keyboard, 0, True);
    return {};
  }
  std::vector<std::string> names;
  std::vector<LayoutKey> keys;
  names.reserve(256);
  keys.reserve(256);
  for (int keycode = keyboard->min_key_code; keycode <= keyboard->max_key_code; ++keycode) {
    const char* name = keyboard->names->keys[keycode].name;
    names.emplace_back(name, strnlen(name, XkbKeyNameLength));
    const int groups = XkbKeyNumGroups(keyboard, keycode);
    // A group past the key's own wraps round, as the server applies it.
    const unsigned long symbol = groups > 0 ? XkbKeySymEntry(keyboard, keycode, 0, group % groups)
                                            : NoSymbol;
    keys.push_back({keycode, {}, symbol});
  }
  for (std::size_t i = 0; i < keys.size(); ++i) keys[i].name = names[i];
  XkbFreeKeyboard(keyboard, 0, True);
  return LetterLayout(keys);
}

namespace {

// The code of the key that types SDL's symbol on the US layout, for the symbols that name
// one key alone (letters, digits, punctuation and the keys of control characters); 0 for
// any other.
int VirtualKeyOfSdlSymbol(SDL_Keycode symbol) {
  switch (symbol) {
    case SDLK_ESCAPE: return vk::kEscape;
    case SDLK_TAB: return vk::kTab;
    case SDLK_RETURN: return vk::kReturn;
    case SDLK_BACKSPACE: return vk::kBack;
    default: break;
  }
  for (const KeyPlace& p : kKeyPlaces) {
    if (p.us_symbol < 0x80 && static_cast<SDL_Keycode>(p.us_symbol) == symbol) {
      return p.virtual_key;
    }
  }
  return 0;
}

}  // namespace

int VirtualKeyOf(const LetterLayout& layout, SDL_Scancode position, SDL_Keycode symbol) {
  if (const char letter = layout.LetterAt(position)) return letter;
  if (!layout.Places(position)) {
    if (const int by_symbol = VirtualKeyOfSdlSymbol(symbol)) return by_symbol;
  }
  const int at_place = VirtualKeyAt(position);
  if (!IsLetterCode(at_place)) return at_place;
  for (const KeyPlace& p : kKeyPlaces) {
    if (!IsLetterCode(p.virtual_key) && p.us_symbol < 0x80 &&
        static_cast<SDL_Keycode>(p.us_symbol) == symbol) {
      return p.virtual_key;
    }
  }
  return kPrivateKeyBase + static_cast<int>(position);
}

int VirtualKeyOfSymbol(XKeySym symbol) {
  if (const char letter = LatinLetter(symbol)) return letter;
  // The keypad's navigation symbols, which its keys type with Num Lock off, are the
  // navigation keys, as Windows reports them.
  constexpr struct {
    XKeySym keypad;
    XKeySym main;
  } kKeypadNavigation[] = {
      {XK_KP_Up, XK_Up},         {XK_KP_Down, XK_Down}, {XK_KP_Left, XK_Left},
      {XK_KP_Right, XK_Right},   {XK_KP_Home, XK_Home}, {XK_KP_End, XK_End},
      {XK_KP_Prior, XK_Prior},   {XK_KP_Next, XK_Next}, {XK_KP_Insert, XK_Insert},
      {XK_KP_Delete, XK_Delete},
  };
  for (const auto& n : kKeypadNavigation) {
    if (n.keypad == symbol) symbol = n.main;
  }
  if (symbol == NoSymbol) return 0;
  for (const KeyPlace& p : kKeyPlaces) {
    if (p.us_symbol == symbol) return p.virtual_key;
  }
  return 0;
}

XKeySym KeySymFromVirtualKey(int virtual_key) {
  for (const KeyPlace& p : kKeyPlaces) {
    if (p.virtual_key == virtual_key) return p.us_symbol;
  }
  return NoSymbol;
}

}  // namespace velmora::platform
