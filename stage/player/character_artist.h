#pragma once
// The engine's drawing interface: what it asks of whichever renderer draws for it. Prepare
// a movie's characters, say whether a leaf's artwork covers a point, and paint a frame's
// picture. The engine walks the display list into the picture (draw_walk.h) and places the
// stage in its area; the artist knows how characters look.

#include "stage/player/display.h"
#include "stage/player/draw_walk.h"
#include "stage/player/library.h"
#include "stage/swf/geometry.h"
#include "stage/swf/movie.h"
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

  // Whether the filled geometry, strokes included, of a shape, a morph shape (at
  // object.ratio), a static text or an edit text contains the stage point (twips).
  virtual bool HitTest(const DisplayObject& object, const ArtContext& context, double x,
                       double y) = 0;

  // Paints `picture` into the artist's own frame image, width x height device pixels (at
  // least one each) showing the stage as `fit` places it. `changes` tell what differs from
  // the picture it was given last (whole when it was none, or another movie's). Whoever
  // shows the stage takes the image from the artist.
  virtual void Paint(const Picture& picture, const PictureDiff& changes, const swf::StageFit& fit,
                     int width, int height) = 0;
};

// Paints nothing and hits the character's bounding box: for headless use until (or
// instead of) the real renderer.
class BoundsArtist : public CharacterArtist {
 public:
  bool HitTest(const DisplayObject& object, const ArtContext& context, double x, double y) override;
  void Paint(const Picture&, const PictureDiff&, const swf::StageFit&, int, int) override {}
};

}  // namespace velmora::player
