// The loading screen's measure and decide scripts, run on a partly loaded movie: a small
// movie of the same four frames whose byte counts a test script supplies.
#include <gtest/gtest.h>

#include "stage/movie/scripts.h"
#include "stage/swf/assembler.h"
#include "tests/unit/player/test_movie.h"

namespace velmora::movie {
namespace {

using namespace player::testing;

std::vector<swf::Action> Asm(const std::string& source) {
  auto actions = swf::Assemble(source);
  EXPECT_TRUE(actions.ok()) << actions.error().what << " on line " << actions.error().offset;
  return actions.ok() ? *actions : std::vector<swf::Action>{};
}

std::vector<swf::Action> StageScript(const std::string& name) {
  auto actions = LoadScript(VELMORA_SOURCE_DIR "/stage/movie/scripts/" + name);
  EXPECT_TRUE(actions.ok()) << actions.error().what;
  return actions.ok() ? *actions : std::vector<swf::Action>{};
}

// The root's byte counts come from `loaded` (first set to `start`) and 1000;
// `arrive(n)` makes n bytes loaded.
std::string FakeBytes(int start) {
  return R"(
    push "loaded"
    get_variable
    push undefined
    equals2
    not
    if ready
    push "loaded", )" +
         std::to_string(start) + R"(
    set_variable
  ready:
    push "_root"
    get_variable
    push "getBytesLoaded"
    function () {
      push "_root"
      get_variable
      push "loaded"
      get_member
      return
    }
    set_member
    push "_root"
    get_variable
    push "getBytesTotal"
    function () {
      push 1000
      return
    }
    set_member
    push "_root"
    get_variable
    push "arrive"
    function (n) {
      push "_root"
      get_variable
      push "loaded", "n"
      get_variable
      set_member
    }
    set_member
  )";
}

swf::Movie LoadingMovie(int start) {
  std::vector<swf::Tag> bar_frames = {Script(StageScript("bar.avm"))};
  for (int i = 0; i < 100; ++i) bar_frames.push_back(Show());
  return MakeMovie({
      Sprite(16, bar_frames),
      Place(9, 16, "load1"),
      Script(Asm(FakeBytes(start))),
      Script(StageScript("measure.avm")),
      Show(),
      Script(StageScript("decide.avm")),
      Show(),
      Show(),
      Script(Asm("stop")),
      Show(),
  });
}

TEST(LoadingScripts, PercentageIsTruncatedAndTheBarFollows) {
  struct Case {
    int loaded;
    const char* text;
    int bar_frame;
  };
  for (const auto& c :
       {Case{999, "99%", 99}, Case{0, "0%", 1}, Case{570, "57%", 57}, Case{1000, "100%", 100}}) {
    Fixture f(LoadingMovie(c.loaded));
    EXPECT_EQ(player::ToString(f.player.GetVariable("text1")), c.text) << c.loaded;
    EXPECT_EQ(player::ToString(f.player.GetVariable("i")),
              std::to_string(c.bar_frame == 1 ? 0 : c.bar_frame));
    ASSERT_NE(f.player.Find("load1"), nullptr);
    EXPECT_EQ(f.player.Find("load1")->current_frame(), c.bar_frame) << c.loaded;
  }
}

TEST(LoadingScripts, IncompleteLoadMeasuresAgainEveryFrameUntilComplete) {
  Fixture f(LoadingMovie(100));
  auto* root = f.player.root();
  for (int loaded : {200, 500, 999}) {
    f.player.CallMethod("_root", "arrive", {player::Value(static_cast<double>(loaded))});
    // Frame 2 decides to go back to frame 1, which measures again in the same tick.
    f.player.StepFrame();
    EXPECT_EQ(root->current_frame(), 1);
    EXPECT_EQ(player::ToString(f.player.GetVariable("text1")), std::to_string(loaded / 10) + "%");
    EXPECT_EQ(f.player.Find("load1")->current_frame(), loaded / 10);
  }
  f.player.CallMethod("_root", "arrive", {player::Value(1000.0)});
  f.player.StepFrame();  // decides on the last measure (99%): once more to frame 1
  EXPECT_EQ(root->current_frame(), 1);
  EXPECT_EQ(player::ToString(f.player.GetVariable("text1")), "100%");
  f.player.StepFrame();  // now loaded: on to frame 3
  EXPECT_EQ(root->current_frame(), 3);
  f.player.StepFrame();
  EXPECT_EQ(root->current_frame(), 4);
}

}  // namespace
}  // namespace velmora::movie
