#include "stage/player/character_artist.h"

namespace velmora::player {

CharacterArtist::~CharacterArtist() {
  for (cairo_pattern_t* mask : masks_) cairo_pattern_destroy(mask);
}

void CharacterArtist::PushMask(cairo_t* cr) { cairo_push_group(cr); }

void CharacterArtist::BeginMasked(cairo_t* cr) {
  masks_.push_back(cairo_pop_group(cr));
  cairo_push_group(cr);
}

void CharacterArtist::PopMask(cairo_t* cr) {
  cairo_pattern_t* content = cairo_pop_group(cr);
  if (masks_.empty()) {  // an unbalanced walk: show the content unmasked
    cairo_set_source(cr, content);
    cairo_paint(cr);
  } else {
    cairo_set_source(cr, content);
    cairo_mask(cr, masks_.back());
    cairo_pattern_destroy(masks_.back());
    masks_.pop_back();
  }
  cairo_pattern_destroy(content);
}

bool BoundsArtist::HitTest(const DisplayObject& object, const ArtContext& context, double x,
                           double y) {
  const auto inverse = context.world.Inverse();
  if (!inverse) return false;
  double lx = 0, ly = 0;
  inverse->Apply(x, y, lx, ly);
  return object.LocalBounds().Contains(lx, ly);
}

}  // namespace velmora::player
