// What the loading screen keeps up to date beneath its overlay, drawn by our player with the
// overlay hidden: the progress bar's mask on each kind of bar frame, the bar's pictures,
// and the loading animation's looks and their timing.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/unit/movie/stage_fixture.h"
#include "tests/unit/movie/stage_picture.h"
#include "tests/unit/player/test_movie.h"

namespace velmora::movie {
namespace {

using testing::Picture;
using testing::Rgb;

constexpr int kOverlayDepth = 19;

// The player's own picture of the stage, one stage pixel to a device pixel.
std::unique_ptr<Picture> Render(player::Player& player, const render::CairoArtist& artist) {
  player.SetViewport(550, 400);
  player.Render();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 550, 400);
  cairo_t* cr = cairo_create(surface);
  artist.ShowFrame(cr);
  cairo_destroy(cr);
  return std::make_unique<Picture>(surface);
}

// The stored stage on frame 1 with its overlay out of the way and the bar on `frame`.
std::unique_ptr<Picture> BarOnFrame(testing::Stage& stage, int frame) {
  player::DisplayObject* overlay = stage.player.root()->ChildAt(kOverlayDepth);
  EXPECT_NE(overlay, nullptr);
  if (overlay != nullptr) overlay->visible = false;
  stage.player.CallMethod("load1", "gotoAndStop", {player::Value(static_cast<double>(frame))});
  EXPECT_EQ(stage.player.Find("load1")->current_frame(), frame);
  return Render(stage.player, stage.artist);
}

// The bar sprite stands at (279.5, 167.15) at 0.7217; its mask is a rectangle whose corners
// move in straight lines from a one-unit sliver to the whole fill over frames 1 to 98, by
// round((frame - 1) * 65536 / 98) / 65535; frames 99 and 100 show the end rectangle.
struct MaskEdges {
  double left, right;  // stage pixels
};
MaskEdges ExpectedMask(int frame) {
  double left = -261.75, right = 262.2;
  if (frame <= 98) {
    const double t = std::round((frame - 1) * 65536.0 / 98.0) / 65535.0;
    left = -262.8 + t * (-261.75 + 262.8);
    right = -261.8 + t * (262.2 + 261.8);
  }
  return {279.5 + 0.7217 * left, 279.5 + 0.7217 * right};
}

// How much of each pixel of row `y` shows the fill rather than the grey track, by how far it
// leans from grey to blue against a pixel of the fill itself.
std::vector<double> FillCover(const Picture& picture, int y, const Rgb& fill) {
  std::vector<double> cover;
  const double full = fill.b - fill.r;
  for (int x = 0; x < picture.width(); ++x) {
    const Rgb c = picture.at(x, y);
    cover.push_back(std::clamp((c.b - c.r) / full, 0.0, 1.0));
  }
  return cover;
}

TEST(ProgressBar, TheMaskUncoversTheFillAsFarAsEachFrameSays) {
  constexpr int kRow = 168;  // through the middle of the bar, below the fill's gloss
  Rgb fill;
  {
    testing::Stage stage;
    fill = BarOnFrame(stage, 100)->at(279, kRow);
    ASSERT_GT(fill.b - fill.r, 60) << "no fill in the middle of a full bar: " << fill;
  }
  for (int frame : {1, 2, 50, 98, 99, 100}) {
    SCOPED_TRACE("bar frame " + std::to_string(frame));
    testing::Stage stage;
    const auto cover = FillCover(*BarOnFrame(stage, frame), kRow, fill);
    double width = 0;
    int first = -1, last = -1;
    for (int x = 0; x < static_cast<int>(cover.size()); ++x) {
      const double c = cover[static_cast<std::size_t>(x)];
      width += c;
      if (c > 0.02) {
        if (first < 0) first = x;
        last = x;
      }
    }
    ASSERT_GE(first, 0) << "no fill shows";
    const MaskEdges want = ExpectedMask(frame);
    // An edge pixel is covered as far as the edge reaches into it.
    const double left = first + 1 - cover[static_cast<std::size_t>(first)];
    const double right = last + cover[static_cast<std::size_t>(last)];
    EXPECT_NEAR(width, want.right - want.left, 1.0);
    EXPECT_NEAR(left, want.left, 1.0);
    EXPECT_NEAR(right, want.right, 1.0);
  }
}

struct BoxRow {
  const char* name;
  int depth;  // in the bar sprite
  double x0, x1, y0, y1;
};

TEST(ProgressBar, TrackFillAndMaskCoverTheirBoxesWithinAPixel) {
  // The bar as it stands after a full load: on frame 100, with the whole mask.
  constexpr BoxRow kBoxes[] = {
      {"track", 1, 85.0, 474.0, 158.1, 176.2},
      {"mask", 2, 89.8, 468.7, 159.4, 173.8},
      {"fill", 3, 86.4, 472.6, 159.6, 174.7},
  };
  testing::Stage stage;
  player::DisplayObject* bar = stage.player.Find("load1");
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->current_frame(), 100);
  for (const auto& row : kBoxes) {
    SCOPED_TRACE(row.name);
    player::DisplayObject* object = bar->ChildAt(row.depth);
    ASSERT_NE(object, nullptr);
    const swf::Bounds box = player::TransformBounds(object->LocalBounds(), object->WorldMatrix());
    testing::ExpectWithinAPixel(box, row.x0, row.x1, row.y0, row.y1);
  }
}

