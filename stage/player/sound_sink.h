#pragma once
// Where the engine's sound starts go: the interface a sound backend (or a test's
// recorder) implements, and what one start carries.

#include <cstdint>
#include <string>

#include "stage/swf/movie.h"
#include "stage/swf/tags.h"

namespace velmora::player {

struct SoundStart {
  uint16_t sound_id = 0;
  const swf::DefineSound* sound = nullptr;  // alive while the movie is open
  swf::SoundInfo info;
  uint64_t frame = 0;  // frame ticks since the movie opened (0: during the open)
  // The clip whose frame started it, by its target path ("_level0.qing.s"): a host that
  // knows the movie tells by it which of its objects sounded.
  std::string clip;
};

class SoundSink {
 public:
  virtual ~SoundSink() = default;
  // A movie has been opened (before its first frame's sounds start).
  virtual void MovieOpened(const swf::Movie& /*movie*/) {}
  virtual void StartSound(const SoundStart& start) = 0;
};

}  // namespace velmora::player
