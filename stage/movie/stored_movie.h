#pragma once
// The stage movie as the program stores it: the bytes of vlmr.swf, built from
// stage/movie's sources at build time.

#include <cstdint>
#include <span>

namespace velmora::movie {

std::span<const std::uint8_t> StoredStageMovie();

}  // namespace velmora::movie
