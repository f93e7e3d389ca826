// The player drawn and hit-tested through the cairo renderer: real geometry under the
// pointer, masks, morph ratios, gradients, and the kept frame image after changes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "stage/render/cairo_artist.h"
#include "tests/unit/player/test_movie.h"

namespace velmora::player {
namespace {

using namespace testing;
using Strings = std::vector<std::string>;

constexpr swf::Rgba kRed{200, 40, 40, 255};
constexpr swf::Rgba kWhite{255, 255, 255, 255};

std::vector<swf::Action> Handler(const std::string& object, const std::string& name,
                                 const std::string& text) {
  return {Push({object}), Op(ActionCode::kGetVariable), Push({name}), Function("", {}, Trace(text)),
          Op(ActionCode::kSetMember)};
}

swf::StyleChange MoveTo(int x, int y, uint32_t fill1) {
  swf::StyleChange move;
  move.move_to = swf::Point{x * 20, y * 20};
  move.fill_style1 = fill1;
  return move;
}

// A right triangle with its right angle at (x, y) and legs `size` long to the right and
// down: the half of its bounding box below the diagonal is empty.
swf::Tag Triangle(uint16_t id, int x, int y, int size, swf::Rgba color) {
  swf::DefineShape shape;
  shape.id = id;
  shape.bounds = swf::Rect{x * 20, (x + size) * 20, y * 20, (y + size) * 20};
  shape.shape.styles.fills.push_back(swf::SolidFill{color});
  shape.shape.records = {MoveTo(x, y, 1), swf::StraightEdge{size * 20, 0},
                         swf::StraightEdge{-size * 20, size * 20},
                         swf::StraightEdge{0, -size * 20}};
  return shape;
}

swf::Tag FilledRect(uint16_t id, int x, int y, int w, int h, swf::FillStyle fill) {
  swf::DefineShape shape;
  shape.id = id;
  shape.bounds = swf::Rect{x * 20, (x + w) * 20, y * 20, (y + h) * 20};
  shape.shape.styles.fills.push_back(std::move(fill));
  shape.shape.records = {MoveTo(x, y, 1), swf::StraightEdge{w * 20, 0},
                         swf::StraightEdge{0, h * 20}, swf::StraightEdge{-w * 20, 0},
                         swf::StraightEdge{0, -h * 20}};
  return shape;
}

using Fixture = testing::Fixture<render::CairoArtist>;

// An image of the player's frame as its host shows it, one device pixel per stage pixel
// unless told.
class Frame {
 public:
  Frame(Player& player, const render::CairoArtist& artist, int width = 550, int height = 400)
      : player_(player),
        artist_(artist),
        surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height),
                 cairo_surface_destroy) {
    player.SetViewport(width, height);
    Redraw();
  }
  explicit Frame(Fixture& f, int width = 550, int height = 400)
      : Frame(f.player, f.artist, width, height) {}
  void Redraw() {
    player_.Render();
    cairo_t* cr = cairo_create(surface_.get());
    artist_.ShowFrame(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface_.get());
  }
  swf::Rgba at(int x, int y) const {
    const unsigned char* data = cairo_image_surface_get_data(surface_.get());
    const int stride = cairo_image_surface_get_stride(surface_.get());
    uint32_t p = 0;
    std::memcpy(&p, data + y * stride + x * 4, 4);
    return swf::Rgba{static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                     static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 24)};
  }

 private:
  Player& player_;
  const render::CairoArtist& artist_;
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface_;
};

::testing::AssertionResult Near(swf::Rgba got, swf::Rgba want, int tolerance = 6) {
  const bool ok = std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
                  std::abs(got.b - want.b) <= tolerance && std::abs(got.a - want.a) <= tolerance;
  if (ok) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << int{got.r} << "," << int{got.g} << "," << int{got.b} << "," << int{got.a}
         << ") want (" << int{want.r} << "," << int{want.g} << "," << int{want.b} << ","
         << int{want.a} << ")";
}

