/*
 * Turns the player's display tree into a flat draw list, renders it and hands back pixels that a
 * test can read, save or compare. The painter loads its character library once from the movie's
 * tags and keeps a reference to that movie, so the movie must outlive it. Each paint walks the
 * tree from the root again, then copies the rendered surface into a picture that owns its memory
 * and can outlive the renderer.
 */
#pragma once
// Pictures of the stage as the player holds it: its display list walked by depth (sprites
// and buttons flattened, masks as brackets) and drawn by the renderer.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "stage/player/display.h"
#include "stage/player/player.h"
#include "stage/render/character.h"
#include "stage/render/frame_renderer.h"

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
  // The caller keeps x and y inside the picture, as nothing here checks them.
  Rgb at(int x, int y) const {
    const unsigned char* row =
        cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    // Cairo stores such a pixel as one native-endian 32-bit word with red in bits 16 to 23, so
    // reading a whole word and shifting works on either byte order.
    uint32_t p;
    std::memcpy(&p, row + 4 * x, 4);
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
            static_cast<int>(p & 0xFF)};
  }
  bool save(const std::string& path) const {
    return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
  }
  // Null when the file does not load.
  static std::unique_ptr<Picture> load(const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
      // Cairo reports failure through an error surface, not a null pointer, and it is released
      // like a good one.
      cairo_surface_destroy(s);
      return nullptr;
    }
    return std::make_unique<Picture>(s);
  }

 private:
  cairo_surface_t* surface_;
};

class StagePainter {
 public:
  explicit StagePainter(const swf::Movie& movie) : movie_(movie) {
    for (const auto& tag : movie.tags) library_.define(tag);
  }

  // The stage now, fitted into width x height on `background` (the movie's own white
  // unless a probe colour is asked for), leaving out the object at `without_depth` of the
  // main timeline if one is given.
  std::unique_ptr<Picture> paint(player::Player& player, int width, int height,
                                 std::optional<swf::Rgba> background = std::nullopt,
                                 std::optional<int> without_depth = std::nullopt) {
    render::DrawList list;
    // Set anew on each call, so an object left out of one picture is back in the next.
    without_ = without_depth ? player.root()->ChildAt(*without_depth) : nullptr;
    if (player.root() != nullptr) Walk(*player.root(), list);
    render::FrameRenderer renderer(movie_.frame_rect, width, height);
    renderer.render(list, background.value_or(swf::Rgba{255, 255, 255, 255}));
    // RGB24 carries no alpha, which is what makes the picture opaque.
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, renderer.surface(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    return std::make_unique<Picture>(copy);
  }

 private:
  void Walk(const player::DisplayObject& parent, render::DrawList& list) {
    const auto& children = parent.children();
    for (auto it = children.begin(); it != children.end(); ++it) {
      const player::DisplayObject& child = *it->second;
      if (!child.clip_depth) {
        Add(child, list);
        continue;
      }
      list.push_back(render::DrawItem::marker(render::DrawItem::Op::kPushMask));
      Add(child, list);
      list.push_back(render::DrawItem::marker(render::DrawItem::Op::kBeginMasked));
      // The clip depth itself is still masked. With a mask at depth 2 clipping to 5 and children
      // at 2, 3, 5 and 7, the bound is 7, so 3 and 5 fall inside the brackets.
      const auto end = children.upper_bound(*child.clip_depth);
      // The outer iterator moves along and stops on the last masked child, so the outer loop goes
      // on after it and draws none of them twice.
      for (auto next = std::next(it); next != end; ++next, ++it) Add(*next->second, list);
      list.push_back(render::DrawItem::marker(render::DrawItem::Op::kPopMask));
    }
  }

  void Add(const player::DisplayObject& object, render::DrawList& list) {
    // Returning before the walk below drops a hidden or left-out sprite together with its
    // children.
    if (!object.visible || object.removed() || &object == without_) return;
    if (object.kind() == swf::CharacterKind::kSprite ||
        object.kind() == swf::CharacterKind::kButton) {
      Walk(object, list);
      return;
    }
    const render::PreparedCharacter* art = library_.find(object.character_id());
    if (art == nullptr) return;
    render::Look look;
    look.ratio = object.ratio;
    if (object.kind() == swf::CharacterKind::kEditText) look.text = object.text;
    // The list has no nesting, so each leaf must carry its full transform instead of one relative
    // to its parent.
    const player::Affine m = object.WorldMatrix();
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, m.a, m.b, m.c, m.d, m.tx, m.ty);
    list.push_back(render::DrawItem::draw(*art, matrix, object.WorldColorTransform(), look));
  }

  const swf::Movie& movie_;
  render::CharacterLibrary library_;
  const player::DisplayObject* without_ = nullptr;
};

}  // namespace velmora::movie::testing
