#include "app/platform/linux_keys.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include "app/platform/platform.h"

namespace velmora::platform {
namespace {

TEST(LinuxKeys, LettersAreTheirCapitalCodesWhateverTheCase) {
  for (int n = 0; n < 26; ++n) {
    EXPECT_EQ(VirtualKeyFromSdl(SDLK_a + n), 'A' + n);
    EXPECT_EQ(KeySymFromVirtualKey('A' + n), static_cast<XKeySym>(XK_a + n));
  }
}

TEST(LinuxKeys, NamedKeysBothWays) {
  struct Case {
    SDL_Keycode sdl;
    int virtual_key;
    XKeySym x;
  };
  const Case cases[] = {
      {SDLK_CAPSLOCK, vk::kCapital, XK_Caps_Lock}, {SDLK_ESCAPE, vk::kEscape, XK_Escape},
      {SDLK_TAB, vk::kTab, XK_Tab},                {SDLK_SPACE, vk::kSpace, XK_space},
      {SDLK_LSHIFT, vk::kShift, XK_Shift_L},       {SDLK_7, '7', XK_7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VirtualKeyFromSdl(c.sdl), c.virtual_key);
    EXPECT_EQ(KeySymFromVirtualKey(c.virtual_key), c.x);
  }
  EXPECT_EQ(VirtualKeyFromSdl(SDLK_RSHIFT), vk::kShift);
}

TEST(LinuxKeys, UnknownKeysHaveNoCode) {
  EXPECT_EQ(VirtualKeyFromSdl(SDLK_F13), 0);
  EXPECT_EQ(KeySymFromVirtualKey(0), XKeySym{0});
  EXPECT_EQ(KeySymFromVirtualKey(250), XKeySym{0});
}

}  // namespace
}  // namespace velmora::platform
