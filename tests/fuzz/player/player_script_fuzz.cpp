// Fuzz target: open a movie, run its scripts and feed it random input for a couple of
// seconds of movie time, without drawing (the render target draws), so that thousands of
// inputs a second reach the parser, the timeline and the interpreter.
//
// Input: one mode byte, a 24-bit length L (low byte first), L bytes of payload, then events
// (two bytes each). Mode 0 plays the payload as a movie file; mode 1 reads it as action byte
// code and plays it as the frame script and a button action of a small fixed movie, so the
// interpreter gets fuzzed even where a random file would not parse.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "stage/player/player.h"
#include "stage/render/cairo_artist.h"
#include "stage/swf/actions.h"
#include "stage/swf/movie.h"

namespace {

using namespace velmora;

// A second of movie at 12 frames a second: enough for the stage to get past its loading
// screen and take input, short enough that a looping script cannot slow the run.
constexpr int kMaxFrames = 12;
// Each event can run scripts up to the event budget, so their count is bounded too.
constexpr std::size_t kMaxEvents = 24;

swf::Tag Box(uint16_t id) {
  swf::DefineShape shape;
  shape.id = id;
  shape.bounds = swf::Rect{0, 2000, 0, 2000};
  shape.shape.styles.fills.push_back(swf::SolidFill{});
  swf::StyleChange start;
  start.move_to = swf::Point{0, 0};
  start.fill_style1 = 1;
  shape.shape.records = {start, swf::StraightEdge{2000, 0}, swf::StraightEdge{0, 2000},
                         swf::StraightEdge{-2000, 0}, swf::StraightEdge{0, -2000}};
  return shape;
}

swf::Movie ScriptMovie(std::vector<swf::Action> actions) {
  swf::Movie m;
  m.frame_rect = swf::Rect{0, 11000, 0, 8000};
  m.frame_count = 2;
  swf::DefineSprite sprite;
  sprite.id = 2;
  sprite.frame_count = 2;
  swf::PlaceObject2 inner;
  inner.depth = 1;
  inner.character_id = 1;
  sprite.tags = {inner, swf::DoAction{actions}, swf::ShowFrame{}, swf::ShowFrame{}, swf::EndTag{}};
  swf::DefineButton2 button;
  button.id = 3;
  swf::ButtonRecord hit;
  hit.state_hit_test = hit.state_up = true;
  hit.character_id = 1;
  hit.depth = 1;
  button.records.push_back(hit);
  button.actions.push_back(swf::ButtonCondAction{0xFFFF, actions});
  swf::PlaceObject2 a;
  a.depth = 1, a.character_id = 2, a.name = "a";
  swf::PlaceObject2 b;
  b.depth = 2, b.character_id = 3;
  swf::PlaceObject2 moved;
  moved.depth = 1, moved.move = true, moved.matrix = swf::Matrix{.translate_x = 400};
  m.tags = {Box(1),
            sprite,
            button,
            a,
            b,
            swf::DoAction{actions},
            swf::ShowFrame{},
            moved,
            swf::RemoveObject2{2},
            swf::ShowFrame{},
            swf::EndTag{}};
  return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  constexpr std::size_t kHeader = 4;
  if (size < kHeader) return 0;
  const uint8_t mode = data[0];
  const std::size_t length = std::min<std::size_t>(
      size - kHeader, static_cast<std::size_t>(data[1]) | (static_cast<std::size_t>(data[2]) << 8) |
                          (static_cast<std::size_t>(data[3]) << 16));
  const std::span<const uint8_t> payload(data + kHeader, length);
  const std::span<const uint8_t> events(data + kHeader + length, size - kHeader - length);

  render::CairoArtist artist;
  player::PlayerHost host;
  // Small budgets, each still above what the stage's own scripts need: a runaway script is
  // cut off after a fraction of a millisecond, which is all the interpreter's limits need
  // to show.
  host.limits.instruction_budget = 1500;
  host.limits.event_budget = 1500;
  // The stage holds about 200 KB and makes no string longer than a few bytes; runaway
  // growth (a string doubled in a loop) meets these long before the fuzzer's memory limit.
  host.limits.max_string_bytes = 64u << 10;
  host.limits.max_heap_bytes = 4u << 20;
  player::Player p(artist, host);
  if (mode % 2 == 0) {
    p.OpenBytes(std::vector<uint8_t>(payload.begin(), payload.end()));
  } else {
    auto actions = swf::ReadActions(payload, true);
    if (!actions) return 0;
    p.OpenMovie(ScriptMovie(std::move(actions).value()), payload.size());
  }
  p.SetViewport(746, 543);
  int frames = 0;
  for (std::size_t i = 0; i + 1 < events.size() && i < 2 * kMaxEvents && frames < kMaxFrames;
       i += 2) {
    const uint8_t arg = events[i + 1];
    switch (events[i] % 7) {
      case 0: p.StepFrame(), ++frames; break;
      case 1: p.KeyDown(arg, (events[i] & 0x80) != 0); break;
      case 2: p.KeyUp(arg); break;
      case 3: p.MouseMove(arg * 3.0, arg * 2.1); break;
      case 4: p.MouseDown(arg * 3.0, arg * 2.1, (events[i] & 0x80) == 0); break;
      case 5: p.MouseUp(arg * 3.0, arg * 2.1); break;
      default: p.Tick(arg / 100.0); break;
    }
    (void)p.cursor();
  }
  for (; frames < kMaxFrames; ++frames) p.StepFrame();
  return 0;
}
