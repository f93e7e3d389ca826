// The playable stage as it is drawn: every object's box after placement, and colours at
// points of the rendered frame 4.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "stage/movie/layout.h"
#include "tests/unit/movie/stage_fixture.h"
#include "tests/unit/movie/stage_picture.h"

namespace velmora::movie {
namespace {

using testing::Picture;
using testing::Rgb;

struct BoxRow {
  const char* name;
  bool in_qing;
  int depth;
  double x0, x1, y0, y1;  // stage pixels
};

// Frame 4, bottom to top; the pedal lyre's halves each cover their half of its box.
constexpr BoxRow kBoxes[] = {
    {"floor", false, 1, -150.0, 716.0, 224.7, 496.1},
    {"wall", false, 5, -145.6, 684.8, -206.4, 246.8},
    {"flower pot, right", false, 8, 407.8, 635.6, 215.8, 418.2},
    {"bamboo clump, right", false, 218, 317.7, 582.6, -6.7, 228.8},
    {"flower pot, left", false, 221, -111.4, 105.0, 205.6, 401.5},
    {"bamboo clump, left", false, 431, -96.6, 168.3, -17.0, 218.5},
    {"qing", false, 432, -69.4, 618.0, -41.3, 584.0},
    {"stage frame", false, 504, -315.9, 924.6, -157.4, 607.5},
    {"floor shadows", true, 3, -69.4, 272.0, 378.6, 584.0},
    {"front leg, left", true, 4, 66.4, 106.6, 254.4, 466.7},
    {"cheek, left", true, 5, 6.2, 96.7, 191.0, 329.7},
    {"back leg", true, 6, 221.9, 248.2, 246.6, 385.8},
    {"floor shadow, right", true, 7, 450.4, 618.0, 456.6, 578.7},
    {"front leg, right", true, 8, 443.2, 483.4, 249.9, 462.2},
    {"cheek, right", true, 9, 452.8, 543.4, 191.7, 330.5},
    {"key bed and fallboard", true, 11, 60.0, 492.3, 192.1, 253.0},
    {"pedal lyre, left half", true, 12, 238.4, 275.75, 305.5, 455.1},
    {"floor shadow, middle", true, 13, 277.5, 403.6, 441.2, 569.8},
    {"pedal lyre, right half", true, 14, 275.75, 313.1, 305.5, 455.1},
    {"lid and case", true, 17, 44.8, 505.3, -41.3, 207.0},
    {"key rail", true, 71, 23.0, 529.7, 278.6, 317.8},
};

TEST(StageArtwork, EveryObjectOfFrameFourCoversItsBoxWithinAPixel) {
  testing::Stage stage;
  stage.ReachKeyboard();
  player::DisplayObject* qing = stage.player.Find("qing");
  ASSERT_NE(qing, nullptr);
  for (const auto& row : kBoxes) {
    SCOPED_TRACE(row.name);
    player::DisplayObject* object = (row.in_qing ? qing : stage.player.root())->ChildAt(row.depth);
    ASSERT_NE(object, nullptr) << "nothing at depth " << row.depth;
    const swf::Bounds box = player::TransformBounds(object->LocalBounds(), object->WorldMatrix());
    ASSERT_FALSE(box.empty);
    testing::ExpectWithinAPixel(box, row.x0, row.x1, row.y0, row.y1);
  }
}

// Frame 4 drawn at the stage's own size, one stage pixel to a device pixel.
class StageColours : public ::testing::Test {
 protected:
  void SetUp() override {
    stage_.ReachKeyboard();
    picture_ = painter_.Paint(stage_.player, 550, 400);
  }
  // The pixel whose centre is at stage (x + 0.5, y + 0.5).
  Rgb At(int x, int y) const { return picture_->at(x, y); }

