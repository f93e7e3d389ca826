#include "stage/movie/stored_movie.h"

#include "embedded/stage_movie.h"

namespace velmora::movie {

std::span<const std::uint8_t> StoredStageMovie() { return embedded::stage_movie; }

}  // namespace velmora::movie
