// The stage movie played by the player: the loading frames, the keyboard and the mouse.
#include <gtest/gtest.h>

#include "stage/movie/key_art.h"
#include "stage/movie/key_table.h"
#include "tests/unit/movie/stage_fixture.h"

namespace velmora::movie {
namespace {

using testing::Stage;
using Ids = std::vector<int>;

int Note(char letter) { return NoteId(static_cast<char>(letter - 'a' + 'A')); }

std::string AllUp() { return std::string(26, 'u'); }
std::string With(std::string looks, const std::string& down) {
  for (char l : down) looks[static_cast<std::size_t>(l - 'a')] = 'd';
  return looks;
}

TEST(StageTimeline, KeyboardAppearsTwoFramePeriodsAfterOpening) {
  Stage stage;
  auto* root = stage.player.root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->current_frame(), 1);
  EXPECT_EQ(stage.player.Find("qing"), nullptr);
  EXPECT_EQ(player::ToString(stage.player.GetVariable("text1")), "100%");
  EXPECT_EQ(stage.player.Find("load1")->current_frame(), 100);
  // The measure counts the movie uncompressed, as its header states its length.
  const auto file = testing::StoredBytes();
  const auto inflated = swf::InflateMovie(file);
  ASSERT_TRUE(inflated.ok());
  EXPECT_EQ(player::ToNumber(stage.player.GetVariable("yy")),
            static_cast<double>(inflated->size()));
  EXPECT_EQ(player::ToNumber(stage.player.GetVariable("xx")),
            static_cast<double>(inflated->size()));
  EXPECT_LT(file.size(), inflated->size());

  stage.player.StepFrame();  // frame 2 decides: everything is loaded, on to frame 3
  EXPECT_EQ(root->current_frame(), 3);
  EXPECT_EQ(stage.player.Find("qing"), nullptr);

  stage.player.StepFrame();
  EXPECT_EQ(root->current_frame(), 4);
  ASSERT_NE(stage.player.Find("qing"), nullptr);
  EXPECT_EQ(stage.Looks(), AllUp());
  for (int depth : {6, 9, 14, 16, 19}) EXPECT_EQ(root->ChildAt(depth), nullptr) << depth;
  EXPECT_EQ(stage.player.Find("load1"), nullptr);

