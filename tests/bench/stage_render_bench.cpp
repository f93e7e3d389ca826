// Frame render times through the player itself (the engine's display-list walk, the
// renderer's artist and its kept frame image) for a stage-like movie at the window's size:
// a room of 300 gradient shapes, 26 key sprites with up and down artwork, a rail over the
// keys and a frame with a hole on top. Prints the median and 90th percentile of the first
// full frame, of the frame after a key goes down or up, and of an unchanged frame; then
// the same for the program's own stage movie, its keys pressed from the keyboard.
//
//   stage_render_bench [ROUNDS]

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "stage/movie/stored_movie.h"
#include "stage/player/player.h"
#include "stage/render/cairo_artist.h"
#include "stage/swf/movie.h"
#include "tests/bench/stage_scene.h"

using namespace velmora;
using namespace velmora::bench;

namespace {

swf::PlaceObject2 Place(uint16_t depth, uint16_t id, swf::Matrix m, std::string name = "") {
  swf::PlaceObject2 p;
  p.depth = depth;
  p.character_id = id;
  p.matrix = m;
  if (!name.empty()) p.name = std::move(name);
  return p;
}

swf::DoAction Stop() { return swf::DoAction{{swf::Action{swf::ActionCode::kStop, {}, 0}}}; }

swf::Movie StageLike() {
  swf::Movie m;
  m.version = 8;
  m.frame_rect = swf::Rect{0, Px(550), 0, Px(400)};
  m.frame_rate = 12 << 8;
  m.frame_count = 1;
  m.tags.push_back(swf::FileAttributes{});
  m.tags.push_back(swf::SetBackgroundColor{swf::Rgba{255, 255, 255, 255}});
  uint16_t id = 1;
  uint16_t depth = 1;
  std::vector<swf::Tag> places;
  for (PlacedBlob& blob : RoomBlobs(id)) {
    places.push_back(Place(depth++, blob.shape.id, blob.at));
    id = static_cast<uint16_t>(blob.shape.id + 1);
    m.tags.push_back(std::move(blob.shape));
  }
  const uint16_t up = id++, down = id++;
  m.tags.push_back(Key(up, false));
  m.tags.push_back(Key(down, true));
  // Each key a sprite: frame 1 up, frame 2 down, stopped.
  swf::DefineSprite key;
  key.id = id++;
  key.frame_count = 2;
  swf::PlaceObject2 to_down;
  to_down.depth = 1, to_down.move = true, to_down.character_id = down;
  key.tags = {Place(1, up, swf::Matrix{}),
              Stop(),
              swf::ShowFrame{},
              to_down,
              swf::ShowFrame{},
              swf::EndTag{}};
  m.tags.push_back(key);
  for (int k = 0; k < 26; ++k) {
    places.push_back(Place(depth++, key.id, At(60 + 17 * k, 250), "k" + std::to_string(k)));
  }
  swf::DefineShape rail = Blob(id, 500, 40, false, 90);
  rail.shape.records.clear();
  AddRect(rail.shape.records, 0, 0, 500, 40, 0, 1, 1);
  m.tags.push_back(rail);
  places.push_back(Place(depth++, id++, At(25, 283)));
  swf::DefineShape frame;
  frame.version = 3;
  frame.id = id;
  frame.bounds = swf::Rect{Px(-300), Px(900), Px(-150), Px(600)};
  frame.shape.styles.fills = {swf::SolidFill{{0, 0, 0, 255}}};
  frame.shape.styles.lines = {swf::LineStyle{20, {0, 0, 0, 255}}};
  AddRect(frame.shape.records, -300, -150, 900, 600, 0, 1, 0);
  AddRect(frame.shape.records, 0, 0, 549, 400.65, 1, 0, 1);
  m.tags.push_back(frame);
  places.push_back(Place(depth++, id++, swf::Matrix{}));
  for (auto& p : places) m.tags.push_back(std::move(p));
  m.tags.push_back(Stop());
  m.tags.push_back(swf::ShowFrame{});
  m.tags.push_back(swf::EndTag{});
  return m;
}

double RenderInto(velmora::player::Player& p, const render::CairoArtist& artist, cairo_t* cr) {
  const auto t0 = std::chrono::steady_clock::now();
  p.Render();
  artist.ShowFrame(cr);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const swf::Movie movie = StageLike();
  render::CairoArtist artist;
  player::PlayerHost host;
  player::Player p(artist, host);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 746, 543);
  cairo_t* cr = cairo_create(surface);
  p.SetViewport(746, 543);
  using Clock = std::chrono::steady_clock;
  auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  auto render = [&] {
    const auto t0 = Clock::now();
    p.Render();
    artist.ShowFrame(cr);
    return ms(Clock::now() - t0);
  };

