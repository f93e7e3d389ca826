/*
 * Mixes in segments cut at the start samples, so each voice joins between two Mix calls, then
 * limits the whole output in one pass.
 */
#include "stage/sound/offline_render.h"

#include <algorithm>

#include "stage/sound/limiter.h"

namespace velmora::sound {

void RenderOffline(VoiceMix& voices, std::span<const TimedStart> starts, std::span<float> out) {
  std::vector<TimedStart> ordered(starts.begin(), starts.end());
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const TimedStart& a, const TimedStart& b) { return a.sample < b.sample; });
  std::size_t done = 0;
  for (const TimedStart& start : ordered) {
    // The starts are sorted, so the later ones lie past the end too.
    if (start.sample >= out.size()) break;
    // Starts at 100 and 300 in 1,000 samples give mixes of 100, 200 and 700; a repeated sample
    // gives an empty one.
    voices.Mix(out.subspan(done, start.sample - done));
    done = start.sample;
    voices.Start(start.note);
  }
  voices.Mix(out.subspan(done));
  Limiter(voices.rate()).Process(out);
}

std::vector<float> RenderOffline(const NoteBank& bank, std::span<const TimedStart> starts,
                                 std::size_t length) {
  std::vector<float> out(length);
  VoiceMix voices(bank);
  RenderOffline(voices, starts, out);
  return out;
}

}  // namespace velmora::sound
