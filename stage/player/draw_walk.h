#pragma once
// The frame's picture: what the display list shows, walked in depth order into data that
// the engine owns. The draw walk is the one thing that makes it; an artist paints it
// (character_artist.h). Two pictures compared tell what a frame changed of what is seen,
// without drawing anything: the player asks it once a frame, and the artist redraws only
// that.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "stage/player/display.h"
#include "stage/swf/geometry.h"

namespace velmora::player {

// One step of a picture: a character to draw, or a bracket of a mask (a clip depth): the
// Draw steps from PushMask to BeginMasked form the mask, those from there to PopMask are
// drawn through it. Masks nest.
struct PictureStep {
  enum class Op : uint8_t { kDraw, kPushMask, kBeginMasked, kPopMask };
  Op op = Op::kDraw;
  uint16_t character_id = 0;        // a shape, a morph shape, a static text or an edit text
  uint16_t ratio = 0;               // morph shapes
  std::optional<std::string> text;  // edit texts only: what the field shows
  Affine world;                     // the character's twips -> stage twips, parents included
  swf::ColorTransform color;        // parents included
  bool operator==(const PictureStep&) const = default;
};

struct Picture {
  swf::Rgba background;  // fills the whole area the stage is shown in
  std::vector<PictureStep> steps;
  bool operator==(const Picture&) const = default;
};

// What differs from one picture to the next: runs of steps, each the steps
// [last_begin, last_end) of the last picture replaced by [begin, end) of the next; between
// the runs both pictures hold the same steps in the same order. `whole`: everything is new
// (no last picture, another background).
struct PictureChange {
  std::size_t last_begin = 0, last_end = 0, begin = 0, end = 0;
  bool operator==(const PictureChange&) const = default;
};
struct PictureDiff {
  bool whole = false;
  std::vector<PictureChange> runs;
  bool empty() const { return !whole && runs.empty(); }
  bool operator==(const PictureDiff&) const = default;
};

// Pictures of the same length differ step by step (a key pressed changes its step alone);
// otherwise objects came or went, and one run spans everything between the steps both
// begin and end with. `last` may be null: nothing was painted.
PictureDiff Compare(const Picture* last, const Picture& next);

// The picture of every visible leaf under `root` on `background`. Sprites and buttons are
// walked into; a mask and the depths it covers come as PushMask, the mask's Draw,
// BeginMasked, the covered Draws, PopMask.
Picture WalkPicture(const DisplayObject& root, const swf::Rgba& background);

}  // namespace velmora::player
