#include "app/platform/windows_keys.h"

#include <gtest/gtest.h>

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

TEST(WindowsKeysTest, LettersAsOfAnEventUndoTheChangesThatCameAfterIt) {
  LetterKeys now;
  now.set('B' - 'A');  // B pressed after the event, A let go after it
  const std::vector<KeyChange> since = {Change(false, 'A'), Change(true, 'B'),
                                        Change(true, 'B', /*repeat=*/true),
                                        Change(true, vk::kSpace)};
  LetterKeys then;
  then.set('A' - 'A');
  EXPECT_EQ(LettersAsOf(now, since), then);
  EXPECT_EQ(LettersAsOf(now, {}), now);
}

TEST(WindowsKeysTest, LettersAsOfFollowsAKeyPressedAndLetGoSinceNewestFirst) {
  // C went down and up again after the event: it was not held then, and is not now.
  const std::vector<KeyChange> since = {Change(true, 'C'), Change(false, 'C')};
  EXPECT_EQ(LettersAsOf(LetterKeys{}, since), LetterKeys{});
  // D let go and pressed again: held then and now.
  LetterKeys d;
  d.set('D' - 'A');
  EXPECT_EQ(LettersAsOf(d, std::vector<KeyChange>{Change(false, 'D'), Change(true, 'D')}), d);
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
