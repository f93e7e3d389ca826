#include "tests/support/streamed_note.h"

#include "stage/sound/note_bank.h"
#include "stage/sound/note_format.h"
#include "stage/sound/stream_resampler.h"

namespace velmora::test {

std::vector<float> Levels(std::span<const std::int16_t> samples) {
  std::vector<float> levels(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    levels[i] = static_cast<float>(samples[i]) * sound::kSampleScale;
  }
  return levels;
}

std::vector<float> StreamedNote(std::span<const float> note, int output_rate, std::size_t length,
                                std::size_t at) {
  sound::StreamResampler resampler(sound::kNoteRate, output_rate);
  std::vector<float> out(length);
  std::size_t next = 0;  // the input sample the next pulled one is
  resampler.Render(out, [&](std::span<float> in) {
    for (float& sample : in) {
      sample = next >= at && next - at < note.size() ? note[next - at] : 0.0F;
      ++next;
    }
  });
  return out;
}

}  // namespace velmora::test
