#pragma once
// What the engine asks of the renderer: paint one leaf of the display list, and say
// whether a leaf's artwork covers a point. The engine walks the list (depth order,
// masks, the fit to the viewport); the artist knows how characters look.

#include <cairo.h>

#include "stage/player/display.h"
#include "stage/player/library.h"
#include "stage/swf/geometry.h"

namespace velmora::player {

struct ArtContext {
  const Library& library;         // bitmaps and fonts the character refers to
  Affine world;                   // the object's own twips -> stage twips
  swf::ColorTransform color;      // accumulated down from the root
};

class CharacterArtist {
 public:
  virtual ~CharacterArtist() = default;
  // Paints a shape, a morph shape (at object.ratio), a static text or an edit text
  // (showing object.text). The cairo user space is stage twips.
  virtual void Draw(cairo_t* cr, const DisplayObject& object, const ArtContext& context) = 0;
  // Whether the filled geometry, strokes included, contains the stage point (twips).
  virtual bool HitTest(const DisplayObject& object, const ArtContext& context, double x,
                       double y) = 0;
};

// Paints nothing and hits the character's bounding box: for headless use until (or
// instead of) the real renderer.
class BoundsArtist : public CharacterArtist {
 public:
  void Draw(cairo_t*, const DisplayObject&, const ArtContext&) override {}
  bool HitTest(const DisplayObject& object, const ArtContext& context, double x,
               double y) override;
};

}  // namespace velmora::player