  testing::Stage stage_;
  testing::StagePainter painter_{*stage_.player.movie()};
  std::unique_ptr<Picture> picture_;
};

TEST_F(StageColours, TheStageFrameEdgesLeftAndTopAndCoversTheLastColumn) {
  // The room as it is under the frame, to see what the frame does to each pixel.
  auto room = painter_.Paint(stage_.player, 550, 400, std::nullopt, 504);
  const Rgb black{0, 0, 0};
  // The hole's 1 px edge line lies on its border, so half of it covers the first row and
  // column: they show the room at about half its brightness.
  auto shows = [&](double part, int x, int y) {
    const Rgb e = At(x, y), r = room->at(x, y);
    auto near = [part](int edge, int under) {
      return std::abs(edge - under * part) <= 4 + under * 0.05;
    };
    return near(e.r, r.r) && near(e.g, r.g) && near(e.b, r.b);
  };
  auto halved = [&](int x, int y) { return shows(0.5, x, y); };
  for (int y = 0; y < 400; ++y) {
    ASSERT_EQ(At(549, y), black) << "rightmost column, y " << y;
    if (y > 0) {
      EXPECT_TRUE(halved(0, y)) << "left edge, y " << y << ": " << At(0, y) << " over "
                                << room->at(0, y);
    }
  }
  for (int x = 1; x < 548; ++x) {
    EXPECT_TRUE(halved(x, 0)) << "top edge, x " << x << ": " << At(x, 0) << " over "
                              << room->at(x, 0);
  }
  // In the corners two edge lines meet (the right one reaches half into column 548).
  EXPECT_TRUE(shows(0.25, 0, 0)) << At(0, 0) << " over " << room->at(0, 0);
  EXPECT_TRUE(shows(0.25, 548, 0)) << At(548, 0) << " over " << room->at(548, 0);
  // Inside the edge, and all along the bottom (the hole's lower edge lies below the
  // stage), the room shows untouched.
  for (int x = 1; x < 549; x += 3) {
    for (int y : {1, 200, 399})
      ASSERT_EQ(At(x, y), room->at(x, y)) << "at (" << x << ", " << y << ")";
  }
  EXPECT_NE(room->at(549, 200), black);
}

TEST_F(StageColours, NoBackgroundShowsAnywhere) {
  // Drawn again on another background: wherever a pixel changes, the background shows.
  auto probe = painter_.Paint(stage_.player, 550, 400, swf::Rgba{255, 0, 255, 255});
  int seen = 0;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 550; ++x) {
      if (!probe->at(x, y).near(At(x, y), 1)) {
        if (seen++ < 5) ADD_FAILURE() << "the background shows at (" << x << ", " << y << ")";
      }
    }
  }
  EXPECT_EQ(seen, 0);
}

struct ColourPoint {
  const char* what;
  int x, y;
  Rgb colour;
  int tolerance;
};

TEST_F(StageColours, ObjectsShowTheirColoursAtTheirPoints) {
  // Points clear of other objects; the tolerance allows for the art's soft light and shade
  // (and the gradients of the wood), never enough to take one colour for its neighbour's.
  const ColourPoint points[] = {
      {"wall between the windows", 160, 40, {0xEC, 0xF0, 0xCA}, 12},
      {"wall above the bamboo", 340, 10, {0xEC, 0xF0, 0xCA}, 12},
      {"wall by the lid", 430, 60, {0xEC, 0xF0, 0xCA}, 12},
      {"green floor tile, right", 400, 380, {0x99, 0xCC, 0x99}, 12},
      {"green floor tile, left", 10, 395, {0x99, 0xCC, 0x99}, 12},
      {"blue-grey floor tile, right", 500, 395, {0x99, 0xCC, 0xCC}, 12},
      {"blue-grey floor tile, middle", 180, 395, {0x99, 0xCC, 0xCC}, 12},
      {"left bamboo's stem", 20, 100, {0x66, 0xCC, 0x00}, 12},
      {"fallboard's dark panel", 300, 215, {0x66, 0x00, 0x00}, 12},
      {"lid's open interior", 400, 170, {0xB3, 0x7E, 0x11}, 12},
      {"key rail", 300, 300, {0xA5, 0x51, 0x23}, 14},
      {"front leg, left", 85, 380, {0x8A, 0x3E, 0x1C}, 24},
      {"front leg, right", 465, 380, {0x8A, 0x3E, 0x1C}, 24},
  };
  for (const auto& p : points) {
    EXPECT_TRUE(At(p.x, p.y).near(p.colour, p.tolerance))
        << p.what << " at (" << p.x << ", " << p.y << "): " << At(p.x, p.y) << ", expected "
        << p.colour;
  }
}

// Frame 1, bottom to top.
constexpr BoxRow kLoadingBoxes[] = {
    {"credit artwork", false, 1, 94.0, 462.9, 59.2, 316.5},
    {"link area", false, 6, 135.2, 224.0, 260.6, 270.7},
    {"foot artwork", false, 8, 236.7, 313.4, 341.8, 359.6},
    {"progress bar", false, 9, 85.0, 474.0, 158.1, 176.2},
    {"loading animation", false, 14, 223.2, 262.0, 151.1, 155.5},
    {"percentage field", false, 16, 286.0, 338.0, 144.7, 160.7},
    {"loading overlay", false, 19, -48.0, 681.0, -7.0, 416.0},
};

