// Keyboard and mouse delivery: listeners, held keys, the topmost target, buttons, cursor.
#include <gtest/gtest.h>

#include "tests/unit/player/test_movie.h"

namespace velmora::player {
namespace {

using namespace testing;
using Strings = std::vector<std::string>;
using P = swf::PushValue;

TEST(Keyboard, ListenerSeesEveryHeldKeyDuringKeyDown) {
  Fixture f(KeyListenerMovie());
  f.player.KeyDown(71);
  EXPECT_TRUE(f.rec.traces.empty()) << "no focus yet: key events do not reach the stage";
  f.player.MouseDown(10, 10);
  f.player.MouseUp(10, 10);
  ASSERT_TRUE(f.player.has_focus());

  f.player.KeyDown(71);        // G down
  f.player.KeyDown(69);        // E down while G is held
  f.player.KeyDown(69, true);  // auto-repeat of E: one more key-down
  f.player.KeyUp(71);          // G up
  f.player.KeyDown(69, true);  // E repeats on its own
  EXPECT_EQ(f.rec.traces,
            (Strings{"true", "false", "true", "true", "true", "true", "up", "false", "true"}));
}

TEST(Keyboard, LosingFocusForgetsHeldKeys) {
  Fixture f(KeyListenerMovie());
  f.player.SetFocus(true);
  f.player.KeyDown(71);
  f.player.SetFocus(false);
  EXPECT_FALSE(f.player.IsKeyHeld(71));
  f.player.SetFocus(true);
  f.rec.traces.clear();
  f.player.KeyDown(69);
  EXPECT_EQ(f.rec.traces, (Strings{"false", "true"}));
}

TEST(Mouse, TopmostByDepthTakesThePressThroughPlainArtwork) {
  Fixture f(OverlapMovie());
  f.player.MouseDown(75, 50);  // both clips are here; hi lies on top
  f.player.MouseUp(75, 50);
  f.player.MouseDown(20, 50);  // only lo
  f.player.MouseUp(20, 50);
  f.player.MouseDown(400, 300);  // only the plain artwork: nobody
  f.player.MouseUp(400, 300);
  EXPECT_EQ(f.rec.traces, (Strings{"hi press", "hi release", "lo press", "lo release"}));
}

TEST(Mouse, ReleaseOutsideGoesToThePressedObject) {
  Fixture f(OverlapMovie());
  f.player.MouseDown(120, 50);  // hi only
  f.player.MouseMove(20, 50);   // over lo now: dragging presses nothing else
  f.player.MouseUp(20, 50);
  EXPECT_EQ(f.rec.traces, (Strings{"hi press", "hi outside"}));
}

TEST(Mouse, HandCursorOverObjectsWithHandlersOnly) {
  Fixture f(OverlapMovie());
  const struct {
    double x, y;
    CursorShape cursor;
  } cases[] = {
      {75, 50, CursorShape::kHand}, {20, 50, CursorShape::kHand}, {400, 300, CursorShape::kArrow}};
  for (const auto& c : cases) {
    f.player.MouseMove(c.x, c.y);
    EXPECT_EQ(f.player.cursor(), c.cursor) << c.x << "," << c.y;
  }
}

TEST(Mouse, ViewportScalesTheStageUniformly) {
  Fixture f(OverlapMovie());
  f.player.SetViewport(746, 543);  // 746 / 550 across; the height has room to spare
  const double scale = 746.0 / 550.0;
  const double top = (543 - 400 * scale) / 2;
  f.player.MouseDown(120 * scale, top + 50 * scale);
  f.player.MouseUp(120 * scale, top + 50 * scale);
  EXPECT_EQ(f.rec.traces, (Strings{"hi press", "hi release"}));
}

// A button whose only record is a hit area, with a link on release inside.
swf::Movie ButtonMovie() {
  swf::DefineButton2 button;
  button.id = 7;
  swf::ButtonRecord hit;
  hit.state_hit_test = true;
  hit.character_id = 6;
  hit.depth = 1;
  button.records.push_back(hit);
  button.actions.push_back(swf::ButtonCondAction{swf::ButtonConditions::kOverDownToOverUp,
                                                 {GetUrl("http://example.test/", "_blank")}});
  return MakeMovie({
      Rectangle(6, 0, 0, 48, 14),
      button,
      Rectangle(24, 0, 0, 550, 400),
      Place(6, 7, "", 100, 200),
      Place(19, 24),  // an opaque sheet lies over the button
      Script(CallMethod("_root", "stop")),
      Show(),
  });
}

TEST(Button, ReleaseInsideRunsItsLinkAndReleaseOutsideDoesNot) {
  Fixture f(ButtonMovie());
  f.player.MouseMove(110, 205);
  EXPECT_EQ(f.player.cursor(), CursorShape::kHand);
  f.player.MouseDown(110, 205);
  f.player.MouseUp(300, 300);
  EXPECT_TRUE(f.rec.urls.empty());
  f.player.MouseDown(110, 205);
  f.player.MouseUp(112, 206);
  ASSERT_EQ(f.rec.urls.size(), 1u);
  EXPECT_EQ(f.rec.urls[0].first, "http://example.test/");
  EXPECT_EQ(f.rec.urls[0].second, "_blank");
  f.player.MouseMove(20, 20);
  EXPECT_EQ(f.player.cursor(), CursorShape::kArrow);
}

// Links as a browser lets a page open windows: only in the handling of the user's press or
// release (and the frame scripts it queues), and only to the web. A press that asks for a
// link of another scheme, or a link asked for at any other time, is dropped with a line.
TEST(Links, OnlyWebLinksAskedForInAPressOrReleaseAreOpened) {
  struct Case {
    const char* url;
    const char* handler;  // "onPress", "onRelease", or null: a frame script asks at once
    bool opened;
  };
  const std::vector<Case> cases = {
      {"http://example.test/", "onPress", true},
      {"HTTPS://example.test/a?b", "onRelease", true},
      {"https://planted.invalid/phish", nullptr, false},
      {"file:///etc/passwd", "onPress", false},
      {"javascript:alert(1)", "onRelease", false},
      {"tencent://Message/?Uin=1", "onPress", false},
      {"example.test", "onPress", false},
  };
  for (const Case& c : cases) {
    std::vector<swf::Action> script;
    if (c.handler != nullptr) {
      script = {Push({std::string("hit")}), Op(ActionCode::kGetVariable),
                Push({std::string(c.handler)}), Function("", {}, {GetUrl(c.url, "_blank")}),
                Op(ActionCode::kSetMember)};
    } else {
      script = {GetUrl(c.url, "_blank")};
    }
    const std::vector<swf::Action> stop = CallMethod("_root", "stop");
    script.insert(script.end(), stop.begin(), stop.end());
    Fixture f(MakeMovie({Rectangle(2, 0, 0, 100, 100), Sprite(12, {Place(1, 2), Show()}),
                         Place(1, 12, "hit"), Script(script), Show()}));
    f.player.MouseDown(50, 50);
    f.player.MouseUp(50, 50);
    f.player.StepFrame();
    EXPECT_EQ(f.rec.urls.size(), c.opened ? 1u : 0u) << c.url;
    if (c.opened) {
      EXPECT_TRUE(f.rec.log.empty()) << c.url;
    } else {
      ASSERT_EQ(f.rec.log.size(), 1u) << c.url;
      EXPECT_NE(f.rec.log[0].find("getURL ignored"), std::string::npos) << f.rec.log[0];
      EXPECT_NE(f.rec.log[0].find(c.url), std::string::npos) << f.rec.log[0];
    }
  }
}

}  // namespace
}  // namespace velmora::player