  std::vector<double> open, full, change, still;
  std::size_t boxes = 0;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = Clock::now();
    if (!p.OpenMovie(movie, 0)) return 1;
    open.push_back(ms(Clock::now() - t0));
    full.push_back(render());
    // Keys down and up one after another, each followed by a frame without changes, as
    // the 12 fps clock gives them.
    for (int i = 0; i < 52; ++i) {
      const std::string key = "k" + std::to_string((i / 2) % 26);
      p.CallMethod(key, "gotoAndStop", {player::Value(i % 2 == 0 ? 2.0 : 1.0)});
      change.push_back(render());
      boxes += artist.last_redrawn_boxes();
      still.push_back(render());
    }
  }
  // The idle frame period as the window's stage view runs it: one frame tick, then the
  // player asked whether its picture changed. Beside it, the same learnt by bringing the
  // kept image up to date (painted into one pixel).
  cairo_surface_t* pixel = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* pixel_cr = cairo_create(pixel);
  std::vector<double> idle, idle_render;
  for (int i = 0; i < 50 * rounds; ++i) {
    auto t0 = Clock::now();
    p.StepFrame();
    if (p.PictureChanged()) return 1;  // a still stage must not ask for a repaint
    idle.push_back(ms(Clock::now() - t0));
    t0 = Clock::now();
    p.StepFrame();
    p.Render();
    artist.ShowFrame(pixel_cr);
    idle_render.push_back(ms(Clock::now() - t0));
  }
  cairo_destroy(pixel_cr);
  cairo_surface_destroy(pixel);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  std::printf("movie: %zu tags (301 gradient shapes, 26 key sprites, rail, frame), 746 x 543\n",
              movie.tags.size());
  std::printf("open (library, characters prepared): median %.3f ms\n", Median(open));
  std::printf("first full frame:  median %.3f ms, p90 %.3f ms\n", Median(full), P90(full));
  std::printf("after key change:  median %.3f ms, p90 %.3f ms (%.1f boxes redrawn each)\n",
              Median(change), P90(change),
              static_cast<double>(boxes) / static_cast<double>(change.size()));
  std::printf("unchanged frame:   median %.3f ms, p90 %.3f ms\n", Median(still), P90(still));
  std::printf(
      "idle frame period (tick + picture check, no repaint): median %.3f ms, "
      "%.2f %% of one core at 12 fps\n",
      Median(idle), Median(idle) * 12 / 10);
  std::printf("  the same learnt through the kept image: median %.3f ms\n", Median(idle_render));

  // The program's stage movie, keys pressed and released one after another with a frame
  // tick after each event, each followed by a render at the window's size: at scale 1, and
  // at scale 2 (a 200 % desktop), where the stage is drawn at twice the size.
  for (const int scale : {1, 2}) {
    const int width = 746 * scale;
    const int height = 543 * scale;
    render::CairoArtist stage_artist;
    player::PlayerHost stage_host;
    player::Player stage(stage_artist, stage_host);
    const auto bytes = movie::StoredStageMovie();
    const auto t0 = Clock::now();
    if (!stage.OpenBytes({bytes.begin(), bytes.end()})) return 1;
    const double stage_open = ms(Clock::now() - t0);
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* image_cr = cairo_create(image);
    stage.SetViewport(width, height);
    stage.SetFocus(true);
    const double stage_full = RenderInto(stage, stage_artist, image_cr);
    const std::size_t full_pixels = stage_artist.last_drawn_pixels();
    for (int i = 0; i < 3; ++i) stage.StepFrame();  // to the keyboard
    RenderInto(stage, stage_artist, image_cr);
    std::vector<double> key_frames, idle_frames;
    std::size_t redrawn = 0;
    for (int r = 0; r < rounds; ++r) {
      for (int k = 0; k < 26; ++k) {
        for (const bool down : {true, false}) {
          if (down) stage.KeyDown(65 + k);
          else stage.KeyUp(65 + k);
          stage.StepFrame();
          key_frames.push_back(RenderInto(stage, stage_artist, image_cr));
          redrawn += stage_artist.last_redrawn_boxes();
          stage.StepFrame();
          idle_frames.push_back(RenderInto(stage, stage_artist, image_cr));
        }
      }
    }
    cairo_destroy(image_cr);
    cairo_surface_destroy(image);
    std::printf("\nstage movie: %zu bytes, at scale %d (%d x %d)\n", bytes.size(), scale, width,
                height);
    std::printf("open (read, inflate, parse, prepare, frame 1): %.3f ms\n", stage_open);
    std::printf("first full frame: %.3f ms\n", stage_full);
    std::printf("after key change: median %.3f ms, p90 %.3f ms (%.1f boxes redrawn each)\n",
                Median(key_frames), P90(key_frames),
                static_cast<double>(redrawn) / static_cast<double>(key_frames.size()));
    std::printf("frame after that: median %.3f ms, p90 %.3f ms\n", Median(idle_frames),
                P90(idle_frames));
    // What the movie uses of the budgets that hold any movie (DrawBudget, ScriptLimits).
    const render::DrawBudget draw_budget;
    const player::ScriptLimits limits;
    const player::Interpreter* vm = stage.interpreter();
    std::printf(
        "drawing budget: the first full frame covers %zu pixels of %zu (%.1f%%)\n", full_pixels,
        draw_budget.max_pixels,
        100.0 * static_cast<double>(full_pixels) / static_cast<double>(draw_budget.max_pixels));
    std::printf(
        "script memory: at most %zu bytes held of %zu (%.2f%%), longest string made %zu "
        "bytes of %zu\n",
        vm->peak_held_bytes(), limits.max_heap_bytes,
        100.0 * static_cast<double>(vm->peak_held_bytes()) /
            static_cast<double>(limits.max_heap_bytes),
        vm->longest_string(), limits.max_string_bytes);
  }
  return 0;
}