// `lo` (depth 1): a square 0..200; `hi` (depth 2) over it: a triangle at 50..150 whose
// bounding box also covers points of lo where the triangle has no fill.
swf::Movie TriangleOverSquareMovie() {
  return MakeMovie({
      FilledRect(1, 0, 0, 200, 200, swf::SolidFill{kRed}),
      Triangle(2, 50, 0, 100, kRed),
      Sprite(11, {Place(1, 1), Show()}),
      Sprite(12, {Place(1, 2), Show()}),
      Place(1, 11, "lo"),
      Place(2, 12, "hi"),
      Script(Cat({Handler("lo", "onPress", "lo"), Handler("hi", "onPress", "hi"),
                  CallMethod("_root", "stop")})),
      Show(),
  });
}

TEST(RealGeometry, PressGoesThroughTheEmptyPartOfABoundingBox) {
  struct Case {
    double x, y;
    const char* target;
  } cases[] = {
      {60, 10, "hi"},    // inside the triangle
      {140, 90, "lo"},   // in the triangle's box, below its diagonal: lo beneath takes it
      {180, 180, "lo"},  // outside the triangle's box
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    Fixture f(TriangleOverSquareMovie());
    f.player.MouseDown(c.x, c.y);
    f.player.MouseUp(c.x, c.y);
    EXPECT_EQ(f.rec.traces, Strings{c.target}) << c.x << "," << c.y;
  }
}

// A viewport of fractional size scales and centres the stage by fractions of a pixel:
// a press lands on what the frame shows under it, pixel for pixel along a slanted edge.
TEST(RealGeometry, AtAFractionalScaleThePressHitsWhatIsDrawn) {
  Fixture f(MakeMovie({
      Triangle(2, 50, 0, 100, kRed),
      Sprite(12, {Place(1, 2), Show()}),
      Place(2, 12, "hi"),
      Script(Cat({Handler("hi", "onPress", "hi"), CallMethod("_root", "stop")})),
      Show(),
  }));
  Frame frame(f, 300, 300);
  f.player.SetViewport(287.3, 291.9);
  frame.Redraw();
  const swf::StageFit fit = f.player.fit();
  ASSERT_NE(fit.offset_y, std::floor(fit.offset_y)) << "the case needs a fractional offset";
  int covered = 0, empty = 0;
  for (double stage_y : {10.0, 50.0, 90.0}) {
    double bx0 = 0, bx1 = 0, by = 0;
    fit.ToBox(40 * 20, stage_y * 20, bx0, by);
    fit.ToBox(160 * 20, stage_y * 20, bx1, by);
    const int y = static_cast<int>(by);
    for (int x = static_cast<int>(bx0); x <= static_cast<int>(bx1); ++x) {
      const swf::Rgba shown = frame.at(x, y);
      const bool red = Near(shown, kRed, 0), white = Near(shown, kWhite, 0);
      if (!red && !white) continue;  // an edge pixel, partly covered
      f.rec.traces.clear();
      f.player.MouseDown(x + 0.5, y + 0.5);
      f.player.MouseUp(x + 0.5, y + 0.5);
      EXPECT_EQ(f.rec.traces, red ? Strings{"hi"} : Strings{}) << "pixel " << x << "," << y;
      (red ? covered : empty)++;
    }
  }
  EXPECT_GT(covered, 20);
  EXPECT_GT(empty, 20);
}

TEST(RealGeometry, BoundsArtistStillTakesTheWholeBox) {
  // Tests that want box hits bring their own artist.
  Recorder rec;
  BoundsArtist bounds;
  Player player(bounds, rec.Host());
  ASSERT_TRUE(player.OpenBytes(Bytes(TriangleOverSquareMovie())));
  player.MouseDown(140, 90);
  player.MouseUp(140, 90);
  EXPECT_EQ(rec.traces, Strings{"hi"});
}

TEST(RealGeometry, HandShowsOnlyOverTheFill) {
  // Only hi takes the mouse; the stage around it is plain.
  Fixture f(MakeMovie(
      {Triangle(2, 50, 0, 100, kRed), Sprite(12, {Place(1, 2), Show()}), Place(2, 12, "hi"),
       Script(Cat({Handler("hi", "onPress", "hi"), CallMethod("_root", "stop")})), Show()}));
  const struct {
    double x, y;
    CursorShape cursor;
  } cases[] = {{60, 10, CursorShape::kHand},
               {140, 90, CursorShape::kArrow},
               {60, 10, CursorShape::kHand},
               {300, 300, CursorShape::kArrow}};
  for (const auto& c : cases) {
    f.player.MouseMove(c.x, c.y);
    EXPECT_EQ(f.player.cursor(), c.cursor) << c.x << "," << c.y;
  }
}