namespace velmora::player {
namespace {

using namespace testing;

TEST(Mouse, AMaskLimitsWhereTheObjectsBeneathItTakeThePointer) {
  // `hi` (x 50..150) is masked by a layer covering only x 0..100 (depths 2..3).
  swf::PlaceObject2 mask;
  mask.depth = 2;
  mask.character_id = 4;
  mask.clip_depth = 3;
  Fixture f(MakeMovie({
      Rectangle(2, 50, 0, 100, 100),
      Rectangle(4, 0, 0, 100, 100),
      Sprite(12, {Place(1, 2), Show()}),
      mask,
      Place(3, 12, "hi"),
      Script(Cat({Handler("hi", "onPress", "hi press"), CallMethod("_root", "stop")})),
      Show(),
  }));
  f.player.MouseDown(120, 50);  // hi's artwork, outside the mask
  f.player.MouseUp(120, 50);
  f.player.MouseDown(75, 50);  // inside both
  f.player.MouseUp(75, 50);
  EXPECT_EQ(f.rec.traces, std::vector<std::string>{"hi press"});
}

TEST(Mouse, CursorFollowsAFrameChangeUnderAStillPointer) {
  // Frame 2 removes the button: the hand goes without the mouse moving.
  swf::Movie movie = ButtonMovie();
  movie.tags.insert(movie.tags.end() - 1,
                    {Remove(6), Script(CallMethod("_root", "stop")), swf::ShowFrame{}});
  // The first frame's stop would keep us there: play on instead.
  for (auto& t : movie.tags) {
    if (auto* d = t.Get<swf::DoAction>()) {
      d->actions = CallMethod("_root", "play");
      break;
    }
  }
  Fixture f(movie);
  f.player.MouseMove(110, 205);
  EXPECT_EQ(f.player.cursor(), CursorShape::kHand);
  f.player.StepFrame();
  EXPECT_EQ(f.player.cursor(), CursorShape::kArrow);
}

}  // namespace
}  // namespace velmora::player

