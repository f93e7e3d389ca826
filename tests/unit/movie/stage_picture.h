#pragma once
// Pictures of the stage as the player holds it: the engine's picture of its display list,
// painted by the cairo artist.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "stage/player/player.h"
#include "stage/render/cairo_artist.h"
#include "stage/swf/stage_fit.h"

namespace velmora::movie::testing {

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
  bool near(const Rgb& o, int tolerance) const {
    return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance &&
           std::abs(b - o.b) <= tolerance;
  }
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  // Eight bytes hold '#', six hex digits and the terminating zero, which is exact for channels
  // from 0 to 255.
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", c.r, c.g, c.b);
  return out << text;
}

// An opaque picture, owned.
class Picture {
 public:
  // Takes over the caller's reference to the surface. The flush brings pending drawing into the
  // image memory that at() reads directly.
  explicit Picture(cairo_surface_t* surface) : surface_(surface) { cairo_surface_flush(surface_); }
  ~Picture() { cairo_surface_destroy(surface_); }
  // A copy would make two owners of one surface and destroy it twice.
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;

  int width() const { return cairo_image_surface_get_width(surface_); }
  int height() const { return cairo_image_surface_get_height(surface_); }
  Rgb at(int x, int y) const {
    const unsigned char* row =
        cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    uint32_t p;
    std::memcpy(&p, row + 4 * x, 4);
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
            static_cast<int>(p & 0xFF)};
  }
  bool Save(const std::string& path) const {
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
  }
  // Null when the file does not load.
  static std::unique_ptr<Picture> Load(const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(s);
      return nullptr;
    }
    return std::make_unique<Picture>(s);
  }

 private:
  cairo_surface_t* surface_;
};

// Paints the player's own picture of the stage with an artist of its own, so that the
// background and what is left out can be chosen without touching the player's frame.
class StagePainter {
 public:
  explicit StagePainter(const swf::Movie& movie) : frame_(movie.frame_rect) {
    artist_.MovieOpened(movie);
  }

  // The stage now, fitted into width x height on `background` (the movie's own white
  // unless a probe colour is asked for), leaving out the object at `without_depth` of the
  // main timeline if one is given.
  std::unique_ptr<Picture> Paint(player::Player& player, int width, int height,
                                 std::optional<swf::Rgba> background = std::nullopt,
                                 std::optional<int> without_depth = std::nullopt) {
    player::Picture picture = Without(player, without_depth);
    picture.background = background.value_or(swf::Rgba{255, 255, 255, 255});
    artist_.Paint(picture, player::Compare(last_ ? &*last_ : nullptr, picture),
                  swf::StageFit::Fit(frame_, width, height), width, height);
    last_ = std::move(picture);
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(copy);
    artist_.ShowFrame(cr);
    cairo_destroy(cr);
    return std::make_unique<Picture>(copy);
  }

 private:
  // The player's picture with the object at `depth` hidden while it is walked. The object
  // is found through root() each time, which the player takes as a change by hand: its
  // next picture is walked anew.
  static player::Picture Without(player::Player& player, std::optional<int> depth) {
    if (player.root() == nullptr || !depth || player.root()->ChildAt(*depth) == nullptr) {
      return player.CurrentPicture();
    }
    const bool visible = player.root()->ChildAt(*depth)->visible;
    player.root()->ChildAt(*depth)->visible = false;
    player::Picture picture = player.CurrentPicture();
    player.root()->ChildAt(*depth)->visible = visible;
    return picture;
  }

  swf::Rect frame_;
  render::CairoArtist artist_;
  std::optional<player::Picture> last_;  // what artist_ painted last
};

}  // namespace velmora::movie::testing