TEST(Rendering, TheFrameShowsTheShapesOnTheBackground) {
  Fixture f(TriangleOverSquareMovie());
  Frame frame(f);
  EXPECT_TRUE(Near(frame.at(60, 10), kRed));
  EXPECT_TRUE(Near(frame.at(100, 150), kRed));
  EXPECT_TRUE(Near(frame.at(300, 300), kWhite));
}

TEST(Rendering, NothingOpenShowsThePlainAreaAndAMovieItsBackground) {
  Recorder rec;
  render::CairoArtist artist;
  Player player(artist, rec.Host());
  Frame frame(player, artist, 746, 543);
  EXPECT_TRUE(Near(frame.at(0, 0), swf::Rgba{240, 240, 240, 255}, 0));
  EXPECT_TRUE(Near(frame.at(745, 542), swf::Rgba{240, 240, 240, 255}, 0));
  ASSERT_TRUE(player.OpenBytes(Bytes(MakeMovie({Show()}))));
  frame.Redraw();
  EXPECT_TRUE(Near(frame.at(373, 271), kWhite, 0));
}

TEST(Rendering, MaskShowsTheMaskedObjectOnlyWhereTheMaskCovers) {
  // A mask square at 100..200, drawn fully transparent: a mask is its coverage, not its
  // colour. Under it, at depth 2, a red rectangle over the whole stage; above the clip
  // depth, at depth 5, a small rectangle that the mask does not touch.
  auto mask = swf::PlaceObject2{};
  mask.depth = 1;
  mask.character_id = 1;
  mask.clip_depth = 3;
  const swf::Movie movie =
      MakeMovie({FilledRect(1, 100, 100, 100, 100, swf::SolidFill{swf::Rgba{0, 0, 255, 0}}),
                 FilledRect(2, 0, 0, 550, 400, swf::SolidFill{kRed}),
                 FilledRect(3, 400, 10, 20, 20, swf::SolidFill{swf::Rgba{0, 0, 255, 255}}), mask,
                 Place(2, 2), Place(5, 3), Show()});
  // In a viewport, and without one (the stage at its own size: one pixel per pixel).
  for (const bool viewport : {true, false}) {
    SCOPED_TRACE(viewport ? "viewport" : "no viewport");
    Fixture f(movie);
    Frame frame(f);
    if (!viewport) {
      f.player.SetViewport(0, 0);
      frame.Redraw();
    }
    EXPECT_TRUE(Near(frame.at(150, 150), kRed));
    EXPECT_TRUE(Near(frame.at(105, 195), kRed));
    EXPECT_TRUE(Near(frame.at(50, 50), kWhite));
    EXPECT_TRUE(Near(frame.at(250, 150), kWhite));
    EXPECT_TRUE(Near(frame.at(410, 20), swf::Rgba{0, 0, 255, 255}));
  }
}

TEST(Rendering, MorphIsDrawnAtTheRatioOfItsPlacement) {
  // A bar whose right edge goes from x 50 to x 150 and colour from red to blue; frame 1
  // shows it at ratio 0, frame 2 at the half, frame 3 at the end.
  swf::DefineMorphShape morph;
  morph.id = 1;
  morph.start_bounds = swf::Rect{0, 50 * 20, 0, 40 * 20};
  morph.end_bounds = swf::Rect{0, 150 * 20, 0, 40 * 20};
  morph.fills = {swf::MorphSolidFill{swf::Rgba{255, 0, 0, 255}, swf::Rgba{0, 0, 255, 255}}};
  morph.start_edges = {MoveTo(0, 0, 1), swf::StraightEdge{50 * 20, 0},
                       swf::StraightEdge{0, 40 * 20}, swf::StraightEdge{-50 * 20, 0},
                       swf::StraightEdge{0, -40 * 20}};
  swf::StyleChange end_move;
  end_move.move_to = swf::Point{0, 0};
  morph.end_edges = {end_move, swf::StraightEdge{150 * 20, 0}, swf::StraightEdge{0, 40 * 20},
                     swf::StraightEdge{-150 * 20, 0}, swf::StraightEdge{0, -40 * 20}};
  auto at_ratio = [](uint16_t ratio, bool first) {
    swf::PlaceObject2 p;
    p.depth = 1;
    p.move = !first;
    if (first) p.character_id = 1;
    p.matrix = swf::Matrix{.translate_x = 0, .translate_y = 100 * 20};
    p.ratio = ratio;
    return p;
  };
  Fixture f(MakeMovie({morph, at_ratio(0, true), Show(), at_ratio(32768, false), Show(),
                       at_ratio(65535, false), Script(CallMethod("_root", "stop")), Show()}));
  struct Case {
    int filled_x;  // well inside the bar's right edge
    swf::Rgba color;
  } cases[] = {{45, {255, 0, 0, 255}}, {95, {127, 0, 128, 255}}, {145, {0, 0, 255, 255}}};
  Frame frame(f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filled_x);
    EXPECT_TRUE(Near(frame.at(c.filled_x, 120), c.color));
    EXPECT_TRUE(Near(frame.at(c.filled_x + 8, 120), kWhite));
    f.player.StepFrame();
    frame.Redraw();
  }
}