TEST(ProgressBar, TheTrackIsLightGreyAndTheFillLightBlue) {
  testing::Stage stage;
  // On frame 1 only a sliver of fill shows: the track can be seen all along.
  auto empty = BarOnFrame(stage, 1);
  for (int x : {120, 280, 440}) {
    const Rgb c = empty->at(x, 168);
    EXPECT_TRUE(std::abs(c.r - c.g) <= 2 && std::abs(c.g - c.b) <= 2)
        << "track at x " << x << ": " << c;
    EXPECT_TRUE(c.r >= 0xC8 && c.r <= 0xF8) << "track at x " << x << ": " << c;
  }
  auto full = BarOnFrame(stage, 100);
  for (int x : {120, 280, 440}) {
    const Rgb c = full->at(x, 168);
    EXPECT_TRUE(c.near({0x78, 0xAF, 0xF2}, 10)) << "fill at x " << x << ": " << c;
  }
  // Beyond the mask's ends the track shows again, around the fill's ends.
  EXPECT_TRUE(full->at(87, 168).near(empty->at(87, 168), 2)) << full->at(87, 168);
  EXPECT_TRUE(full->at(471, 168).near(empty->at(471, 168), 2)) << full->at(471, 168);
}

// The loading animation alone: its sprite and looks taken from the stored movie and placed
// seven times their size on a movie of one frame, so that it plays on as it does while a
// load is incomplete.
class LoadingAnimation : public ::testing::Test {
 protected:
  static constexpr double kScale = 7, kX = 20, kY = 100;

  static swf::Movie Movie() {
    std::vector<swf::Tag> tags;
    for (const auto& tag : testing::StoredMovie().tags) {
      if (const auto* shape = tag.Get<swf::DefineShape>();
          shape && shape->id >= 17 && shape->id <= 20) {
        tags.push_back(tag);
      }
      if (const auto* sprite = tag.Get<swf::DefineSprite>(); sprite && sprite->id == 21)
        tags.push_back(tag);
    }
    EXPECT_EQ(tags.size(), 5u);
    swf::PlaceObject2 place;
    place.depth = 1;
    place.character_id = 21;
    place.matrix = swf::Matrix{
        static_cast<int32_t>(kScale * 65536), static_cast<int32_t>(kScale * 65536), 0, 0,
        static_cast<int32_t>(kX * 20),        static_cast<int32_t>(kY * 20)};
    tags.insert(tags.end(), {place, swf::ShowFrame{}});
    return player::testing::MakeMovie(std::move(tags));
  }

  player::DisplayObject* Sprite() { return f_.player.root()->ChildAt(1); }
  uint16_t Look() {
    player::DisplayObject* look = Sprite()->ChildAt(1);
    return look != nullptr ? look->character_id() : 0;
  }

  player::testing::Fixture<render::CairoArtist> f_{Movie()};
};