TEST(LoadingScreen, EveryObjectOfFrameOneCoversItsBoxWithinAPixel) {
  testing::Stage stage;
  for (const auto& row : kLoadingBoxes) {
    SCOPED_TRACE(row.name);
    player::DisplayObject* object = stage.player.root()->ChildAt(row.depth);
    ASSERT_NE(object, nullptr) << "nothing at depth " << row.depth;
    swf::Bounds box = player::TransformBounds(object->LocalBounds(), object->WorldMatrix());
    // The link area draws nothing: its box is its hit rectangle's.
    for (const player::DisplayObject* hit : object->hit_children()) {
      box.Add(player::TransformBounds(hit->LocalBounds(),
                                      object->WorldMatrix() * player::Affine::From(hit->matrix)));
    }
    ASSERT_FALSE(box.empty);
    testing::ExpectWithinAPixel(box, row.x0, row.x1, row.y0, row.y1);
  }
}

// Frames 1 to 3: the overlay alone shows, black with the white caption; the caption's
// characters and dots stand where they should.
TEST(LoadingScreen, ShowsOnlyBlackAndTheWhiteCaption) {
  testing::Stage stage;
  testing::StagePainter painter(*stage.player.movie());
  // Frame 2's decide goes on to frame 3 at once when all is loaded: frames 1 and 3 show.
  for (int frame = stage.player.root()->current_frame(); frame < 4;
       stage.player.StepFrame(), frame = stage.player.root()->current_frame()) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    auto picture = painter.Paint(stage.player, 550, 400);
    // Columns 365..480 hold the dots; the characters end at 345.9.
    int x0 = 550, x1 = -1, y0 = 400, y1 = -1, dots_y0 = 400, dots_y1 = -1;
    std::vector<bool> dot_column(550, false);
    int off_grey = 0;
    for (int y = 0; y < 400; ++y) {
      for (int x = 0; x < 550; ++x) {
        const Rgb c = picture->at(x, y);
        if (std::abs(c.r - c.g) > 1 || std::abs(c.g - c.b) > 1) {
          if (off_grey++ < 5)
            ADD_FAILURE() << "not black or white at (" << x << ", " << y << "): " << c;
        }
        if (c.r < 128) continue;  // the caption: at least half covered
        if (x < 355) {
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        } else {
          dot_column[static_cast<std::size_t>(x)] = true;
          dots_y0 = std::min(dots_y0, y), dots_y1 = std::max(dots_y1, y);
        }
      }
    }
    EXPECT_EQ(off_grey, 0);
    // Pixel boxes of the ink, against 69.4-345.9 x 155.4-244.7.
    EXPECT_NEAR(x0, 69.4, 1.0);
    EXPECT_NEAR(x1 + 1, 345.9, 1.0);
    EXPECT_NEAR(y0, 155.4, 1.0);
    EXPECT_NEAR(y1 + 1, 244.7, 1.0);
    // Three dots 19.4 px across with their lower edges on y 235.5.
    EXPECT_NEAR(dots_y0, 235.5 - 19.4, 1.0);
    EXPECT_NEAR(dots_y1 + 1, 235.5, 1.0);
    for (double left : {365.3, 413.3, 461.3}) {
      const int l = static_cast<int>(std::lround(left)),
                r = static_cast<int>(std::lround(left + 19.4));
      EXPECT_FALSE(dot_column[static_cast<std::size_t>(l - 2)]) << "left of the dot at " << left;
      EXPECT_TRUE(dot_column[static_cast<std::size_t>(l + 1)]) << "dot at " << left;
      EXPECT_TRUE(dot_column[static_cast<std::size_t>(r - 2)]) << "dot at " << left;
      EXPECT_FALSE(dot_column[static_cast<std::size_t>(r + 1)]) << "right of the dot at " << left;
    }
    // Everywhere off the caption the sheet is plain black.
    for (int y = 0; y < 400; y += 3) {
      for (int x = 0; x < 550; x += 3) {
        if (y > 150 && y < 250 && x > 64 && x < 486) continue;
        ASSERT_EQ(picture->at(x, y), (Rgb{0, 0, 0})) << "at (" << x << ", " << y << ")";
      }
    }
  }
  EXPECT_EQ(stage.player.root()->current_frame(), 4);
}

