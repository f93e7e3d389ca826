// The frame's picture: what the draw walk makes of the display list, what the artist is
// given to paint, and when the player says that what is seen changed. Headless: pictures
// are compared as data.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/unit/player/test_movie.h"

namespace velmora::player {
namespace {

using namespace testing;
using Op = PictureStep::Op;

// Keeps what it is asked to paint; hits boxes.
struct PaintRecorder : BoundsArtist {
  struct Painted {
    Picture picture;
    PictureDiff changes;
    swf::StageFit fit;
    int width, height;
  };
  std::vector<Painted> painted;
  void Paint(const Picture& picture, const PictureDiff& changes, const swf::StageFit& fit,
             int width, int height) override {
    painted.push_back({picture, changes, fit, width, height});
  }
};

swf::PlaceObject2 Mask(uint16_t depth, uint16_t id, uint16_t clip_depth) {
  swf::PlaceObject2 p;
  p.depth = depth;
  p.character_id = id;
  p.clip_depth = clip_depth;
  return p;
}

// Depth 1: a shape moved 10 px; 2: a sprite 30 px along, tinted, holding a shape 5 px
// along; 3: a mask over depths 4 and 5; 6 lies above the mask; 7 is hidden.
swf::Movie LayeredMovie() {
  swf::PlaceObject2 tinted = *Place(2, 20, "group", 30, 0).Get<swf::PlaceObject2>();
  tinted.color_transform = swf::ColorTransform{.mult_r = 128};
  return MakeMovie({Rectangle(1, 0, 0, 10, 10), Rectangle(2, 0, 0, 20, 20),
                    Rectangle(3, 0, 0, 40, 40), Rectangle(4, 0, 0, 50, 50),
                    Sprite(20, {Place(1, 2, "", 5, 0), Show()}), Place(1, 1, "", 10, 0), tinted,
                    Mask(3, 3, 5), Place(4, 4), Place(5, 1, "", 0, 60), Place(6, 2),
                    Place(7, 4, "hidden"), Script(CallMethod("_root", "stop")), Show()});
}

// The layered movie with its hidden object hidden.
template <typename Artist = BoundsArtist>
std::unique_ptr<Fixture<Artist>> Layered() {
  auto f = std::make_unique<Fixture<Artist>>(LayeredMovie());
  f->player.Find("hidden")->visible = false;
  return f;
}

TEST(Picture, TheWalkGivesEveryVisibleLeafInDepthOrderWithMasksBracketed) {
  auto f = Layered();
  const Picture& picture = f->player.CurrentPicture();
  EXPECT_EQ(picture.background, (swf::Rgba{255, 255, 255, 255}));
  const struct {
    Op op;
    uint16_t id;
    double tx, ty;  // stage twips
  } want[] = {{Op::kDraw, 1, 200, 0},  {Op::kDraw, 2, 700, 0},      {Op::kPushMask, 0, 0, 0},
              {Op::kDraw, 3, 0, 0},    {Op::kBeginMasked, 0, 0, 0}, {Op::kDraw, 4, 0, 0},
              {Op::kDraw, 1, 0, 1200}, {Op::kPopMask, 0, 0, 0},     {Op::kDraw, 2, 0, 0}};
  ASSERT_EQ(picture.steps.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    const PictureStep& step = picture.steps[i];
    EXPECT_EQ(step.op, want[i].op);
    EXPECT_EQ(step.character_id, want[i].id);
    EXPECT_EQ(step.world.tx, want[i].tx);
    EXPECT_EQ(step.world.ty, want[i].ty);
  }
  // The sprite's tint reaches what it holds, and only that.
  EXPECT_EQ(picture.steps[1].color.mult_r, 128);
  EXPECT_EQ(picture.steps[0].color, swf::ColorTransform{});
  // Each step is what the display list itself says of its object.
  const DisplayObject* inner = f->player.Find("group")->ChildAt(1);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(f->player.CurrentPicture().steps[1].world, inner->WorldMatrix());
  EXPECT_EQ(f->player.CurrentPicture().steps[1].color, inner->WorldColorTransform());
}

TEST(Picture, WithNothingOpenItIsThePlainArea) {
  Recorder rec;
  PaintRecorder artist;
  Player player(artist, rec.Host());
  const Picture plain{swf::Rgba{240, 240, 240, 255}, {}};
  EXPECT_EQ(player.CurrentPicture(), plain);
  ASSERT_TRUE(player.OpenBytes(Bytes(LayeredMovie())));
  EXPECT_NE(player.CurrentPicture(), plain);
  EXPECT_FALSE(player.OpenBytes({'n', 'o'}));
  EXPECT_EQ(player.CurrentPicture(), plain) << "a failed open shows the plain area again";
}

// The artist is given the picture the player holds, with the stage's fit in the viewport,
// or at the stage's own size without one.
TEST(Picture, RenderHandsTheArtistThePictureAndTheFit) {
  Recorder rec;
  PaintRecorder artist;
  Player player(artist, rec.Host());
  ASSERT_TRUE(player.OpenBytes(Bytes(LayeredMovie())));
  player.Render();
  player.SetViewport(746.5, 543);
  player.Render();
  ASSERT_EQ(artist.painted.size(), 2u);
  EXPECT_EQ(artist.painted[0].width, 550);
  EXPECT_EQ(artist.painted[0].height, 400);
  EXPECT_EQ(artist.painted[1].width, 747);
  EXPECT_EQ(artist.painted[1].height, 543);
  EXPECT_EQ(artist.painted[1].fit, player.fit());
  EXPECT_EQ(artist.painted[1].picture, player.CurrentPicture());
}

// Steps that stand for themselves: a draw of character `id`.
Picture Steps(std::vector<uint16_t> ids, swf::Rgba background = {255, 255, 255, 255}) {
  Picture picture{background, {}};
  for (uint16_t id : ids) {
    PictureStep step;
    step.character_id = id;
    picture.steps.push_back(step);
  }
  return picture;
}

TEST(Picture, CompareGivesTheRunsThatDiffer) {
  const Picture last = Steps({1, 2, 3, 4, 5});
  const struct {
    const char* what;
    Picture next;
    PictureDiff want;
  } cases[] = {
      {"the same", Steps({1, 2, 3, 4, 5}), {}},
      {"one step changed", Steps({1, 2, 9, 4, 5}), {false, {{2, 3, 2, 3}}}},
      {"two steps apart", Steps({9, 2, 3, 9, 5}), {false, {{0, 1, 0, 1}, {3, 4, 3, 4}}}},
      {"two steps together", Steps({1, 9, 9, 4, 5}), {false, {{1, 3, 1, 3}}}},
      {"a step came", Steps({1, 2, 3, 7, 4, 5}), {false, {{3, 3, 3, 4}}}},
      {"a step went", Steps({1, 3, 4, 5}), {false, {{1, 2, 1, 1}}}},
      {"all went", Steps({}), {false, {{0, 5, 0, 0}}}},
      {"another background", Steps({1, 2, 3, 4, 5}, {0, 0, 0, 255}), {true, {}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Compare(&last, c.next), c.want) << c.what;
  }
  EXPECT_EQ(Compare(nullptr, last), (PictureDiff{true, {}})) << "nothing painted";
  EXPECT_TRUE(Compare(&last, last).empty());
}

// A change is reported until a picture showing it is painted; a still stage never asks.
TEST(Picture, PictureChangedComparesWithTheLastOnePainted) {
  auto fixture = Layered<PaintRecorder>();  // stops on its only frame
  Fixture<PaintRecorder>& f = *fixture;
  f.player.SetViewport(550, 400);
  EXPECT_TRUE(f.player.PictureChanged()) << "nothing painted yet";
  f.player.Render();
  EXPECT_FALSE(f.player.PictureChanged());
  f.player.StepFrame();
  EXPECT_FALSE(f.player.PictureChanged()) << "a stopped movie shows the same";
  f.player.SetFocus(true);
  f.player.KeyDown(65);  // an event that changes nothing seen
  EXPECT_FALSE(f.player.PictureChanged());
  DisplayObject* group = f.player.Find("group");
  ASSERT_NE(group, nullptr);
  group->matrix.translate_x += 20;
  EXPECT_TRUE(f.player.PictureChanged());
  EXPECT_TRUE(f.player.PictureChanged()) << "still not painted";
  f.player.Render();
  EXPECT_FALSE(f.player.PictureChanged());
  // The artist is told what changed since the picture it painted before.
  EXPECT_TRUE(f.artist.painted[0].changes.whole);
  EXPECT_EQ(f.artist.painted[1].changes, (PictureDiff{false, {{1, 2, 1, 2}}}));
  f.player.Find("group")->visible = false;
  EXPECT_TRUE(f.player.PictureChanged());
  f.player.Render();
  f.player.SetViewport(400, 300);
  EXPECT_TRUE(f.player.PictureChanged()) << "another viewport";
  f.player.Render();
  EXPECT_FALSE(f.player.PictureChanged());
  EXPECT_EQ(f.artist.painted.back().picture, f.player.CurrentPicture());
  EXPECT_EQ(f.artist.painted.back().picture.steps.size(), 8u) << "the group's shape is hidden";
}

// Render paints the picture as it is after every event and every change made through what
// hands out the display list, not the one walked before them.
TEST(Picture, WhatChangedAfterTheCheckIsPainted) {
  swf::PlaceObject2 move;
  move.depth = 1;
  move.move = true;
  move.matrix = swf::Matrix{.translate_x = 800};
  Fixture<PaintRecorder> f(MakeMovie({Rectangle(1, 0, 0, 10, 10), Place(1, 1, "box"), Show(), move,
                                      Script(CallMethod("_root", "stop")), Show()}));
  EXPECT_TRUE(f.player.PictureChanged());
  f.player.StepFrame();
  f.player.Render();
  EXPECT_FALSE(f.player.PictureChanged());
  f.player.Find("box")->matrix.translate_x = 1000;
  f.player.Render();
  EXPECT_FALSE(f.player.PictureChanged());
  f.player.root()->ChildAt(1)->matrix.translate_x = 1200;
  f.player.Render();
  ASSERT_EQ(f.artist.painted.size(), 3u);
  ASSERT_EQ(f.artist.painted[0].picture.steps.size(), 1u);
  EXPECT_EQ(f.artist.painted[0].picture.steps[0].world.tx, 800);
  EXPECT_EQ(f.artist.painted[1].picture.steps[0].world.tx, 1000);
  EXPECT_EQ(f.artist.painted[2].picture.steps[0].world.tx, 1200);
}

}  // namespace
}  // namespace velmora::player
