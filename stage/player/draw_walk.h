#pragma once
// The draw walk: the display list visited in depth order, masks bracketed, each visible
// leaf handed to an artist; and the picture a walk shows, kept as data, so the player can
// tell whether a frame changed what is seen without drawing it.

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "stage/player/character_artist.h"
#include "stage/player/display.h"
#include "stage/player/library.h"

namespace velmora::player {

// Hands every visible leaf under `root` to `artist` (user space: stage twips). Sprites and
// buttons are walked into; a mask and the depths it covers come as PushMask, the mask's
// Draw, BeginMasked, the covered Draws, PopMask.
void DrawWalk(cairo_t* cr, CharacterArtist& artist, const Library& library,
              const DisplayObject& root);

// One step of a walk as an artist sees it: what it is given to draw, or a mask bracket.
struct PictureStep {
  enum class Op : uint8_t { kDraw, kPushMask, kBeginMasked, kPopMask };
  Op op = Op::kDraw;
  uint16_t character_id = 0;
  uint16_t ratio = 0;
  std::string text;  // edit texts only
  Affine world;
  swf::ColorTransform color;
  bool operator==(const PictureStep&) const = default;
};
using Picture = std::vector<PictureStep>;

// An artist that writes the walk down as a Picture and passes every call on to `inner`,
// when there is one.
class PictureRecorder final : public CharacterArtist {
 public:
  explicit PictureRecorder(Picture& picture, CharacterArtist* inner = nullptr)
      : picture_(picture), inner_(inner) {}

  void Draw(cairo_t* cr, const DisplayObject& object, const ArtContext& context) override;
  bool HitTest(const DisplayObject& object, const ArtContext& context, double x, double y) override;
  void PushMask(cairo_t* cr) override;
  void BeginMasked(cairo_t* cr) override;
  void PopMask(cairo_t* cr) override;

 private:
  Picture& picture_;
  CharacterArtist* inner_;
};

}  // namespace velmora::player
