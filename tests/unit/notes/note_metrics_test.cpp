// The start rules the checker holds the notes to, tried on small made-up decoded
// streams: one that keeps them, and one for each way a note's start can go wrong.
#include "tools/make-notes/note_metrics.h"

#include "stage/sound/note_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::notes {
namespace {

using sound::kNoteDecodedSamples;
using sound::kNoteSeekSamples;

constexpr double kHz = 404.25;

// A decoded stream of a stored note's length, silent until something is added to it.
// Positions count in played samples: 0 is decoded sample 1,633, negative ones lie in
// the seek samples.
class Stream {
 public:
  Stream() : samples_(kNoteDecodedSamples, 0) {}

  // A piano-like tone from `onset`: rises linearly over `rise` samples to `level` (of
  // full scale), then dies away by 20 dB a second.
  Stream& tone(long onset, long rise, double level) {
    for (long p = onset; at(p) < samples_.size(); ++p) {
      const double t = static_cast<double>(p - onset);
      const double envelope =
          std::min(1.0, (t + 1.0) / static_cast<double>(rise)) * std::pow(10.0, -t / 11025.0);
      Add(p, level * envelope * std::sin(2.0 * std::numbers::pi * kHz * t / 11025.0));
    }
    return *this;
  }

  // Noise of peak `level` over played samples [from, to), as the encoder's pre-echo
  // or a click leaves it.
  Stream& noise(long from, long to, double level) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (long p = from; p < to; ++p) Add(p, level * uniform(random));
    return *this;
  }

  std::string broken() const {
    std::string names;
    for (const std::string_view rule : BrokenStartRules(MeasureNote(samples_, kHz)))
      names += std::string(rule) + "; ";
    return names;
  }

 private:
  static std::size_t at(long played) {
    return static_cast<std::size_t>(static_cast<long>(kNoteSeekSamples) + played);
  }
  void Add(long p, double value) {
    const double sum = samples_[at(p)] + 32767.0 * value;
    samples_[at(p)] = static_cast<std::int16_t>(std::lround(std::clamp(sum, -32768.0, 32767.0)));
  }

  std::vector<std::int16_t> samples_;
};

constexpr double kMinus40Db = 0.01;

TEST(NoteStart, EachWayOfStartingWrongBreaksItsRule) {
  struct Case {
    const char* name;
    Stream stream;
    std::string broken;
  };
  const std::vector<Case> cases = {
      {"attack at the first played sample, pre-echo in the seek samples",
       Stream().noise(-400, 0, kMinus40Db).tone(0, 30, 0.7), ""},
      {"attack a little before the first played sample",
       Stream().noise(-400, -10, kMinus40Db).tone(-10, 30, 0.7), ""},
      {"the old quarter-second lead-in",
       Stream().noise(-400 + 2426, 2426, kMinus40Db).tone(2426, 30, 0.7),
       "-50 dB within 3 ms; peak within 0.15 s; pre-echo in the seek samples; "},
      {"a slow swell peaking at 0.3 s", Stream().tone(0, 3300, 0.7), "peak within 0.15 s; "},
      {"pre-echo running 5 ms into the played part",
       Stream().noise(-400, 55, kMinus40Db).tone(55, 30, 0.7), "pre-echo in the seek samples; "},
      {"a click, a gap, then the attack", Stream().noise(0, 11, 0.9).tone(33, 30, 0.3),
       "no click in the first 5 ms; "},
      {"playback stepping into a loud burst", Stream().noise(-20, 20, 0.9).tone(40, 30, 0.3),
       "no click in the first 5 ms; pre-echo in the seek samples; "},
  };
  for (const Case& c : cases) EXPECT_EQ(c.stream.broken(), c.broken) << c.name;
}

TEST(NoteStart, MeasuresOnlyAStreamOfTheStoredLength) {
  const std::vector<std::int16_t> short_stream(kNoteDecodedSamples - 576, 1000);
  const NoteMetrics m = MeasureNote(short_stream, kHz);
  EXPECT_EQ(m.decoded_samples, short_stream.size());
  EXPECT_EQ(m.peak_db, -200.0);
}

}  // namespace
}  // namespace velmora::notes
