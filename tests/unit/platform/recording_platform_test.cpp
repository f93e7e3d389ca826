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
  std::string why;
  p.WriteFile("/tmp/vlmr.swf", bytes, why);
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
  std::string why;
  EXPECT_TRUE(p.WriteFile("/tmp/new", a, why));
  EXPECT_FALSE(p.WriteFile("/tmp/new", b, why));
  EXPECT_EQ(why, "the name is taken");
  EXPECT_EQ(p.files["/tmp/new"], a);
  EXPECT_FALSE(p.WriteFile("/tmp/folder", a, why));
  EXPECT_FALSE(p.WriteFile("/full/vlmr.swf", a, why));
  EXPECT_EQ(why, "no space");
  EXPECT_FALSE(p.WriteFile("", a, why));
  EXPECT_TRUE(p.EntryExists("/tmp/folder"));
  EXPECT_FALSE(p.EntryExists("/full/vlmr.swf"));
}

TEST(RecordingPlatform, ReadsOnlyTheUsersOwnRegularFiles) {
  RecordingPlatform p;
  p.files["/tmp/own"] = {1, 2, 3};
  p.files["/tmp/theirs"] = {4};
  p.foreign.insert("/tmp/theirs");
  p.not_regular.insert("/tmp/fifo");
  p.folders.insert("/tmp/folder");
  struct Case {
    const char* path;
    std::size_t max_bytes;
    const char* why;  // empty: read
  };
  const std::vector<Case> cases = {
      {"/tmp/own", 3, ""},
      {"/tmp/own", 2, "is too large"},
      {"/tmp/theirs", 9, "belongs to another user"},
      {"/tmp/fifo", 9, "is not a regular file"},
      {"/tmp/folder", 9, "is a folder"},
      {"/tmp/missing", 9, "no file of that name"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes;
    std::string why;
    EXPECT_EQ(p.ReadOwnFile(c.path, c.max_bytes, bytes, why), std::string(c.why).empty()) << c.path;
    if (std::string(c.why).empty()) {
      EXPECT_EQ(bytes, (std::vector<std::uint8_t>{1, 2, 3}));
    } else {
      EXPECT_EQ(why, c.why) << c.path;
      EXPECT_TRUE(bytes.empty()) << c.path;
    }
  }
  p.ReportProblem("a line");
  EXPECT_EQ(p.problems, std::vector<std::string>{"a line"});
  EXPECT_EQ(p.calls.back(), "ReportProblem(a line)");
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