// Beneath the overlay (drawn without it): the credit artwork and the signature in their
// colours. Each region holds one lettering on the white page: somewhere its colour at full
// strength, and nowhere anything but that colour blended with white, so a wrong colour or
// a stray neighbour shows.
TEST(LoadingScreen, BeneathTheOverlayTheLetteringShowsItsColours) {
  testing::Stage stage;
  testing::StagePainter painter(*stage.player.movie());
  auto picture = painter.Paint(stage.player, 550, 400, std::nullopt, kOverlayDepth);
  const Rgb red{0xFE, 0x00, 0x00}, grey{0xBA, 0xBA, 0xBA}, black{0, 0, 0}, brown{0x66, 0x33, 0x00};
  // Inside the strokes of the logo's "l" and "r".
  for (auto [x, y] : {std::pair{248, 77}, std::pair{304, 84}}) {
    EXPECT_TRUE(picture->at(x, y).near(red, 3))
        << "logo at (" << x << ", " << y << "): " << picture->at(x, y);
  }
  // How much of `c` over white the pixel is, or -1 if it is no such blend.
  auto share_of = [](const Rgb& p, const Rgb& c) {
    double lo = 1, hi = 0;
    for (auto [pv, cv] : {std::pair{p.r, c.r}, std::pair{p.g, c.g}, std::pair{p.b, c.b}}) {
      const double share = double(255 - pv) / double(255 - cv);
      lo = std::min(lo, share), hi = std::max(hi, share);
    }
    return hi - lo <= 0.08 ? (lo + hi) / 2 : -1.0;
  };
  struct Lettering {
    const char* what;
    int x0, x1, y0, y1;
    Rgb colour;
  };
  const Lettering letterings[] = {
      {"logo's rule, left", 94, 160, 70, 95, grey},  {"logo's rule, right", 398, 463, 70, 95, grey},
      {"credit caption", 166, 261, 108, 133, black}, {"tagline", 275, 395, 108, 133, grey},
      {"contact block", 100, 300, 188, 318, black},  {"signature", 234, 316, 339, 362, brown},
  };
  for (const auto& l : letterings) {
    SCOPED_TRACE(l.what);
    double strongest = 0;
    int strays = 0;
    for (int y = l.y0; y < l.y1; ++y) {
      for (int x = l.x0; x < l.x1; ++x) {
        const double share = share_of(picture->at(x, y), l.colour);
        if (share < 0 && strays++ < 3)
          ADD_FAILURE() << "at (" << x << ", " << y << "): " << picture->at(x, y);
        strongest = std::max(strongest, share);
      }
    }
    EXPECT_EQ(strays, 0);
    EXPECT_GT(strongest, 0.9) << "its colour never shows at full strength";
  }
}

// Pictures at the window's size against committed ones. Set VELMORA_UPDATE_GOLDEN=1 to
// write them anew (after a deliberate change of the art).
void ExpectGolden(const Picture& picture, const std::string& name) {
  const std::string golden = VELMORA_SOURCE_DIR "/tests/unit/movie/golden/" + name + ".png";
  if (std::getenv("VELMORA_UPDATE_GOLDEN") != nullptr) {
    ASSERT_TRUE(picture.Save(golden));
    GTEST_SKIP() << "wrote " << golden;
  }
  auto expected = Picture::Load(golden);
  ASSERT_NE(expected, nullptr) << "cannot read " << golden;
  ASSERT_EQ(expected->width(), picture.width());
  ASSERT_EQ(expected->height(), picture.height());
  // Anti-aliasing and gradient rounding may move a level or two; an edge may move a pixel.
  int differing = 0, worst = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const Rgb a = picture.at(x, y), b = expected->at(x, y);
      const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      worst = std::max(worst, d);
      if (d > 8) ++differing;
    }
  }
  const int allowed = picture.width() * picture.height() / 1000;
  const std::string actual = ::testing::TempDir() + name + ".actual.png";
  if (differing > allowed) picture.Save(actual);
  EXPECT_LE(differing, allowed) << "pixels off by more than 8 levels (worst " << worst
                                << "); ours is " << actual;
}

TEST(StageGolden, FrameOne) {
  testing::Stage stage;
  testing::StagePainter painter(*stage.player.movie());
  ExpectGolden(*painter.Paint(stage.player, 746, 543), "frame1");
}

TEST(StageGolden, FrameFourWithOneKeyPressed) {
  testing::Stage stage;
  stage.ReachKeyboard();
  stage.player.KeyDown('S');
  ASSERT_EQ(stage.KeyFrame('s'), 3);
  testing::StagePainter painter(*stage.player.movie());
  ExpectGolden(*painter.Paint(stage.player, 746, 543), "frame4_s_pressed");
}

}  // namespace
}  // namespace velmora::movie
