// The stage movie as our player shows it, beside the independent player's screenshots.
//
//   stage_pictures render FOLDER    writes vlmr.swf, ours.png (frame 4) and ours_s.png
//                                   (S held), all at 550 x 400
//   stage_pictures compare FOLDER   compares them with ruffle.png and ruffle_s.png
//
// Compare prints the figures and exits 1 when the pictures are not the same within a
// tolerance for anti-aliasing: a pixel differs when a channel is more than 40 levels off.

#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "stage/movie/stored_movie.h"
#include "stage/player/player.h"

namespace {

using namespace velmora;

constexpr int kWidth = 550;
constexpr int kHeight = 400;
constexpr int kLevels = 40;
constexpr double kMostDifferingShare = 0.02;

// Key S's front face, up and pressed (6.85 px lower), in stage pixels.
struct Box {
  int x0, y0, x1, y1;
};
constexpr Box kKeySFace{367, 267, 386, 293};

bool WritePicture(velmora::player::Player& player, const std::string& path) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  player.Render(cr);
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

int Render(const std::string& folder) {
  const auto stored = movie::StoredStageMovie();
  const std::vector<uint8_t> bytes(stored.begin(), stored.end());
  std::ofstream(folder + "/vlmr.swf", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  player::PlayerHost host;
  host.log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  player::Player player(host);
  if (!player.OpenBytes(bytes)) return 1;
  player.SetViewport(kWidth, kHeight);
  player.SetFocus(true);
  player.StepFrame();
  player.StepFrame();
  if (!WritePicture(player, folder + "/ours.png")) return 1;
  player.KeyDown('S');
  return WritePicture(player, folder + "/ours_s.png") ? 0 : 1;
}

struct Pixels {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;
  uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y * width + x)]; }
};

bool Load(const std::string& path, Pixels& out) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "cannot read %s\n", path.c_str());
    cairo_surface_destroy(s);
    return false;
  }
  out.width = cairo_image_surface_get_width(s);
  out.height = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  out.rgb.resize(static_cast<std::size_t>(out.width * out.height));
  for (int y = 0; y < out.height; ++y) {
    std::memcpy(&out.rgb[static_cast<std::size_t>(y * out.width)], data + y * stride,
                static_cast<std::size_t>(out.width) * 4);
  }
  cairo_surface_destroy(s);
  return true;
}

bool Differs(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16}) {
    const int ca = static_cast<int>((a >> shift) & 0xFF);
    const int cb = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > kLevels) return true;
  }
  return false;
}

// The share of pixels of `box` that differ between the two pictures.
double DifferingShare(const Pixels& a, const Pixels& b, Box box) {
  int differing = 0;
  for (int y = box.y0; y < box.y1; ++y) {
    for (int x = box.x0; x < box.x1; ++x) differing += Differs(a.at(x, y), b.at(x, y)) ? 1 : 0;
  }
  return static_cast<double>(differing) / ((box.x1 - box.x0) * (box.y1 - box.y0));
}

// Key S and its neighbours from the four pictures side by side, eight times enlarged, for
// a person to look at: ours up, ours held, independent up, independent held.
void WriteCloseUp(const std::string& folder) {
  constexpr int kX = 346, kY = 256, kW = 60, kH = 44, kZoom = 8;
  cairo_surface_t* strip = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4 * kW * kZoom, kH * kZoom);
  cairo_t* cr = cairo_create(strip);
  int slot = 0;
  for (const char* name : {"ours.png", "ours_s.png", "ruffle.png", "ruffle_s.png"}) {
    cairo_surface_t* s = cairo_image_surface_create_from_png((folder + "/" + name).c_str());
    cairo_save(cr);
    cairo_translate(cr, slot++ * kW * kZoom, 0);
    cairo_scale(cr, kZoom, kZoom);
    cairo_set_source_surface(cr, s, -kX, -kY);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, 0, 0, kW, kH);
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(s);
  }
  cairo_destroy(cr);
  cairo_surface_write_to_png(strip, (folder + "/key_s_close_up.png").c_str());
  cairo_surface_destroy(strip);
}

int Compare(const std::string& folder) {
  Pixels ours, ours_s, ruffle, ruffle_s;
  if (!Load(folder + "/ours.png", ours) || !Load(folder + "/ours_s.png", ours_s) ||
      !Load(folder + "/ruffle.png", ruffle) || !Load(folder + "/ruffle_s.png", ruffle_s)) {
    return 1;
  }
  for (const Pixels* p : {&ruffle, &ruffle_s}) {
    if (p->width != kWidth || p->height != kHeight) {
      std::printf("DIFFERENT: a screenshot is %d x %d, not %d x %d\n", p->width, p->height, kWidth,
                  kHeight);
      return 1;
    }
  }
  WriteCloseUp(folder);
  bool same = true;
  auto report = [&](const char* what, double share, bool ok) {
    std::printf("%s: %s, %.3f %% of pixels more than %d levels off\n", ok ? "same" : "DIFFERENT",
                what, 100.0 * share, kLevels);
    same = same && ok;
  };
  const Box whole{0, 0, kWidth, kHeight};
  const double frame4 = DifferingShare(ours, ruffle, whole);
  report("frame 4, whole stage", frame4, frame4 <= kMostDifferingShare);
  const double held = DifferingShare(ours_s, ruffle_s, whole);
  report("S held, whole stage", held, held <= kMostDifferingShare);
  // Key S itself: its face moved in both players, and lands in the same place.
  const double moved_ours = DifferingShare(ours, ours_s, kKeySFace);
  const double moved_ruffle = DifferingShare(ruffle, ruffle_s, kKeySFace);
  report("key S face, ours up vs down (must differ)", moved_ours, moved_ours >= 0.05);
  report("key S face, independent up vs down (must differ)", moved_ruffle, moved_ruffle >= 0.05);
  const double face = DifferingShare(ours_s, ruffle_s, kKeySFace);
  report("key S face held, ours vs independent", face, face <= 0.1);
  return same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: stage_pictures render|compare FOLDER\n");
    return 2;
  }
  const std::string mode = argv[1];
  if (mode == "render") return Render(argv[2]);
  if (mode == "compare") return Compare(argv[2]);
  return 2;
}
