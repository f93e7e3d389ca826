// Fuzz target: draw a movie. Opens the bytes as a movie file and draws a few of its frames
// into a small picture, so that shapes, gradients, bitmaps, morphs, text and masks from
// hostile files reach the renderer; scripts run with small budgets (the script target
// covers them).
//
// Input: one byte of settings (low nibble: frames to advance before each drawing, bit 4:
// also draw with the pointer over the stage's middle), then the movie file.

#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "stage/player/player.h"
#include "stage/render/cairo_artist.h"

namespace {

// Small enough that a drawing costs little, large enough that shapes cover several pixels.
constexpr int kWidth = 110;
constexpr int kHeight = 80;
constexpr int kDrawings = 3;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const uint8_t settings = data[0];
  velmora::render::CairoArtist artist;
  velmora::player::PlayerHost host;
  host.limits.instruction_budget = 1000;
  host.limits.event_budget = 4000;
  velmora::player::Player p(artist, host);
  if (!p.OpenBytes(std::vector<uint8_t>(data + 1, data + size))) return 0;
  p.SetViewport(kWidth, kHeight);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  for (int drawing = 0; drawing < kDrawings; ++drawing) {
    for (int i = 0; i < (settings & 0x0F); ++i) p.StepFrame();
    if (settings & 0x10) p.MouseMove(kWidth / 2.0, kHeight / 2.0);
    p.Render();
    artist.ShowFrame(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return 0;
}
