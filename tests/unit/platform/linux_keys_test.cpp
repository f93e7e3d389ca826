#include "app/platform/linux_keys.h"

#include <gtest/gtest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/platform/platform.h"

namespace velmora::platform {
namespace {

TEST(LinuxKeys, EveryKindOfKeyHasItsCodeByPlace) {
  struct Case {
    const char* kind;
    SDL_Scancode position;
    int virtual_key;
  };
  const Case cases[] = {
      {"letter", SDL_SCANCODE_A, 'A'},
      {"letter", SDL_SCANCODE_Z, 'Z'},
      {"digit", SDL_SCANCODE_0, '0'},
      {"digit", SDL_SCANCODE_7, '7'},
      {"space", SDL_SCANCODE_SPACE, 32},
      {"punctuation", SDL_SCANCODE_COMMA, 0xBC},
      {"punctuation", SDL_SCANCODE_SEMICOLON, 0xBA},
      {"punctuation", SDL_SCANCODE_GRAVE, 0xC0},
      {"punctuation", SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
      {"function", SDL_SCANCODE_F1, 0x70},
      {"function", SDL_SCANCODE_F13, 0x7C},
      {"function", SDL_SCANCODE_F24, 0x87},
      {"keypad", SDL_SCANCODE_KP_0, 0x60},
      {"keypad", SDL_SCANCODE_KP_9, 0x69},
      {"keypad", SDL_SCANCODE_KP_DIVIDE, 0x6F},
      {"keypad", SDL_SCANCODE_KP_ENTER, 13},
      {"navigation", SDL_SCANCODE_HOME, 0x24},
      {"navigation", SDL_SCANCODE_PAGEDOWN, 0x22},
      {"navigation", SDL_SCANCODE_DOWN, 40},
      {"modifier", SDL_SCANCODE_LSHIFT, 16},
      {"modifier", SDL_SCANCODE_RSHIFT, 16},
      {"modifier", SDL_SCANCODE_RCTRL, 17},
      {"modifier", SDL_SCANCODE_RALT, 18},
      {"modifier", SDL_SCANCODE_LGUI, 0x5B},
      {"lock", SDL_SCANCODE_CAPSLOCK, 20},
      {"lock", SDL_SCANCODE_NUMLOCKCLEAR, 0x90},
      {"media", SDL_SCANCODE_MUTE, 0xAD},
      {"private", SDL_SCANCODE_KP_EQUALS, kPrivateKeyBase + SDL_SCANCODE_KP_EQUALS},
      {"private", SDL_SCANCODE_POWER, kPrivateKeyBase + SDL_SCANCODE_POWER},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VirtualKeyAt(c.position), c.virtual_key) << c.kind << " key at " << c.position;
  }
}

// No two places share a code, but for the left and right hands of a modifier and the two
// Enter keys, which Windows reports alike; and no key is left without one.
TEST(LinuxKeys, EveryPlaceHasACodeOfItsOwn) {
  const std::set<SDL_Scancode> share = {SDL_SCANCODE_RSHIFT, SDL_SCANCODE_RCTRL, SDL_SCANCODE_RALT,
                                        SDL_SCANCODE_KP_ENTER};
  std::set<int> seen;
  for (int s = 1; s < SDL_NUM_SCANCODES; ++s) {
    const auto position = static_cast<SDL_Scancode>(s);
    const int code = VirtualKeyAt(position);
    EXPECT_GT(code, 0) << s;
    if (share.contains(position)) continue;
    EXPECT_TRUE(seen.insert(code).second) << "scancode " << s << " repeats code " << code;
  }
}

TEST(LinuxKeys, SyntheticPressesFindTheirSymbols) {
  EXPECT_EQ(KeySymFromVirtualKey(vk::kCapital), XKeySym{XK_Caps_Lock});
  EXPECT_EQ(KeySymFromVirtualKey('Q'), XKeySym{XK_q});
  EXPECT_EQ(KeySymFromVirtualKey(vk::kShift), XKeySym{XK_Shift_L});  // the left hand
  EXPECT_EQ(KeySymFromVirtualKey(0xBC), XKeySym{XK_comma});
  EXPECT_EQ(KeySymFromVirtualKey(0), XKeySym{0});
  EXPECT_EQ(KeySymFromVirtualKey(kPrivateKeyBase + 7), XKeySym{0});
}

TEST(LinuxKeys, SymbolsFindTheirKeys) {
  const struct {
    XKeySym symbol;
    int virtual_key;
  } cases[] = {
      {XK_Escape, vk::kEscape},
      {XK_Return, vk::kReturn},
      {XK_KP_Enter, vk::kReturn},
      {XK_Up, vk::kUp},
      {XK_Down, vk::kDown},
      {XK_KP_Up, vk::kUp},
      {XK_KP_Down, vk::kDown},
      {XK_KP_Home, 0x24},
      {XK_q, 'Q'},
      {XK_Q, 'Q'},
      {XK_comma, 0xBC},
      {XK_KP_8, 0x68},
      {XK_Cyrillic_a, 0},
      {0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VirtualKeyOfSymbol(c.symbol), c.virtual_key) << "symbol " << c.symbol;
  }
}

// A layout as the X server describes it: the keys of the letter rows and the row below,
// each with XKB's name for its place and its symbol at the first level. X key codes as
// evdev gives them (US A is 38).
struct LayoutRows {
  std::vector<std::string> names;
  std::vector<LayoutKey> keys;
};

LayoutRows Rows(const std::vector<unsigned long>& top, const std::vector<unsigned long>& home,
                const std::vector<unsigned long>& bottom) {
  LayoutRows rows;
  const auto add = [&](const char* prefix, int first_keycode,
                       const std::vector<unsigned long>& syms) {
    for (std::size_t i = 0; i < syms.size(); ++i) {
      const std::string number = std::to_string(i + 1);
      rows.names.push_back(prefix + std::string(2 - number.size(), '0') + number);
      rows.keys.push_back({first_keycode + static_cast<int>(i), {}, syms[i]});
    }
  };
  add("AD", 24, top);
  add("AC", 38, home);
  add("AB", 52, bottom);
  for (std::size_t i = 0; i < rows.keys.size(); ++i) rows.keys[i].name = rows.names[i];
  return rows;
}

const LayoutRows kUs = Rows({XK_q, XK_w, XK_e, XK_r, XK_t, XK_y, XK_u, XK_i, XK_o, XK_p},
                            {XK_a, XK_s, XK_d, XK_f, XK_g, XK_h, XK_j, XK_k, XK_l, XK_semicolon},
                            {XK_z, XK_x, XK_c, XK_v, XK_b, XK_n, XK_m, XK_comma});
const LayoutRows kFrench = Rows({XK_a, XK_z, XK_e, XK_r, XK_t, XK_y, XK_u, XK_i, XK_o, XK_p},
                                {XK_q, XK_s, XK_d, XK_f, XK_g, XK_h, XK_j, XK_k, XK_l, XK_m},
                                {XK_w, XK_x, XK_c, XK_v, XK_b, XK_n, XK_comma, XK_semicolon});
const LayoutRows kGerman =
    Rows({XK_q, XK_w, XK_e, XK_r, XK_t, XK_z, XK_u, XK_i, XK_o, XK_p},
         {XK_a, XK_s, XK_d, XK_f, XK_g, XK_h, XK_j, XK_k, XK_l, XK_odiaeresis},
         {XK_y, XK_x, XK_c, XK_v, XK_b, XK_n, XK_m, XK_comma});
const LayoutRows kRussian =
    Rows({XK_Cyrillic_shorti, XK_Cyrillic_tse, XK_Cyrillic_u, XK_Cyrillic_ka, XK_Cyrillic_ie,
          XK_Cyrillic_en, XK_Cyrillic_ghe, XK_Cyrillic_sha, XK_Cyrillic_shcha, XK_Cyrillic_ze},
         {XK_Cyrillic_ef, XK_Cyrillic_yeru, XK_Cyrillic_ve, XK_Cyrillic_a, XK_Cyrillic_pe,
          XK_Cyrillic_er, XK_Cyrillic_o, XK_Cyrillic_el, XK_Cyrillic_de, XK_Cyrillic_zhe},
         {XK_Cyrillic_ya, XK_Cyrillic_che, XK_Cyrillic_es, XK_Cyrillic_em, XK_Cyrillic_i,
          XK_Cyrillic_te, XK_Cyrillic_softsign, XK_Cyrillic_be});

TEST(LetterLayout, AKeyPlaysTheLatinLetterItTypesElseTheLetterOfItsUsPlace) {
  struct Case {
    const char* layout;
    const LayoutRows& rows;
    SDL_Scancode position;  // where the key stands (US names)
    char letter;            // what it plays; 0 for none
  };
  const Case cases[] = {
      {"us", kUs, SDL_SCANCODE_A, 'A'},
      {"us", kUs, SDL_SCANCODE_M, 'M'},
      {"us", kUs, SDL_SCANCODE_SEMICOLON, 0},
      {"fr", kFrench, SDL_SCANCODE_Q, 'A'},
      {"fr", kFrench, SDL_SCANCODE_A, 'Q'},
      {"fr", kFrench, SDL_SCANCODE_W, 'Z'},
      {"fr", kFrench, SDL_SCANCODE_SEMICOLON, 'M'},
      // Where US has M the French key types a comma: M is the key above, not this one.
      {"fr", kFrench, SDL_SCANCODE_M, 0},
      {"de", kGerman, SDL_SCANCODE_Y, 'Z'},
      {"de", kGerman, SDL_SCANCODE_Z, 'Y'},
      {"de", kGerman, SDL_SCANCODE_SEMICOLON, 0},  // Ö: no letter of the stage's
      {"ru", kRussian, SDL_SCANCODE_A, 'A'},
      {"ru", kRussian, SDL_SCANCODE_I, 'I'},
      {"ru", kRussian, SDL_SCANCODE_Z, 'Z'},
      {"ru", kRussian, SDL_SCANCODE_SEMICOLON, 0},
  };
  for (const Case& c : cases) {
    const LetterLayout layout(c.rows.keys);
    EXPECT_EQ(layout.LetterAt(c.position), c.letter) << c.layout << " key at " << c.position;
  }
}

TEST(LetterLayout, EveryLayoutPlaysAll26LettersOnceEach) {
  for (const LayoutRows* rows : {&kUs, &kFrench, &kGerman, &kRussian}) {
    const LetterLayout layout(rows->keys);
    std::string played;
    for (const LayoutKey& key : rows->keys) {
      if (const char letter = layout.LetterOfKeycode(key.keycode)) played += letter;
    }
    std::sort(played.begin(), played.end());
    EXPECT_EQ(played, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  }
}

TEST(LetterLayout, LettersHeldAreReadFromTheServersKeyBits) {
  const LetterLayout layout(kFrench.keys);
  char bits[32] = {};
  const auto hold = [&](int keycode) {
    bits[keycode / 8] |= static_cast<char>(1 << (keycode % 8));
  };
  hold(24);   // AD01: the French A
  hold(58);   // AB07: the comma, no letter
  hold(37);   // Control, no letter
  hold(255);  // the last key code
  LetterKeys expected;
  expected.set(0);
  EXPECT_EQ(layout.LettersHeld(bits), expected);
}

TEST(LinuxKeys, AKeyEventsCodeIsItsLetterElseItsPlacesOrItsSymbolsCode) {
  const LetterLayout french(kFrench.keys);
  const LetterLayout russian(kRussian.keys);
  EXPECT_EQ(VirtualKeyOf(french, SDL_SCANCODE_Q, 'a'), 'A');
  EXPECT_EQ(VirtualKeyOf(russian, SDL_SCANCODE_A, 0x444), 'A');  // Cyrillic ef
  // The French comma key stands where US has M: it is the comma key.
  EXPECT_EQ(VirtualKeyOf(french, SDL_SCANCODE_M, ','), 0xBC);
  EXPECT_EQ(VirtualKeyOf(french, SDL_SCANCODE_F5, SDLK_F5), 0x74);
  // With no layout known, letters go by place.
  EXPECT_EQ(VirtualKeyOf(LetterLayout(), SDL_SCANCODE_W, 'z'), 'W');
}

TEST(LinuxKeys, AVirtualKeyboardsOwnKeymapGoesBySymbol) {
  // A typing tool or an on-screen keyboard on Wayland uploads a keymap of its own, its key
  // codes counted from 9 and named by number, not by place; SDL still takes code 9 for
  // US Esc, code 10 for the digit 1 and so on.
  const std::string name = "K1";
  const LayoutKey keys[] = {{9, name, XK_a}};
  const LetterLayout own(keys);
  struct Case {
    SDL_Scancode position;
    SDL_Keycode symbol;
    int virtual_key;
  };
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, 'a', 'A'},
      {SDL_SCANCODE_1, 'z', 'Z'},
      {SDL_SCANCODE_2, SDLK_ESCAPE, 0x1B},
      {SDL_SCANCODE_3, SDLK_RETURN, 0x0D},
      {SDL_SCANCODE_4, ',', 0xBC},
      {SDL_SCANCODE_5, '7', '7'},
      // A symbol that names no one key keeps the code of the place SDL gives it.
      {SDL_SCANCODE_F5, SDLK_F5, 0x74},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VirtualKeyOf(own, c.position, c.symbol), c.virtual_key) << c.position;
  }
  EXPECT_EQ(own.LetterOfKeycode(9), 'A');
  // A layout that names its places still goes by them: its key at US A is A, whatever
  // symbol SDL's table gives the place.
  const LetterLayout us(kUs.keys);
  EXPECT_EQ(VirtualKeyOf(us, SDL_SCANCODE_A, 'q'), 'A');
}

}  // namespace
}  // namespace velmora::platform
