#include "app/platform/windows_keys.h"

namespace velmora::platform {
namespace {

// Keys reported by a code that stands for no key of its own: a character typed through an
// input method or a synthetic Unicode input, and the placeholder for no key.
constexpr int kProcessKey = 0xE5;
constexpr int kPacket = 0xE7;

}  // namespace

std::optional<KeyChange> KeyChangeFromMessage(unsigned message, std::uintptr_t wparam,
                                              std::intptr_t lparam, Modifiers modifiers) {
  bool down = false;
  switch (message) {
    case key_message::kKeyDown:
    case key_message::kSysKeyDown: down = true; break;
    case key_message::kKeyUp:
    case key_message::kSysKeyUp: down = false; break;
    default: return std::nullopt;
  }
  const int virtual_key = static_cast<int>(wparam & 0xFF);
  if (virtual_key == 0 || virtual_key == kProcessKey || virtual_key == kPacket) {
    return std::nullopt;
  }
  constexpr std::intptr_t kWasDown = std::intptr_t{1} << 30;
  const bool repeat = down && (lparam & kWasDown) != 0;
  return KeyChange{down, {virtual_key, repeat, modifiers, std::nullopt}};
}

LetterKeys LettersHeldIn(std::span<const std::uint8_t, 256> key_state) {
  LetterKeys held;
  for (int letter = 'A'; letter <= 'Z'; ++letter) {
    if ((key_state[static_cast<std::size_t>(letter)] & 0x80) != 0) {
      held.set(static_cast<std::size_t>(letter - 'A'));
    }
  }
  return held;
}

bool IsExtendedKey(int virtual_key) {
  switch (virtual_key) {
    case 0x21:
    case 0x22:
    case 0x23:
    case 0x24:  // Page Up, Page Down, End, Home
    case 0x25:
    case 0x26:
    case 0x27:
    case 0x28:  // the arrows
    case 0x2C:
    case 0x2D:
    case 0x2E:  // Print Screen, Insert, Delete
    case 0x5B:
    case 0x5C:
    case 0x5D:  // the Windows keys, Apps
    case 0x6F:
    case 0x90:  // keypad divide, Num Lock
    case 0xA3:
    case 0xA5:  // right Ctrl, right Alt
      return true;
    default: return false;
  }
}

}  // namespace velmora::platform
