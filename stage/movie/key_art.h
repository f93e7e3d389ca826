#pragma once
// The key objects' artwork and placement, generated from the key table: the up and down
// shapes of each key and the matrix that stands its key object in the keyboard group.

#include "stage/movie/key_table.h"
#include "stage/swf/tags.h"

namespace velmora::movie {

// The matrices as stored (16.16 scales, twips), so that everything that maps between the
// stage and a key's own units uses exactly what a player will.
swf::Matrix QingMatrix();
swf::Matrix KeyMatrix(const KeyRow& key);  // the key object in `qing`

swf::DefineShape UpArtwork(const KeyRow& key);
swf::DefineShape DownArtwork(const KeyRow& key);

// A stage point in a key object's own twips, through the stored matrices.
struct KeyPoint {
  double x = 0;
  double y = 0;
};
KeyPoint StageToKey(const KeyRow& key, double stage_x, double stage_y);
KeyPoint KeyToStage(const KeyRow& key, double key_x, double key_y);

}  // namespace velmora::movie
