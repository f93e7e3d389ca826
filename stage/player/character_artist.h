#pragma once
// The engine's drawing interface: what it asks of whichever renderer draws for it. Paint
// one leaf of the display list, and say whether a leaf's artwork covers a point. The
// engine walks the list (depth order, masks, the fit to the viewport); the artist knows
// how characters look.

#include <cairo.h>

#include <vector>

#include "stage/player/display.h"
#include "stage/player/library.h"
#include "stage/swf/geometry.h"
#include "stage/swf/stage_fit.h"

namespace velmora::player {

struct ArtContext {
  const Library& library;     // bitmaps and fonts the character refers to
  Affine world;               // the object's own twips -> stage twips
  swf::ColorTransform color;  // accumulated down from the root
};

class CharacterArtist {
 public:
  virtual ~CharacterArtist();
  CharacterArtist() = default;
  CharacterArtist(const CharacterArtist&) = delete;
  CharacterArtist& operator=(const CharacterArtist&) = delete;

  // A movie has been opened: what was prepared for the last one is no longer used.
  virtual void MovieOpened(const swf::Movie& /*movie*/) {}

  // Whole frames. An artist that keeps its own frame image (to redraw only what changed)
  // returns true from BeginFrame: the walk's Draw and mask calls that follow describe the
  // frame (their cairo context is the one given here, not to be drawn into) and EndFrame
  // paints the image into cr at its device origin. The image is width x height device
  // pixels and shows the stage as `fit` places it.
  virtual bool BeginFrame(cairo_t* /*cr*/, const swf::StageFit& /*fit*/, int /*width*/,
                          int /*height*/, const swf::Rgba& /*background*/) {
    return false;
  }
  virtual void EndFrame(cairo_t* /*cr*/) {}

  // Paints a shape, a morph shape (at object.ratio), a static text or an edit text
  // (showing object.text). The cairo user space is stage twips.
  virtual void Draw(cairo_t* cr, const DisplayObject& object, const ArtContext& context) = 0;
  // Whether the filled geometry, strokes included, contains the stage point (twips).
  virtual bool HitTest(const DisplayObject& object, const ArtContext& context, double x,
                       double y) = 0;

  // Clip-depth masks: PushMask, the mask's Draw calls, BeginMasked, the masked objects'
  // Draw calls, PopMask. Masks nest. By default the mask is what its drawing covers,
  // through cairo groups.
  virtual void PushMask(cairo_t* cr);
  virtual void BeginMasked(cairo_t* cr);
  virtual void PopMask(cairo_t* cr);

 private:
  std::vector<cairo_pattern_t*> masks_;
};

// Paints nothing and hits the character's bounding box: for headless use until (or
// instead of) the real renderer.
class BoundsArtist : public CharacterArtist {
 public:
  void Draw(cairo_t*, const DisplayObject&, const ArtContext&) override {}
  bool HitTest(const DisplayObject& object, const ArtContext& context, double x, double y) override;
};

}  // namespace velmora::player
