#include "tests/support/resampled_notes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <ostream>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "stage/sound/note_bank.h"
#include "stage/sound/note_format.h"
#include "tests/support/streamed_note.h"
#include "tests/unit/sound/synthetic_notes.h"

namespace velmora::sound {
namespace {

using test::ResampledBank;
using test::ResampledLength;

constexpr std::size_t kPlayed = 30528;

// Frequency from the zero crossings (rising, linearly interpolated) of the middle of a
// sine, away from the edges where the resampler's filter starts and stops.
double MeasuredFrequency(std::span<const float> samples, int rate) {
  const std::size_t from = samples.size() / 10;
  const std::size_t to = samples.size() - samples.size() / 10;
  double first = -1.0;
  double last = -1.0;
  int crossings = 0;
  for (std::size_t i = from; i + 1 < to; ++i) {
    if (samples[i] < 0.0F && samples[i + 1] >= 0.0F) {
      const double at =
          static_cast<double>(i) + static_cast<double>(samples[i] / (samples[i] - samples[i + 1]));
      if (first < 0.0) first = at;
      last = at;
      ++crossings;
    }
  }
  return (crossings - 1) * rate / (last - first);
}

double Rms(std::span<const float> samples) {
  double sum = 0.0;
  for (const float s : samples) sum += static_cast<double>(s) * static_cast<double>(s);
  return std::sqrt(sum / static_cast<double>(samples.size()));
}

struct RateCase {
  int rate;
  std::size_t expected_length;  // 30,528 samples last 2.769 s at every rate
};

void PrintTo(const RateCase& rate_case, std::ostream* out) { *out << rate_case.rate << " Hz"; }

class ResampleTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(ResampleTest, KeepsLength) {
  const std::vector<testing::Samples> notes{testing::Sine(440.0, 0.5, kPlayed)};
  const NoteBank bank = ResampledBank(notes, GetParam().rate);
  EXPECT_EQ(bank.rate(), GetParam().rate);
  EXPECT_EQ(bank.note(0).size(), GetParam().expected_length);
  EXPECT_EQ(ResampledLength(kPlayed, GetParam().rate), GetParam().expected_length);
}

TEST_P(ResampleTest, KeepsPitchAndLevelOfSines) {
  const int rate = GetParam().rate;
  for (const double hz : {120.18, 440.0, 1440.58, 4000.0}) {
    const std::vector<testing::Samples> notes{testing::Sine(hz, 0.5, kPlayed)};
    const NoteBank bank = ResampledBank(notes, rate);
    const std::vector<float> note = test::Levels(bank.note(0));
    EXPECT_NEAR(MeasuredFrequency(note, rate), hz, hz * 1e-5) << hz << " Hz at " << rate;
    const auto middle =
        std::span<const float>(note).subspan(note.size() / 10, note.size() * 8 / 10);
    EXPECT_NEAR(20.0 * std::log10(Rms(middle) * std::sqrt(2.0) / 0.5), 0.0, 0.05)
        << hz << " Hz at " << rate;
  }
}

// A click stays where it was in time: the resampler's own delay is taken out, also in notes
// shorter than that delay.
TEST_P(ResampleTest, KeepsTiming) {
  const int rate = GetParam().rate;
  const std::pair<std::size_t, std::size_t> clicks[] = {
      {100, kPlayed}, {2500, kPlayed}, {kPlayed - 100, kPlayed}, {0, 8}, {5, 8}};
  for (const auto& [at, length] : clicks) {
    const std::vector<testing::Samples> notes{testing::Click(at, 0.9, length)};
    const NoteBank bank = ResampledBank(notes, rate);
    const std::vector<float> note = test::Levels(bank.note(0));
    std::size_t loudest = 0;
    for (std::size_t i = 0; i < note.size(); ++i) {
      if (std::fabs(note[i]) > std::fabs(note[loudest])) loudest = i;
    }
    const double expected = static_cast<double>(at) * rate / kNoteRate;
    EXPECT_NEAR(static_cast<double>(loudest), expected, 1.0)
        << at << " of " << length << " at " << rate;
    EXPECT_GT(note[loudest], 0.8F) << at << " of " << length << " at " << rate;
  }
}

INSTANTIATE_TEST_SUITE_P(DeviceRates, ResampleTest,
                         ::testing::Values(RateCase{48000, 132911}, RateCase{44100, 122112},
                                           RateCase{96000, 265822}, RateCase{22050, 61056}),
                         [](const auto& rate_case) {
                           return std::to_string(rate_case.param.rate);
                         });

TEST(ResampledBankTest, KeepsNotesInOrderAndSilenceSilent) {
  const std::vector<testing::Samples> notes{
      testing::Sine(200.0, 0.5, 1000), testing::Samples(2000, 0), testing::Sine(800.0, 0.5, 500)};
  const NoteBank bank = ResampledBank(notes, 48000);
  ASSERT_EQ(bank.size(), 3U);
  EXPECT_EQ(bank.note(0).size(), ResampledLength(1000, 48000));
  EXPECT_EQ(bank.note(1).size(), ResampledLength(2000, 48000));
  EXPECT_EQ(bank.note(2).size(), ResampledLength(500, 48000));
  // Nothing of the first note's filter tail leaks into the silence after it.
  for (const std::int16_t s : bank.note(1)) ASSERT_EQ(s, 0);
}

}  // namespace
}  // namespace velmora::sound