TEST_F(LoadingAnimation, ShowsEachLookForItsFramesAndLoops) {
  ASSERT_NE(Sprite(), nullptr);
  ASSERT_EQ(Sprite()->total_frames(), 15);
  auto expected = [](int frame) {
    return frame <= 3 ? 17 : frame <= 6 ? 18 : frame <= 9 ? 19 : 20;
  };
  // Two and a bit cycles: 1..15, 1..15, 1.
  for (int tick = 0; tick < 31; ++tick) {
    const int frame = tick % 15 + 1;
    ASSERT_EQ(Sprite()->current_frame(), frame) << "tick " << tick;
    EXPECT_EQ(Look(), expected(frame)) << "frame " << frame;
    f_.player.StepFrame();
  }
}

TEST_F(LoadingAnimation, LooksShareTheirLeftEdgeAndGrowByTheirDots) {
  // Boxes on the stage, where the animation stands at (223.2, 151.1) at 0.7217: the
  // letters end at 262.0, each dot 4 to 4.05 pixels further.
  struct LookBox {
    uint16_t id;
    double x1;
  };
  const swf::Movie movie = testing::StoredMovie();
  for (const auto& want : {LookBox{17, 262.0}, {18, 264.9}, {19, 268.9}, {20, 272.9}}) {
    const swf::DefineShape* shape = nullptr;
    for (const auto& tag : movie.tags) {
      if (const auto* s = tag.Get<swf::DefineShape>(); s && s->id == want.id) shape = s;
    }
    ASSERT_NE(shape, nullptr) << want.id;
    auto stage_x = [](int32_t twips) { return 223.2 + 0.7217 * twips / 20.0; };
    auto stage_y = [](int32_t twips) { return 151.1 + 0.7217 * twips / 20.0; };
    EXPECT_NEAR(stage_x(shape->bounds.x_min), 223.2, 1.0) << want.id;
    EXPECT_NEAR(stage_x(shape->bounds.x_max), want.x1, 1.0) << want.id;
    EXPECT_NEAR(stage_y(shape->bounds.y_min), 151.1, 1.0) << want.id;
    EXPECT_NEAR(stage_y(shape->bounds.y_max), 155.5, 1.0) << want.id;
  }
}

TEST_F(LoadingAnimation, LettersAreGreyAndDotsFollowThem) {
  // Ink per column of the drawn look: grey #999999 where a stroke covers a pixel whole,
  // nothing but greys between it and the white background.
  auto ink_columns = [&](const Picture& picture) {
    std::vector<bool> inked(static_cast<std::size_t>(picture.width()), false);
    Rgb darkest{255, 255, 255};
    int off_grey = 0;
    for (int y = 0; y < picture.height(); ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        const Rgb c = picture.at(x, y);
        if (std::abs(c.r - c.g) > 1 || std::abs(c.g - c.b) > 1 || c.r < 0x99 - 2) {
          if (off_grey++ < 5)
            ADD_FAILURE() << "not a grey of the look at (" << x << ", " << y << "): " << c;
        }
        if (c.r < darkest.r) darkest = c;
        if (c.r < 0xE0) inked[static_cast<std::size_t>(x)] = true;
      }
    }
    EXPECT_EQ(off_grey, 0);
    EXPECT_TRUE(darkest.near({0x99, 0x99, 0x99}, 3)) << darkest;
    return inked;
  };
  // Where each look's ink ends on this stage, and that a gap comes before each dot.
  auto right_end = [](const std::vector<bool>& inked) {
    int last = -1;
    for (std::size_t x = 0; x < inked.size(); ++x) {
      if (inked[x]) last = static_cast<int>(x);
    }
    return last;
  };
  const double widths[] = {53.75, 57.8, 63.35, 68.9};
  std::vector<bool> before;
  for (int look = 0; look < 4; ++look) {
    SCOPED_TRACE("look " + std::to_string(look));
    for (int i = 0; i < (look == 0 ? 0 : 3); ++i) f_.player.StepFrame();
    ASSERT_EQ(Look(), 17 + look);
    const auto inked = ink_columns(*Render(f_.player, f_.artist));
    EXPECT_NEAR(right_end(inked) + 1, kX + kScale * widths[look], 2.0);
    if (look > 0) {
      // The new dot stands clear of what the look before it showed.
      const int previous_end = right_end(before);
      EXPECT_FALSE(inked[static_cast<std::size_t>(previous_end + 3)]);
    }
    before = inked;
  }
}

}  // namespace
}  // namespace velmora::movie
