#pragma once
// Decoding DefineBitsLossless/2 pixel data for the player.

#include <cstdint>
#include <vector>

#include "stage/swf/result.h"
#include "stage/swf/tags.h"

namespace velmora::swf {

// Premultiplied RGBA, rows top to bottom, 4 bytes a pixel.
struct RgbaImage {
  uint16_t width = 0;
  uint16_t height = 0;
  std::vector<uint8_t> pixels;
};

Result<RgbaImage> DecodeLossless(const DefineBitsLossless& bitmap);

}  // namespace velmora::swf