  // Stopped: nothing moves, nothing sounds, however long the stage runs.
  for (int i = 0; i < 12; ++i) stage.player.StepFrame();
  EXPECT_EQ(root->current_frame(), 4);
  EXPECT_EQ(stage.Looks(), AllUp());
  EXPECT_TRUE(stage.TakeSounds().empty());
}

TEST(StageTimeline, KeysDuringTheLoadingScreenSoundNothing) {
  Stage stage;
  stage.player.KeyDown('S');
  stage.player.KeyUp('S');
  stage.player.StepFrame();
  stage.player.KeyDown('G');
  stage.player.StepFrame();  // the keyboard appears while G is still held
  EXPECT_TRUE(stage.TakeSounds().empty());
  EXPECT_EQ(stage.Looks(), AllUp());
  // The held G counts from the next key-down on, like any held letter.
  stage.player.KeyDown('G', true);
  EXPECT_EQ(stage.TakeSounds(), (Ids{Note('g')}));
}

TEST(StageKeyboard, HeldKeysSoundOnceAndAutoRepeatIsSilent) {
  Stage stage;
  stage.ReachKeyboard();
  stage.player.KeyDown('G');
  EXPECT_EQ(stage.TakeSounds(), (Ids{Note('g')}));
  stage.player.KeyDown('E');
  EXPECT_EQ(stage.TakeSounds(), (Ids{Note('e')}));
  for (int i = 0; i < 5; ++i) {
    stage.player.KeyDown('E', true);
    stage.player.StepFrame();
  }
  EXPECT_TRUE(stage.TakeSounds().empty());
  EXPECT_EQ(stage.Looks(), With(AllUp(), "eg"));
}

TEST(StageKeyboard, KeyUpReleasesAllAndAHeldLetterSoundsAgainOnTheNextKeyDown) {
  Stage stage;
  stage.ReachKeyboard();
  stage.player.KeyDown('G');
  stage.player.KeyDown('E');
  stage.TakeSounds();
  stage.player.KeyUp('G');
  EXPECT_EQ(stage.Looks(), AllUp()) << "E is still held but shows up";
  EXPECT_TRUE(stage.TakeSounds().empty());
  stage.player.KeyDown('E', true);  // its auto-repeat
  EXPECT_EQ(stage.TakeSounds(), (Ids{Note('e')}));
  EXPECT_EQ(stage.Looks(), With(AllUp(), "e"));
}

TEST(StageKeyboard, OtherKeysPressHeldLettersAgainAndSoundNothingThemselves) {
  Stage stage;
  stage.ReachKeyboard();
  stage.player.KeyDown('A');
  stage.player.KeyDown('1');
  stage.player.KeyUp('1');
  EXPECT_EQ(stage.TakeSounds(), (Ids{Note('a')}));
  EXPECT_EQ(stage.Looks(), AllUp());
  stage.player.KeyDown(32);  // space bar while A is still held
  EXPECT_EQ(stage.TakeSounds(), (Ids{Note('a')}));
  EXPECT_EQ(stage.Looks(), With(AllUp(), "a"));
  stage.player.KeyUp(32);
  stage.player.KeyUp('A');
  stage.player.KeyDown(32);  // nothing held: nothing changes
  EXPECT_TRUE(stage.TakeSounds().empty());
  EXPECT_EQ(stage.Looks(), AllUp());
}

TEST(StageKeyboard, CaseNeverMatters) {
  // Key codes are the same whatever Shift or Caps Lock do to the typed letter.
  Stage stage;
  stage.ReachKeyboard();
  stage.player.KeyDown(20);  // Caps Lock
  stage.player.KeyUp(20);
  stage.player.KeyDown('Q');
  stage.player.KeyUp('Q');
  stage.player.KeyDown(16);  // Shift
  stage.player.KeyDown('Q');
  EXPECT_EQ(stage.TakeSounds(), (Ids{Note('q'), Note('q')}));
}

TEST(StageKeyboard, SeveralHeldKeysGoDownInLetterOrderInOneEvent) {
  Stage stage;
  stage.ReachKeyboard();
  stage.player.KeyDown('Z');
  stage.player.KeyDown('M');
  stage.player.KeyDown('B');
  stage.TakeSounds();
  stage.player.KeyUp(16);  // any key up releases all three
  stage.player.KeyDown(16);
  EXPECT_EQ(stage.TakeSounds(), (Ids{Note('b'), Note('m'), Note('z')}));
}

TEST(StageKeyboard, EveryLetterPressesItsOwnKeyAndNote) {
  Stage stage;
  stage.ReachKeyboard();
  for (const auto& key : kKeys) {
    const char l = static_cast<char>(key.letter - 'A' + 'a');
    stage.player.KeyDown(key.letter);
    EXPECT_EQ(stage.TakeSounds(), (Ids{NoteId(key.letter)})) << key.letter;
    EXPECT_EQ(stage.Looks(), With(AllUp(), std::string(1, l))) << key.letter;
    stage.player.KeyUp(key.letter);
  }
}

TEST(StageKeyboard, ThreeQuickPressesStartThreeNotes) {
  Stage stage;
  stage.ReachKeyboard();
  for (int i = 0; i < 3; ++i) {
    stage.player.KeyDown('S');
    stage.player.KeyUp('S');
  }
  EXPECT_EQ(stage.TakeSounds(), (Ids{Note('s'), Note('s'), Note('s')}));
  // Each start plays the whole note: no options on the start.
  for (const auto& s : stage.rec.sounds) EXPECT_EQ(s.info, swf::SoundInfo{});
}

// The middle of a key's front face on the stage.
std::pair<double, double> FrontFace(char letter) {
  const auto& key = kKeys[static_cast<std::size_t>(letter - 'A')];
  return {(key.front.x0 + key.front.x1) / 2, 273.0};
}

TEST(StageMouse, PressSoundsReleaseOutsideLiftsAndDraggingPressesNothingElse) {
  Stage stage;
  stage.ReachKeyboard();
  auto [x, y] = FrontFace('D');
  stage.player.MouseMove(x, y);
  EXPECT_EQ(stage.player.cursor(), player::CursorShape::kHand);
  stage.player.MouseDown(x, y);
  EXPECT_EQ(stage.TakeSounds(), (Ids{Note('d')}));
  EXPECT_EQ(stage.Looks(), With(AllUp(), "d"));
  auto [x2, y2] = FrontFace('H');
  stage.player.MouseMove(x2, y2);  // drag over other keys
  stage.player.MouseMove(x2, 20);  // and off the keyboard
  EXPECT_TRUE(stage.TakeSounds().empty());
  EXPECT_EQ(stage.Looks(), With(AllUp(), "d"));
  stage.player.MouseUp(x2, 20);
  EXPECT_EQ(stage.Looks(), AllUp());

  stage.player.MouseDown(x, y);  // press and release on the key
  stage.player.MouseUp(x, y);
  EXPECT_EQ(stage.TakeSounds(), (Ids{Note('d')}));
  EXPECT_EQ(stage.Looks(), AllUp());
}

TEST(StageMouse, EveryKeyTakesAPressOnItsFrontFaceUnderTheRailAndFrame) {
  Stage stage;
  stage.ReachKeyboard();
  for (const auto& key : kKeys) {
    auto [x, y] = FrontFace(key.letter);
    for (double at : {y, 279.0}) {  // 279: under the key rail's upper edge
      stage.player.MouseDown(x, at);
      EXPECT_EQ(stage.TakeSounds(), (Ids{NoteId(key.letter)})) << key.letter << " at y " << at;
      stage.player.MouseUp(x, at);
    }
  }
  stage.player.MouseDown(275, 300);  // the key rail's own area: no key there
  stage.player.MouseUp(275, 300);
  EXPECT_TRUE(stage.TakeSounds().empty());
}

TEST(StageMouse, WhereKeysOverlapTheOneNearerTheMiddleIsPressed) {
  // A side face passes under the neighbour nearer the middle, which stacks higher.
  struct Case {
    double x, y;
    char pressed;
  };
  for (const auto& c : {Case{60, 270, 'b'}, Case{490, 270, 'y'}}) {
    Stage stage;
    stage.ReachKeyboard();
    stage.player.MouseDown(c.x, c.y);
    EXPECT_EQ(stage.TakeSounds(), (Ids{Note(c.pressed)})) << c.pressed;
    EXPECT_EQ(stage.Looks(), With(AllUp(), std::string(1, c.pressed)));
  }
}

TEST(StageMouse, PressOfAKeyHeldDownByItsLetterIsSilent) {
  Stage stage;
  stage.ReachKeyboard();
  stage.player.KeyDown('K');
  stage.TakeSounds();
  auto [x, y] = FrontFace('K');
  stage.player.MouseDown(x, y);
  EXPECT_TRUE(stage.TakeSounds().empty());
  stage.player.MouseUp(x, y);  // the release lifts it, though K is still held
  EXPECT_EQ(stage.Looks(), AllUp());
  EXPECT_TRUE(stage.player.IsKeyHeld('K'));
}

TEST(StageMouse, AKeyUpOfTheKeyboardLiftsAMousePressedKey) {
  Stage stage;
  stage.ReachKeyboard();
  auto [x, y] = FrontFace('T');
  stage.player.MouseDown(x, y);
  stage.player.KeyDown('1');
  stage.player.KeyUp('1');
  EXPECT_EQ(stage.Looks(), AllUp());
  stage.player.MouseUp(x, y);
  EXPECT_EQ(stage.TakeSounds(), (Ids{Note('t')}));
  EXPECT_EQ(stage.Looks(), AllUp());
}

TEST(StageMouse, TheLinkAreaOpensTheSiteOnReleaseInsideDuringLoading) {
  Stage stage;
  stage.player.MouseMove(150, 265);
  EXPECT_EQ(stage.player.cursor(), player::CursorShape::kHand) << "under the overlay, still a hand";
  stage.player.MouseDown(150, 265);
  EXPECT_TRUE(stage.rec.urls.empty()) << "nothing on the press";
  stage.player.MouseUp(400, 100);  // released outside: nothing
  EXPECT_TRUE(stage.rec.urls.empty());
  stage.player.MouseDown(150, 265);
  stage.player.MouseUp(150, 265);
  ASSERT_EQ(stage.rec.urls.size(), 1u);
  EXPECT_EQ(stage.rec.urls[0], (std::pair<std::string, std::string>{VELMORA_STAGE_LINK, "_blank"}));
  EXPECT_EQ(stage.player.root()->current_frame(), 1) << "the stage itself does not change";
}

TEST(StageMouse, TheHandShowsOverTheLinkAreasRectangleOnly) {
  // 48 x 14 at (135.15, 260.55), scaled 1.8501 x 0.7217: 135.15-223.96 x 260.55-270.65.
  struct Point {
    double x, y;
    bool hand;
  };
  Stage stage;
  for (const auto& p :
       {Point{136.0, 261.5, true}, Point{223.0, 269.8, true}, Point{180.0, 265.6, true},
        Point{133.5, 265.0, false}, Point{225.5, 265.0, false}, Point{180.0, 259.0, false},
        Point{180.0, 272.0, false}}) {
    stage.player.MouseMove(p.x, p.y);
    EXPECT_EQ(stage.player.cursor() == player::CursorShape::kHand, p.hand)
        << "at (" << p.x << ", " << p.y << ")";
  }
  // A press there and no release yet asks for nothing, even frames later.
  stage.player.MouseDown(180, 265);
  stage.player.StepFrame();
  EXPECT_TRUE(stage.rec.urls.empty());
}

TEST(StageMouse, TheLinkAreaIsGoneOnThePlayableStage) {
  Stage stage;
  stage.ReachKeyboard();
  stage.player.MouseDown(150, 265);
  stage.player.MouseUp(150, 265);
  EXPECT_TRUE(stage.rec.urls.empty());
}

}  // namespace
}  // namespace velmora::movie