TEST(Rendering, LinearGradientSpansTheGradientSquareUnderItsMatrix) {
  // The gradient square (-16384..16384 twips) scaled to 200 px across and moved to the
  // rectangle's middle: red at its left edge, blue at its right, the blend between.
  swf::GradientFill fill;
  fill.kind = swf::GradientFill::Kind::kLinear;
  fill.matrix.scale_x = static_cast<int32_t>(200.0 * 20 / 32768 * 65536);
  fill.matrix.scale_y = fill.matrix.scale_x;
  fill.matrix.translate_x = 200 * 20;
  fill.matrix.translate_y = 150 * 20;
  fill.gradient.stops = {{0, swf::Rgba{255, 0, 0, 255}}, {255, swf::Rgba{0, 0, 255, 255}}};
  Fixture f(MakeMovie({FilledRect(1, 100, 100, 200, 100, fill), Place(1, 1), Show()}));
  Frame frame(f);
  const struct {
    int x;
    swf::Rgba color;
  } cases[] = {{101, {254, 0, 1, 255}},
               {150, {191, 0, 64, 255}},
               {200, {128, 0, 127, 255}},
               {250, {64, 0, 191, 255}},
               {298, {2, 0, 253, 255}}};
  for (const auto& c : cases) {
    EXPECT_TRUE(Near(frame.at(c.x, 150), c.color, 8)) << "x " << c.x;
  }
  EXPECT_TRUE(Near(frame.at(100, 99), kWhite));
}

TEST(Rendering, KeptImageFollowsChangesAndSkipsUnchangedFrames) {
  // Frame 1 shows a square, frame 2 removes it and shows another elsewhere.
  Recorder rec;
  render::CairoArtist artist;
  Player player(artist, rec.Host());
  ASSERT_TRUE(player.OpenBytes(
      Bytes(MakeMovie({FilledRect(1, 10, 10, 50, 50, swf::SolidFill{kRed}),
                       FilledRect(2, 300, 300, 50, 50, swf::SolidFill{kRed}), Place(1, 1), Show(),
                       Remove(1), Place(2, 2), Script(CallMethod("_root", "stop")), Show()}))));
  Frame frame(player, artist);
  EXPECT_GT(artist.last_redrawn_boxes(), 0u);
  EXPECT_TRUE(Near(frame.at(30, 30), kRed));
  frame.Redraw();
  EXPECT_EQ(artist.last_redrawn_boxes(), 0u) << "nothing changed";
  EXPECT_TRUE(Near(frame.at(30, 30), kRed));
  player.StepFrame();
  frame.Redraw();
  EXPECT_GT(artist.last_redrawn_boxes(), 0u);
  EXPECT_TRUE(Near(frame.at(30, 30), kWhite));
  EXPECT_TRUE(Near(frame.at(320, 320), kRed));

  // Another movie: nothing of the first one stays in the image.
  ASSERT_TRUE(player.OpenBytes(Bytes(MakeMovie({Show()}))));
  frame.Redraw();
  EXPECT_TRUE(Near(frame.at(320, 320), kWhite));
}

}  // namespace
}  // namespace velmora::player
