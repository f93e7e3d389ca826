#include "stage/sound/limiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

#include "stage/sound/note_bank.h"
#include "stage/sound/offline_render.h"
#include "tests/support/resampled_notes.h"
#include "tests/support/streamed_note.h"
#include "tests/unit/sound/synthetic_notes.h"

namespace velmora::sound {
namespace {

constexpr int kRate = 48000;

// A sine whose amplitude is `loud` from sample `from` to `to` and `quiet` elsewhere, the
// changes on zero crossings.
std::vector<float> Burst(double quiet, double loud, std::size_t from, std::size_t to,
                         std::size_t length) {
  constexpr double kHz = 250.0;  // 192 samples a period at 48 kHz
  std::vector<float> samples(length);
  for (std::size_t i = 0; i < length; ++i) {
    const double amplitude = i >= from && i < to ? loud : quiet;
    samples[i] = static_cast<float>(
        amplitude * std::sin(2.0 * std::numbers::pi * kHz * static_cast<double>(i) / kRate));
  }
  return samples;
}

// Up to its threshold the limiter is not there: every sample passes as it is, however close
// to the threshold, and it stays at rest.
TEST(LimiterTest, BelowTheThresholdNothingIsTouched) {
  std::vector<float> samples = Burst(0.5, Limiter::kThreshold, 1000, 20000, 30000);
  samples[25000] = -Limiter::kThreshold;
  const std::vector<float> given = samples;
  Limiter limiter(kRate);
  limiter.Process(samples);
  EXPECT_EQ(samples, given);
  EXPECT_TRUE(limiter.at_rest());
  EXPECT_EQ(limiter.samples_quieted(), 0U);
  EXPECT_EQ(limiter.samples_clipped(), 0U);
}

// A sum at twice full scale: nothing ever passes full scale; within the attack the gain is
// down to hold the peaks at the threshold and nothing is clipped after it, so the loud part keeps
// its waveform (output = gain x input, with a gain that holds still between the peaks); after the
// overload the gain comes back up over about the release time, and is whole again once the
// followed peak, held for kHoldSeconds, has fallen to the threshold.
TEST(LimiterTest, OverloadIsTurnedDownWithinTheAttackAndReleasedSmoothly) {
  constexpr std::size_t kFrom = 4800;
  constexpr std::size_t kTo = 24000;
  constexpr std::size_t kLength = 48000;
  const std::vector<float> given = Burst(0.5, 2.0, kFrom, kTo, kLength);
  std::vector<float> samples = given;
  Limiter limiter(kRate);
  limiter.Process(samples);

  for (std::size_t i = 0; i < kLength; ++i) ASSERT_LE(std::fabs(samples[i]), 1.0F) << i;
  // The attack is over within a millisecond of the first loud peak.
  const std::size_t attack_end = kFrom + kRate / 1000 + kRate / 250 / 4;
  EXPECT_LE(limiter.samples_clipped(), static_cast<std::uint64_t>(kRate / 1000));
  EXPECT_NEAR(limiter.lowest_gain(), Limiter::kThreshold / 2.0F, 0.01F);
  float previous_gain = 1.0F;
  float largest_gain_step = 0.0F;
  for (std::size_t i = attack_end; i < kLength; ++i) {
    if (std::fabs(given[i]) < 0.1F) continue;  // near zero the gain cannot be read
    const float gain = samples[i] / given[i];
    ASSERT_LE(gain, 1.0F) << i;
    ASSERT_GT(gain, Limiter::kThreshold / 2.0F - 0.01F) << i;
    if (i > attack_end + 200)
      largest_gain_step = std::max(largest_gain_step, std::fabs(gain - previous_gain));
    previous_gain = gain;
  }
  // Between two samples read apart by at most a quarter period, the gain hardly moves.
  EXPECT_LT(largest_gain_step, 0.005F);
  // No clip once the attack is over: every loud peak is the gain times the input.
  const std::size_t recovered =
      kTo +
      static_cast<std::size_t>(
          (Limiter::kHoldSeconds +
           Limiter::kReleaseSeconds * std::log(2.0 / double{Limiter::kThreshold})) *
          kRate) +
      2;
  for (std::size_t i = recovered; i < kLength; ++i) ASSERT_EQ(samples[i], given[i]) << i;
  EXPECT_NE(samples[kTo + 2400], given[kTo + 2400]);  // 50 ms after: still released in part
  EXPECT_TRUE(limiter.at_rest());
}

// Hundreds of full-scale notes in phase: the sum is far beyond full scale, the output never
// is, and it never wraps to the other sign as a 16-bit sum would.
TEST(LimiterTest, ManyLoudNotesNeverExceedFullScale) {
  const std::vector<testing::Samples> notes{testing::Sine(200.0, 0.99, 4000)};
  const NoteBank bank = test::ResampledBank(notes, kRate);
  std::vector<TimedStart> starts;
  for (std::size_t i = 0; i < 256; ++i) starts.push_back({0, 0});
  const std::vector<float> out = RenderOffline(bank, starts, 20000);
  const std::vector<float> note = test::Levels(bank.note(0));
  for (std::size_t i = 0; i < note.size(); ++i) {
    ASSERT_LE(std::fabs(out[i]), 1.0F) << i;
    if (std::fabs(note[i]) > 0.01F) {
      ASSERT_EQ(std::signbit(out[i]), std::signbit(note[i])) << i;
    }
  }
  float loudest = 0.0F;
  for (const float sample : out) loudest = std::max(loudest, std::fabs(sample));
  EXPECT_GT(loudest, 0.99F);
}

}  // namespace
}  // namespace velmora::sound
