#pragma once
// The stage movie, put together from its sources: the key table, the layout, the scripts
// and the 26 notes. The same sources always give the same bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "stage/swf/movie.h"
#include "stage/swf/result.h"

namespace velmora::movie {

struct MovieSources {
  std::string scripts_dir;  // stage/movie/scripts
  std::string notes_dir;    // assets/notes: a.mp3 .. z.mp3
  std::string link_url;     // what the loading screen's link area opens
  std::string art_dir;      // assets/stage: the playable stage's drawings
};

// Frame rectangle and timing of the stage.
inline constexpr int32_t kStageWidth = 11000, kStageHeight = 8000;  // twips
inline constexpr uint16_t kFrameCount = 4;

// Note records as stored.
inline constexpr uint32_t kNoteSamples = 30528;
inline constexpr int16_t kNoteSeek = 1633;

swf::Result<swf::Movie> BuildStageMovie(const MovieSources& sources);
// The file: compressed, version 8.
swf::Result<std::vector<uint8_t>> BuildStageMovieFile(const MovieSources& sources);

}  // namespace velmora::movie
