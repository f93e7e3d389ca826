// The stage movie as our player shows it, beside the independent player's screenshots.
//
//   stage_pictures render FOLDER    writes vlmr.swf, ours.png (frame 4) and ours_s.png
//                                   (S held), and credit.swf (the loading screen's credit
//                                   group and signature alone, as they lie beneath its
//                                   overlay) with ours_credit.png, all at 550 x 400
//   stage_pictures compare FOLDER   compares them with ruffle.png, ruffle_s.png and
//                                   ruffle_credit.png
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
#include <utility>
#include <vector>

#include "stage/movie/stored_movie.h"
#include "stage/player/player.h"
#include "stage/render/cairo_artist.h"
#include "stage/swf/movie.h"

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
// The credit caption, a DefineText with embedded glyphs, and its logo above.
constexpr Box kCaption{166, 108, 261, 133};
constexpr Box kLogo{180, 55, 380, 100};

bool WritePicture(velmora::player::Player& player, const velmora::render::CairoArtist& artist,
                  const std::string& path) {
  player.Render();
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* cr = cairo_create(surface);
  artist.ShowFrame(cr);
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return bool(out);
}

// A one-frame movie of the stage's credit sprite (5) and foot artwork (8) at their depths,
// with every definition they use taken from the stage movie as it is.
swf::Result<std::vector<uint8_t>> CreditMovie(const swf::Movie& stage) {
  swf::Movie credit;
  credit.version = stage.version;
  credit.frame_rect = stage.frame_rect;
  credit.frame_rate = stage.frame_rate;
  credit.frame_count = 1;
  credit.tags = {swf::FileAttributes{}, swf::SetBackgroundColor{{255, 255, 255, 255}}};
  const auto wanted = [](uint16_t id) { return (id >= 1 && id <= 5) || id == 8; };
  for (const auto& tag : stage.tags) {
    const auto* shape = tag.Get<swf::DefineShape>();
    const auto* font = tag.Get<swf::DefineFont2>();
    const auto* text = tag.Get<swf::DefineText>();
    const auto* settings = tag.Get<swf::CsmTextSettings>();
    const auto* sprite = tag.Get<swf::DefineSprite>();
    if ((shape && wanted(shape->id)) || (font && wanted(font->id)) || (text && wanted(text->id)) ||
        (settings && wanted(settings->text_id)) || (sprite && wanted(sprite->id))) {
      credit.tags.push_back(tag);
    }
  }
  for (auto [depth, id] : {std::pair<uint16_t, uint16_t>{1, 5}, {8, 8}}) {
    swf::PlaceObject2 place;
    place.depth = depth;
    place.character_id = id;
    place.matrix = swf::Matrix{};
    credit.tags.push_back(place);
  }
  credit.tags.insert(credit.tags.end(), {swf::ShowFrame{}, swf::EndTag{}});
  return swf::WriteMovie(credit);
}

int Render(const std::string& folder) {
  const auto stored = movie::StoredStageMovie();
  const std::vector<uint8_t> bytes(stored.begin(), stored.end());
  const auto stage = swf::ReadMovie(bytes);
  if (!stage.ok()) return 1;
  const auto credit = CreditMovie(*stage);
  if (!credit.ok() || !WriteFile(folder + "/vlmr.swf", bytes) ||
      !WriteFile(folder + "/credit.swf", *credit)) {
    return 1;
  }
  render::CairoArtist artist;
  player::PlayerHost host;
  host.log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  player::Player player(artist, host);
  if (!player.OpenBytes(bytes)) return 1;
  player.SetViewport(kWidth, kHeight);
  player.SetFocus(true);
  player.StepFrame();
  player.StepFrame();
  if (!WritePicture(player, artist, folder + "/ours.png")) return 1;
  player.KeyDown('S');
  if (!WritePicture(player, artist, folder + "/ours_s.png")) return 1;
  render::CairoArtist credit_artist;
  player::Player credit_player(credit_artist, host);
  if (!credit_player.OpenBytes(*credit)) return 1;
  credit_player.SetViewport(kWidth, kHeight);
  return WritePicture(credit_player, credit_artist, folder + "/ours_credit.png") ? 0 : 1;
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
  cairo_surface_t* strip =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4 * kW * kZoom, kH * kZoom);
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
  Pixels ours, ours_s, ruffle, ruffle_s, ours_credit, ruffle_credit;
  if (!Load(folder + "/ours.png", ours) || !Load(folder + "/ours_s.png", ours_s) ||
      !Load(folder + "/ruffle.png", ruffle) || !Load(folder + "/ruffle_s.png", ruffle_s) ||
      !Load(folder + "/ours_credit.png", ours_credit) ||
      !Load(folder + "/ruffle_credit.png", ruffle_credit)) {
    return 1;
  }
  for (const Pixels* p : {&ruffle, &ruffle_s, &ruffle_credit}) {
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
  // The credit group: as a whole, and its caption (glyphs of an embedded font) and logo,
  // each of which must show ink at all.
  const double credit = DifferingShare(ours_credit, ruffle_credit, whole);
  report("credit group, whole stage", credit, credit <= kMostDifferingShare);
  for (auto [what, box] :
       {std::pair{"credit caption", kCaption}, std::pair{"credit logo", kLogo}}) {
    const double share = DifferingShare(ours_credit, ruffle_credit, box);
    report(what, share, share <= 0.1);
    int ours_ink = 0, ruffle_ink = 0;
    for (int y = box.y0; y < box.y1; ++y) {
      for (int x = box.x0; x < box.x1; ++x) {
        ours_ink += Differs(ours_credit.at(x, y), 0xFFFFFF) ? 1 : 0;
        ruffle_ink += Differs(ruffle_credit.at(x, y), 0xFFFFFF) ? 1 : 0;
      }
    }
    std::printf("%s: %s, ink pixels ours %d, independent %d\n",
                ours_ink > 50 && ruffle_ink > 50 ? "same" : "DIFFERENT", what, ours_ink,
                ruffle_ink);
    same = same && ours_ink > 50 && ruffle_ink > 50;
  }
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
