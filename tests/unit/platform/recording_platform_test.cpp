#include "app/platform/recording_platform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::platform {
namespace {

TEST(RecordingPlatform, LogsEveryCallWithItsArgumentsInOrder) {
  RecordingPlatform p;
  p.caps_lock = false;
  const std::vector<std::uint8_t> bytes(12, 0);
  p.WriteFile("/tmp/vlmr.swf", bytes);
  p.SeedRandom();
  p.RandomInteger(1, 6);
  p.CapsLockOn();
  p.PressKey(vk::kCapital);
  p.SendMessage(kMessageNcLeftButtonDown, kHitTestCaption, 0);
  p.ClickAt(250, 80);
  ASSERT_EQ(p.calls.size(), 7u);
  EXPECT_EQ(p.calls[0], "WriteFile(/tmp/vlmr.swf, 12 bytes)");
  EXPECT_EQ(p.calls[1], "SeedRandom()");
  EXPECT_EQ(p.calls[2].rfind("RandomInteger(1, 6) = ", 0), 0u) << p.calls[2];
  EXPECT_EQ(p.calls[3], "CapsLockOn() = false");
  EXPECT_EQ(p.calls[4], "PressKey(20)");
  EXPECT_EQ(p.calls[5], "SendMessage(161, 2, 0)");
  EXPECT_EQ(p.calls[6], "ClickAt(250, 80)");
  EXPECT_TRUE(p.caps_lock) << "a synthetic Caps Lock press flips the toggle";
  EXPECT_EQ(p.PointerPosition(), (Point{250, 80})) << "the pointer stays where it was clicked";
}

TEST(RecordingPlatform, WritesOnlyNewEntries) {
  RecordingPlatform p;
  p.folders.insert("/tmp/folder");
  p.unwritable.insert("/full/vlmr.swf");
  const std::vector<std::uint8_t> a{1, 2};
  const std::vector<std::uint8_t> b{3};
  EXPECT_TRUE(p.WriteFile("/tmp/new", a));
  EXPECT_FALSE(p.WriteFile("/tmp/new", b));
  EXPECT_EQ(p.files["/tmp/new"], a);
  EXPECT_FALSE(p.WriteFile("/tmp/folder", a));
  EXPECT_FALSE(p.WriteFile("/full/vlmr.swf", a));
  EXPECT_FALSE(p.WriteFile("", a));
  EXPECT_TRUE(p.EntryExists("/tmp/folder"));
  EXPECT_FALSE(p.EntryExists("/full/vlmr.swf"));
}

TEST(RecordingPlatform, WaitMovesTheClockAndRunsWhatArrivesMeanwhile) {
  RecordingPlatform p;
  p.tick = 5000;
  std::vector<std::string> seen;
  p.during_wait = [&](int ms) { seen.push_back("events after " + std::to_string(ms) + " ms"); };
  p.Wait(0);
  p.Wait(1500);
  EXPECT_EQ(p.TickCount(), 6500u);
  EXPECT_EQ(seen, std::vector<std::string>{"events after 1500 ms"});
}

TEST(RecordingPlatform, SeedsFromItsClockLikeTheRealOne) {
  RecordingPlatform a;
  RecordingPlatform b;
  a.tick = b.tick = 424242;
  a.SeedRandom();
  b.SeedRandom();
  EXPECT_EQ(a.RandomInteger(1, 6), b.RandomInteger(1, 6));
  b.SeedRandom();  // the offset has grown: another sequence at the same tick
  std::vector<int> from_a;
  std::vector<int> from_b;
  for (int i = 0; i < 8; ++i) {
    from_a.push_back(a.RandomInteger(0, 1000));
    from_b.push_back(b.RandomInteger(0, 1000));
  }
  EXPECT_NE(from_a, from_b);
}

}  // namespace
}  // namespace velmora::platform