namespace velmora::player {
namespace {

using namespace testing;

TEST(Keyboard, ALongSessionDoesNotGrowTheHeap) {
  // Every key event calls a script function (its activation, arguments and scopes are
  // garbage afterwards); hours of playing must not pile them up.
  Fixture f(KeyListenerMovie());
  f.player.SetFocus(true);
  auto play = [&f](int n) {
    for (int i = 0; i < n; ++i) {
      f.player.KeyDown(65 + i % 26);
      f.player.KeyUp(65 + i % 26);
    }
  };
  play(4000);
  const std::size_t after_warm_up = f.player.heap_size();
  play(4000);
  EXPECT_LE(f.player.heap_size(), after_warm_up + 1000);
  EXPECT_LT(f.player.heap_size(), 100000u);
  // The listener survives every collection.
  f.rec.traces.clear();
  f.player.KeyDown(71);
  EXPECT_EQ(f.rec.traces, (std::vector<std::string>{"true", "false"}));
}

}  // namespace
}  // namespace velmora::player

namespace velmora::player {
namespace {

using namespace testing;

TEST(Keyboard, RemovedListenerHearsNothingMore) {
  swf::Movie movie = KeyListenerMovie();
  // A second frame takes the listener off again.
  movie.tags.insert(movie.tags.end() - 1,
                    {Script({Push({std::string("myan")}), Op(ActionCode::kGetVariable),
                             Push({1, std::string("Key")}), Op(ActionCode::kGetVariable),
                             Push({std::string("removeListener")}), Op(ActionCode::kCallMethod),
                             Op(ActionCode::kTrace)}),
                     swf::ShowFrame{}});
  Fixture f(movie);
  f.player.SetFocus(true);
  f.player.KeyDown(71);
  f.player.CallMethod("_root", "gotoAndStop", {2});
  f.player.KeyUp(71);
  f.player.KeyDown(69);
  EXPECT_EQ(f.rec.traces, (std::vector<std::string>{"true", "false", "true"}));
}

}  // namespace
}  // namespace velmora::player
