#pragma once
// Drawing whole frames into a kept image, redrawing only what changed since the last one.
//
// Each frame the engine describes what it shows as a flat draw list (its display list
// walked by depth, sprites flattened, masks as bracket items). The renderer compares it
// with the previous list, clears and redraws only the boxes of items that differ, and
// leaves every other pixel as it was: an unchanged room costs nothing, a pressed key
// costs the objects that overlap the key.

#include <cairo.h>

#include <memory>
#include <vector>

#include "stage/player/render/character.h"
#include "stage/player/render/path.h"
#include "stage/player/render/stage_view.h"
#include "stage/swf/geometry.h"

namespace velmora::player {

struct DrawItem {
  enum class Op : uint8_t {
    Draw,         // draws `character`
    PushMask,     // the Draw items up to BeginMasked form a mask...
    BeginMasked,  // ...for the Draw items up to the matching PopMask
    PopMask,
  };
  Op op = Op::Draw;
  const PreparedCharacter* character = nullptr;
  swf::Matrix matrix;         // character twips to stage twips, parents included
  swf::ColorTransform color;  // parents included
  Look look;
  bool operator==(const DrawItem&) const = default;

  static DrawItem draw(const PreparedCharacter& c, const swf::Matrix& m,
                       const swf::ColorTransform& color = {}, Look look = {}) {
    return {Op::Draw, &c, m, color, std::move(look)};
  }
  static DrawItem marker(Op op) { return {op, nullptr, {}, {}, {}}; }
};
using DrawList = std::vector<DrawItem>;

// Draws a whole list into cr (user space: stage twips) through a Canvas.
void DrawAll(cairo_t* cr, const DrawList& list);

class FrameRenderer {
 public:
  // A width x height device image showing `frame` (the movie's frame rectangle) fitted.
  FrameRenderer(const swf::Rect& frame, int width, int height);
  ~FrameRenderer();
  FrameRenderer(const FrameRenderer&) = delete;
  FrameRenderer& operator=(const FrameRenderer&) = delete;

  // Brings the image up to date with `list` on `background`. Returns the number of
  // device boxes redrawn (0: nothing changed; the first frame redraws everything).
  std::size_t render(const DrawList& list, const swf::Rgba& background);
  // The next render() redraws everything (after a resize or anything drawn over the image).
  void invalidate();
  void resize(int width, int height);

  cairo_surface_t* surface() const { return surface_; }
  const StageView& view() const { return view_; }

 private:
  struct Box {
    int x0, y0, x1, y1;
  };
  void add_dirty(const DrawItem& item, std::vector<Box>& boxes) const;
  void redraw(const std::vector<Box>& boxes, const DrawList& list);

  swf::Rect frame_;
  int width_ = 0;
  int height_ = 0;
  StageView view_;
  cairo_surface_t* surface_ = nullptr;
  DrawList last_;
  swf::Rgba background_;
  bool valid_ = false;
};

}  // namespace velmora::player
