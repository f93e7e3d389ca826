// Frame arrival, gotos and the display list, on small movies.
#include <gtest/gtest.h>

#include "tests/unit/player/test_movie.h"

namespace velmora::player {
namespace {

using namespace testing;
using Strings = std::vector<std::string>;

TEST(FrameArrival, PlacementsThenSoundsThenScripts) {
  // Frame 2 lists its script first and its placement last: the order of carrying them
  // out must not follow the file.
  Fixture f(MakeMovie({
      Rectangle(1, 0, 0, 10, 10),
      Sound(3),
      Show(),
      Script(Cat({{Push({"box"}), Op(ActionCode::kGetVariable), Op(ActionCode::kTypeOf),
                   Op(ActionCode::kTrace)},
                  CallMethod("_root", "stop")})),
      StartSound(3),
      Place(1, 4, "box"),
      Show(),
      Sprite(4, {Script(Trace("child frame 1")), Show()}),
  }));
  // The sprite is defined after its use in frame 2's tags: definitions are all known
  // once the file is read.
  f.rec.events.clear();
  f.player.StepFrame();
  EXPECT_EQ(f.rec.events, (Strings{"sound 3", "movieclip", "child frame 1"}));
  ASSERT_EQ(f.rec.sounds.size(), 1u);
  EXPECT_EQ(f.rec.sounds[0].frame, 1u);
  ASSERT_NE(f.rec.sounds[0].sound, nullptr);
  EXPECT_EQ(f.rec.sounds[0].sound->id, 3);
}

TEST(FrameArrival, FirstFrameRunsAtOpen) {
  Fixture f(MakeMovie({Sound(3), StartSound(3), Script(Trace("one")), Show(), Show()}));
  EXPECT_EQ(f.rec.events, (Strings{"sound 3", "one"}));
  EXPECT_EQ(f.rec.sounds.at(0).frame, 0u);
}

TEST(FrameArrival, ASoundNamesTheClipWhoseFrameStartedIt) {
  Fixture f(MakeMovie({
      Sound(3),
      Sprite(4, {StartSound(3), Show()}),
      StartSound(3),
      Place(1, 4, "box"),
      Show(),
  }));
  ASSERT_EQ(f.rec.sounds.size(), 2u);
  EXPECT_EQ(f.rec.sounds[0].clip, "_level0.box");
  EXPECT_EQ(f.rec.sounds[1].clip, "_level0");
}

TEST(Goto, SameFrameDoesNothingAtAll) {
  // Frame 2 sounds, traces and then goes to itself, first by script action and then by
  // clip method, stopping and then playing: neither may repeat the frame.
  Fixture f(MakeMovie({
      Sound(3),
      Show(),
      StartSound(3),
      Script(Cat({Trace("frame 2"),
                  {GotoFrame(1)},
                  CallMethod("_root", "gotoAndPlay", {2}),
                  CallMethod("_root", "stop")})),
      Place(1, 5, "s"),
      Show(),
      Sprite(5, {Script(Trace("sprite placed")), Show()}),
  }));
  f.rec.events.clear();
  f.player.StepFrame();
  f.player.CallMethod("_root", "gotoAndStop", {2});
  f.player.StepFrame();
  EXPECT_EQ(f.rec.events, (Strings{"sound 3", "frame 2", "sprite placed"}));
  EXPECT_EQ(f.rec.sounds.size(), 1u);
}

TEST(Goto, BackRebuildsTheFrameKeepingSurvivors) {
  Fixture f(MakeMovie({
      Rectangle(1, 0, 0, 10, 10),
      Rectangle(3, 20, 0, 10, 10),
      Sprite(2, {Show(), Show()}),
      Place(1, 1, "first"),
      Place(2, 2, "keeper"),
      Script(Trace("frame 1")),
      Show(),
      Remove(1),
      Place(5, 3, "late"),
      Show(),
      Script(CallMethod("_root", "stop")),
      Show(),
  }));
  f.player.StepFrame();
  f.player.StepFrame();
  DisplayObject* root = f.player.root();
  ASSERT_EQ(root->current_frame(), 3);
  DisplayObject* keeper = root->ChildAt(2);
  ASSERT_NE(keeper, nullptr);
  keeper->SetOwn("mark", Value(7));
  EXPECT_EQ(root->ChildAt(1), nullptr);
  ASSERT_NE(root->ChildAt(5), nullptr);

  f.rec.traces.clear();
  f.player.CallMethod("_root", "gotoAndStop", {1});
  EXPECT_EQ(root->current_frame(), 1);
  ASSERT_NE(root->ChildAt(1), nullptr);
  EXPECT_EQ(root->ChildAt(1)->character_id(), 1);
  EXPECT_EQ(root->ChildAt(5), nullptr);
  EXPECT_EQ(root->ChildAt(2), keeper) << "same depth, same character: the instance stays";
  EXPECT_EQ(f.player.GetVariable("keeper.mark"), Value(7));
  EXPECT_EQ(f.rec.traces, Strings{"frame 1"});
  EXPECT_FALSE(root->playing);
}

TEST(Goto, ForwardJumpCarriesOutSkippedPlacementsButOnlyTheTargetScript) {
  Fixture f(MakeMovie({
      Rectangle(1, 0, 0, 10, 10),
      Script(CallMethod("_root", "stop")),
      Show(),
      Place(3, 1, "two"),
      Script(Trace("frame 2")),
      Show(),
      Place(4, 1, "three"),
      Script(Trace("frame 3")),
      Show(),
  }));
  f.player.CallMethod("_root", "gotoAndStop", {3});
  EXPECT_EQ(f.rec.traces, Strings{"frame 3"});
  EXPECT_NE(f.player.Find("two"), nullptr);
  EXPECT_NE(f.player.Find("three"), nullptr);
}

TEST(Clock, PlayingTimelinesWrapAndStoppedOnesStay) {
  Fixture f(MakeMovie({
      Sprite(2, {Script(Trace("spin 1")), Show(), Script(Trace("spin 2")), Show()}),
      Sprite(3, {Script(Cat({Trace("held 1"), CallMethod("this", "stop")})), Show(),
                 Script(Trace("held 2")), Show()}),
      Place(1, 2, "spin"),
      Place(2, 3, "held"),
      Script(Trace("root 1")),
      Show(),
      Script(Trace("root 2")),
      Show(),
  }));
  EXPECT_EQ(f.rec.traces, (Strings{"root 1", "spin 1", "held 1"}));
  f.rec.traces.clear();
  for (int i = 0; i < 3; ++i) f.player.StepFrame();
  EXPECT_EQ(f.rec.traces, (Strings{"root 2", "spin 2", "root 1", "spin 1", "root 2", "spin 2"}));
  EXPECT_EQ(f.player.Find("held")->current_frame(), 1);
  EXPECT_EQ(f.player.Find("spin")->current_frame(), 2);
}

TEST(Clock, TickAdvancesOneFramePerPeriod) {
  Fixture f(MakeMovie({Show(), Show(), Show(), Show(), Show()}));
  const double period = f.player.frame_period();
  EXPECT_NEAR(period, 1.0 / 12, 1e-9);
  f.player.Tick(period * 0.5);
  EXPECT_EQ(f.player.root()->current_frame(), 1);
  f.player.Tick(period * 0.6);
  EXPECT_EQ(f.player.root()->current_frame(), 2);
  f.player.Tick(period * 2);
  EXPECT_EQ(f.player.root()->current_frame(), 4);
}

TEST(Clock, AStalledHostCatchesUpFourFramesAtMostAndTheNextFrameIsAPeriodAway) {
  // Each case: the ticks, in frame periods, the frames they advance in all, and how long
  // until the next frame is due after them, in periods.
  struct Case {
    const char* name;
    std::vector<double> ticks;
    int frames;
    double next;
  };
  const Case cases[] = {
      {"nothing yet", {}, 0, 1.0},
      {"a stall of ten periods", {10}, 4, 1.0},
      {"a stall of four and a half", {4.5}, 4, 1.0},
      {"three and a half: no frame is dropped", {3.5}, 3, 0.5},
      {"a stall, then the pace again", {10, 0.25, 0.75}, 5, 1.0},
      {"twelve ticks of a period each", std::vector<double>(12, 1.0), 12, 1.0},
      {"a tick that goes back in time", {-3, 0.5}, 0, 0.5},
  };
  for (const Case& c : cases) {
    Fixture f(MakeMovie({Show(), Show()}));
    const double period = f.player.frame_period();
    int frames = 0;
    for (const double t : c.ticks) frames += f.player.Tick(t * period);
    EXPECT_EQ(frames, c.frames) << c.name;
    EXPECT_EQ(f.player.frame_ticks(), static_cast<uint64_t>(c.frames)) << c.name;
    EXPECT_NEAR(f.player.TimeToNextFrame(), c.next * period, 1e-9) << c.name;
  }
}

TEST(DisplayList, InstanceNamesAreMembersAndBoundTextFollowsItsVariable) {
  swf::DefineEditText field;
  field.id = 9;
  field.bounds = swf::Rect{0, 2000, 0, 400};
  field.variable_name = "text1";
  field.initial_text = "\r";
  Fixture f(MakeMovie({
      Sprite(2, {Show()}),
      Sprite(3, {Place(4, 2, "a"), Show()}),
      field,
      Place(1, 3, "qing"),
      Place(2, 9),
      Script(Cat({{Push({"qing.a"}), Op(ActionCode::kGetVariable), Op(ActionCode::kTargetPath),
                   Op(ActionCode::kTrace)},
                  TraceVariable("text1")})),
      Show(),
      Script(Cat({Set("text1", std::string("100%")), CallMethod("_root", "stop")})),
      Show(),
  }));
  EXPECT_EQ(f.rec.traces, (Strings{"_level0.qing.a", "\r"}));
  f.player.StepFrame();
  DisplayObject* text = f.player.root()->ChildAt(2);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text, "100%");
}

}  // namespace
}  // namespace velmora::player

namespace velmora::player {
namespace {

using namespace testing;

TEST(Clock, OnEnterFrameRunsOncePerTickEvenOnAStoppedClip) {
  Fixture f(MakeMovie({
      Sprite(2, {Show()}),
      Place(1, 2, "s"),
      Script({Push({std::string("s")}), Op(ActionCode::kGetVariable),
              Push({std::string("onEnterFrame")}), Function("", {}, Trace("enter")),
              Op(ActionCode::kSetMember), Push({0, std::string("_root")}),
              Op(ActionCode::kGetVariable), Push({std::string("stop")}),
              Op(ActionCode::kCallMethod), Op(ActionCode::kPop)}),
      Show(),
  }));
  EXPECT_TRUE(f.rec.traces.empty());
  f.player.StepFrame();
  f.player.StepFrame();
  EXPECT_EQ(f.rec.traces, (std::vector<std::string>{"enter", "enter"}));
}

}  // namespace
}  // namespace velmora::player
