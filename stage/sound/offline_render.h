// The mix rendered headless, each start at an exact sample: for tests and score recordings.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "stage/sound/note_bank.h"
#include "stage/sound/voice_mix.h"

namespace velmora::sound {

// A start at an exact sample of the rendered output.
struct TimedStart {
  std::size_t sample;
  std::size_t note;
};

// Headless output: mixes `starts` (in any order) into `out` as the device would hear them,
// each instance beginning exactly at its sample, limited to full scale. `voices` keeps its counters
// for the caller to look at.
void RenderOffline(VoiceMix& voices, std::span<const TimedStart> starts, std::span<float> out);

std::vector<float> RenderOffline(const NoteBank& bank, std::span<const TimedStart> starts,
                                 std::size_t length);

}  // namespace velmora::sound
