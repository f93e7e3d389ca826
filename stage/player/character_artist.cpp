#include "stage/player/character_artist.h"

namespace velmora::player {

CharacterArtist::~CharacterArtist() = default;

bool BoundsArtist::HitTest(const DisplayObject& object, const ArtContext& context, double x,
                           double y) {
  const auto inverse = context.world.Inverse();
  if (!inverse) return false;
  double lx = 0, ly = 0;
  inverse->Apply(x, y, lx, ly);
  return object.LocalBounds().Contains(lx, ly);
}

}  // namespace velmora::player
