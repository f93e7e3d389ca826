#pragma once
// The drawings made from SVG: the playable stage's (assets/stage/*.svg) and the loading
// overlay (assets/stage/loading/overlay.svg), each converted into one shape.

#include <cstdint>
#include <string>

#include "stage/swf/result.h"
#include "stage/swf/tags.h"

namespace velmora::movie {

// The shape of a playable-stage object, from the file of its first row in kStageArtwork.
// The files are drawn in stage pixels where that row puts them (its placement, `qing`'s
// included, is the identity), so they convert as drawn; later rows of the id place the
// same shape again.
swf::Result<swf::DefineShape> StageDrawing(uint16_t id, const std::string& svg_path);

}  // namespace velmora::movie
