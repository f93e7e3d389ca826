#include "app/platform/windows_keys.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace velmora::platform {
namespace {

using namespace key_message;

constexpr std::intptr_t kWasDown = std::intptr_t{1} << 30;
constexpr std::intptr_t kReleased = std::intptr_t{1} << 31;  // set on every key up

KeyChange Change(bool down, int key, bool repeat = false, Modifiers m = {}) {
  return {down, {key, repeat, m, std::nullopt}};
}

TEST(WindowsKeysTest, KeyMessagesBecomeKeyChangesWithTheSystemsCodes) {
  const Modifiers alt{false, false, true};
  const struct {
    unsigned message;
    std::uintptr_t wparam;
    std::intptr_t lparam;
    Modifiers modifiers;
    std::optional<KeyChange> change;
  } cases[] = {
      {kKeyDown, 'S', 1, {}, Change(true, 'S')},
      {kKeyDown, 'S', 1 | kWasDown, {}, Change(true, 'S', true)},
      {kKeyUp, 'S', 1 | kWasDown | kReleased, {}, Change(false, 'S')},
      {kSysKeyDown, vk::kF4, 1, alt, Change(true, vk::kF4, false, alt)},
      {kSysKeyUp, vk::kMenu, 1 | kWasDown | kReleased, alt, Change(false, vk::kMenu, false, alt)},
      {kKeyDown, vk::kShift, 1, {}, Change(true, vk::kShift)},
      {kKeyDown, 0xE5, 1, {}, std::nullopt},  // typed through an input method
      {kKeyDown, 0xE7, 1, {}, std::nullopt},  // a synthetic character
      {0x0102, 'a', 1, {}, std::nullopt},     // a character message, no key
      {0x0200, 0, 0, {}, std::nullopt},       // the mouse moved
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyChangeFromMessage(c.message, c.wparam, c.lparam, c.modifiers), c.change)
        << "message " << c.message << " key " << c.wparam;
  }
}

// Only the high bit says a key is down (the low one is a toggle's state), and only the
// letters' own bytes count: the byte before 'A' and the one after 'Z' are other keys.
TEST(WindowsKeysTest, TheLettersHeldAreTheLetterBytesWithTheHighBitSet) {
  std::array<std::uint8_t, 256> state{};
  state['A'] = 0x80;
  state['Q'] = 0x81;
  state['Z'] = 0xFF;
  state['B'] = 0x01;  // toggled, not down
  state['A' - 1] = 0x80;
  state['Z' + 1] = 0x80;
  state['a'] = 0x80;  // VK_NUMPAD1: no letter
  LetterKeys held;
  held.set('A' - 'A');
  held.set('Q' - 'A');
  held.set('Z' - 'A');
  EXPECT_EQ(LettersHeldIn(state), held);
  EXPECT_EQ(LettersHeldIn(std::array<std::uint8_t, 256>{}), LetterKeys{});
}

TEST(WindowsKeysTest, TheNavigationBlockIsExtendedAndTheKeypadIsNot) {
  for (const int key : {vk::kLeft, vk::kUp, vk::kRight, vk::kDown, 0x2D, 0x2E, 0x24, 0x23}) {
    EXPECT_TRUE(IsExtendedKey(key)) << key;
  }
  for (const int key : {int{'A'}, vk::kReturn, vk::kShift, vk::kCapital, 0x60, 0x6A}) {
    EXPECT_FALSE(IsExtendedKey(key)) << key;
  }
}

}  // namespace
}  // namespace velmora::platform
