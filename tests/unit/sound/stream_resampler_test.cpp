#include "stage/sound/stream_resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <vector>

#include "stage/sound/note_bank.h"
#include "tests/support/streamed_note.h"
#include "tests/support/tone_amplitude.h"
#include "tests/unit/sound/synthetic_notes.h"

namespace velmora::sound {
namespace {

// Streams `input` (then silence) through a fresh resampler, asking for its output in blocks
// of `block` samples.
std::vector<float> StreamInBlocks(const std::vector<float>& input, int to_rate, std::size_t length,
                                  std::size_t block) {
  StreamResampler resampler(kNoteRate, to_rate);
  std::size_t next = 0;
  std::vector<float> out(length);
  for (std::size_t done = 0; done < length; done += block) {
    const std::size_t n = std::min(block, length - done);
    resampler.Render(std::span<float>(out.data() + done, n), [&](std::span<float> in) {
      for (float& sample : in) sample = next < input.size() ? input[next++] : 0.0F;
    });
  }
  return out;
}

double Db(double ratio) { return 20.0 * std::log10(ratio); }

class StreamResamplerTest : public ::testing::TestWithParam<int> {};

// Tones the notes hold come out at their pitch and level; the images the lower rate would
// leave above its Nyquist frequency are filtered away. Near that frequency (5,512 Hz) the
// filter's transition begins: a little level is lost and a little image passes.
TEST_P(StreamResamplerTest, KeepsTonesAndRemovesTheirImages) {
  const int rate = GetParam();
  const std::size_t length = static_cast<std::size_t>(rate);  // one second
  struct Tone {
    double hz;
    double level_db;  // the most the tone's level may change
    double image_db;  // the loudest its image may be
  };
  for (const Tone& tone :
       {Tone{120.18, 0.01, -70.0}, Tone{440.0, 0.01, -70.0}, Tone{1440.58, 0.01, -70.0},
        Tone{4000.0, 0.05, -68.0}, Tone{5000.0, 0.3, -60.0}}) {
    const std::vector<float> out =
        test::StreamedNote(test::Levels(testing::Sine(tone.hz, 0.5, 20000)), rate, length);
    const auto middle = std::span<const float>(out).subspan(length / 4, length / 2);
    EXPECT_NEAR(Db(testing::ToneAmplitude(middle, tone.hz, rate) / 0.5), 0.0, tone.level_db)
        << tone.hz << " Hz at " << rate;
    const double image = kNoteRate - tone.hz;
    if (image < rate / 2.0) {
      EXPECT_LT(Db(testing::ToneAmplitude(middle, image, rate) / 0.5), tone.image_db)
          << tone.hz << " Hz at " << rate;
    }
  }
}

// The filter is of minimum phase: a click comes out at once, not half the filter's length
// (2.8 ms) later. Its response peaks within 0.4 ms and has given 90 % of its energy within
// a millisecond (the rest rings at the cutoff), at whatever fraction of an output sample
// the click falls.
TEST_P(StreamResamplerTest, ClickIsHeardWithinAMillisecond) {
  const int rate = GetParam();
  for (const std::size_t at : {100U, 101U, 102U, 117U}) {
    std::vector<float> input(400, 0.0F);
    input[at] = 1.0F;
    const std::vector<float> out =
        test::StreamedNote(input, rate, 400 * static_cast<std::size_t>(rate) / kNoteRate);
    // The output sample at or just after the click's own position.
    const auto click =
        static_cast<std::size_t>(std::ceil(static_cast<double>(at) * rate / kNoteRate));
    std::size_t peak = 0;
    double total = 0.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
      total += double{out[i]} * double{out[i]};
      if (std::fabs(out[i]) > std::fabs(out[peak])) peak = i;
    }
    double early = 0.0;
    for (std::size_t i = 0; i < click + static_cast<std::size_t>(rate / 1000); ++i)
      early += double{out[i]} * double{out[i]};
    EXPECT_GE(peak + 2, click) << at << " at " << rate;  // nothing before the click itself
    EXPECT_LE(static_cast<double>(peak - std::min(peak, click)) / rate, 0.0004)
        << at << " at " << rate;
    EXPECT_GT(early / total, 0.9) << at << " at " << rate;
  }
}

// However the output is cut into blocks, the same samples come out, and the input is asked
// for no further ahead than kLookAhead samples: a note mixed now is heard that soon.
TEST_P(StreamResamplerTest, BlocksChangeNothingAndInputIsPulledJustInTime) {
  const int rate = GetParam();
  const std::vector<float> input = test::Levels(testing::DecayingSine(700.0, 0.5, 4000));
  const std::size_t length = 4000 * static_cast<std::size_t>(rate) / kNoteRate;
  const std::vector<float> whole = test::StreamedNote(input, rate, length);
  for (const std::size_t block : {1U, 7U, 128U, 1000U}) {
    EXPECT_EQ(StreamInBlocks(input, rate, length, block), whole) << block << " at " << rate;
  }
  StreamResampler resampler(kNoteRate, rate);
  std::int64_t pulled = 0;
  std::vector<float> out(1);
  for (std::int64_t n = 0; n < 3000; ++n) {
    resampler.Render(out, [&](std::span<float> in) {
      std::fill(in.begin(), in.end(), 0.0F);
      pulled += static_cast<std::int64_t>(in.size());
    });
    // Output n sits at input n * kNoteRate / rate and needs kLookAhead samples past it.
    const std::int64_t position = n * kNoteRate / rate;
    ASSERT_EQ(pulled, position + StreamResampler::kLookAhead + 1) << n << " at " << rate;
  }
}

INSTANTIATE_TEST_SUITE_P(DeviceRates, StreamResamplerTest,
                         ::testing::Values(48000, 44100, 96000, 22050),
                         [](const auto& rate) { return std::to_string(rate.param); });

}  // namespace
}  // namespace velmora::sound
