// Opening: a good file plays from frame 1; anything else gives the can't-show state.
#include <gtest/gtest.h>

#include <cairo.h>

#include "tests/unit/player/test_movie.h"

namespace velmora::player {
namespace {

using namespace testing;

// One frame that traces and then stops the root timeline, so the movie stays on frame 1.
swf::Movie Good() {
  return MakeMovie({Script(Cat({Trace("frame 1"), CallMethod("_root", "stop")})), Show()});
}

// Loaded and total bytes count the movie uncompressed, as its header states its length,
// whether the file holds it compressed or not.
TEST(Open, AGoodFilePlaysWithAllItsBytesLoaded) {
  for (bool compressed : {false, true}) {
    swf::Movie movie = Good();
    movie.compressed = compressed;
    // Room for the compression to show: a long trace text of one letter.
    movie.tags.insert(movie.tags.begin(), Script(Trace(std::string(2000, 'x'))));
    const auto bytes = Bytes(movie);
    const auto inflated = swf::InflateMovie(bytes);
    ASSERT_TRUE(inflated.ok());
    Recorder rec;
    render::CairoArtist artist;
    Player player(artist, rec.Host());
    ASSERT_TRUE(player.OpenBytes(bytes));
    EXPECT_EQ(player.state(), PlayerState::kPlaying);
    EXPECT_EQ(rec.traces.back(), "frame 1");
    EXPECT_EQ(player.bytes_total(), static_cast<double>(inflated->size())) << compressed;
    EXPECT_EQ(player.bytes_loaded(), player.bytes_total());
    if (compressed) {
      EXPECT_LT(bytes.size(), inflated->size());
    }
  }
}

// What lies at a path (nothing, a folder) is for whoever reads the file: the player opens
// bytes (app/stage_view, and the platform's ReadOwnFile).
TEST(Open, BadInputGivesTheCantShowState) {
  const auto good = Bytes(Good());
  std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  std::vector<uint8_t> bad_signature = good;
  bad_signature[0] = 'X';
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"not a movie", {'h', 'e', 'l', 'l', 'o'}},
      {"truncated", truncated},
      {"bad signature", bad_signature},
  };
  for (const auto& c : cases) {
    Recorder rec;
    render::CairoArtist artist;
    Player player(artist, rec.Host());
    EXPECT_FALSE(player.OpenBytes(c.bytes)) << c.what;
    EXPECT_EQ(player.state(), PlayerState::kCantShow) << c.what;
    // The reason is for the one that opened the movie to say.
    EXPECT_NE(player.cant_show_reason().find("not a playable movie"), std::string::npos)
        << c.what << ": " << player.cant_show_reason();
    EXPECT_TRUE(rec.traces.empty()) << c.what;
    // Nothing plays, and every entry point stays harmless.
    player.StepFrame();
    player.Tick(1.0);
    player.SetFocus(true);
    player.KeyDown(65);
    player.MouseDown(10, 10);
    player.MouseUp(10, 10);
    EXPECT_EQ(player.root(), nullptr) << c.what;
    EXPECT_EQ(player.cursor(), CursorShape::kArrow) << c.what;
  }
}

TEST(Open, RendersHeadlessInBothStates) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 746, 543);
  cairo_t* cr = cairo_create(surface);
  Recorder rec;
  render::CairoArtist artist;
  Player player(artist, rec.Host());
  player.SetViewport(746, 543);
  player.Render(cr);  // nothing open
  ASSERT_TRUE(player.OpenBytes(Bytes(Good())));
  player.Render(cr);
  cairo_surface_flush(surface);
  // The movie's white background fills the fitted stage.
  const unsigned char* px = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* centre = px + 271 * stride + 373 * 4;
  EXPECT_EQ(centre[0], 255);
  EXPECT_EQ(centre[1], 255);
  EXPECT_EQ(centre[2], 255);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

}  // namespace
}  // namespace velmora::player
