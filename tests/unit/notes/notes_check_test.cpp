// The checker of the committed notes: each file against the stored-note format and
// against every target its key has in the note table.

#include "stage/sound/note_decoder.h"
#include "tests/unit/notes/note_file.h"
#include "tools/make-notes/note_metrics.h"
#include "tools/make-notes/note_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace velmora::notes {

// Test output names the key, not the bytes of its table row.
void PrintTo(const NoteTarget& target, std::ostream* out) { *out << "key " << target.letter; }

namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::ReadNoteFile;

constexpr std::size_t kFrames = 58;
constexpr std::size_t kFrameBytes = 104;
constexpr int kUnplayedLimit = 106;  // the decoded samples after the played part

struct Checked {
  Bytes bytes;
  sound::NoteSamples decoded;
  NoteMetrics metrics;
};

// Each note is decoded and measured once for all the checks on it.
const Checked& CheckedNote(const NoteTarget& target) {
  static std::map<char, Checked> cache;
  auto [it, inserted] = cache.try_emplace(target.letter);
  if (inserted) {
    Checked& c = it->second;
    c.bytes = ReadNoteFile(target.letter);
    c.decoded = sound::DecodeNoteStream(c.bytes);
    c.metrics = MeasureNote(c.decoded.samples, RuleFrequency(target.midi));
  }
  return it->second;
}

class StoredNote : public ::testing::TestWithParam<NoteTarget> {};

TEST_P(StoredNote, HasTheFrameLayoutOfTheSoundRecord) {
  const Checked& c = CheckedNote(GetParam());
  ASSERT_EQ(c.bytes.size(), kFrames * kFrameBytes);
  for (std::size_t f = 0; f < kFrames; ++f) {
    const std::uint8_t* frame = c.bytes.data() + f * kFrameBytes;
    EXPECT_EQ(frame[0], 0xFF) << "frame " << f;
    EXPECT_EQ(frame[1], 0xE3) << "frame " << f;
    EXPECT_EQ(frame[2], 0x20) << "frame " << f;  // 16 kbit/s, 11,025 Hz, no padding, no private bit
    EXPECT_EQ(frame[3], 0xC0) << "frame " << f;  // one channel, not copyrighted, not original
  }
  EXPECT_EQ(c.bytes[4], 0) << "the first frame's main data must start in that frame";
}

TEST_P(StoredNote, DecodesToTheNoteLength) {
  const Checked& c = CheckedNote(GetParam());
  ASSERT_TRUE(c.decoded.ok()) << ToString(c.decoded.error);
  EXPECT_EQ(c.decoded.samples.size(), sound::kNoteDecodedSamples);
}

// A key is heard the moment it is pressed: the note's own attack begins at its first
// played sample, clean of the encoder's pre-echo and of any click.
TEST_P(StoredNote, AttackBeginsAtTheFirstPlayedSample) {
  const Checked& c = CheckedNote(GetParam());
  ASSERT_EQ(c.decoded.samples.size(), sound::kNoteDecodedSamples);
  const NoteMetrics& m = c.metrics;
  std::string broken;
  for (const std::string_view rule : BrokenStartRules(m)) broken += std::string(rule) + "; ";
  EXPECT_EQ(broken, "") << "-50 dB at played sample " << m.audible << ", peak at " << m.peak_at
                        << ", first 5 ms " << m.attack_rise_db
                        << " dB over the attack after them, first millisecond " << m.start_step_db
                        << " dB over the pre-echo";
}

TEST_P(StoredNote, PeakAndTailAreAtTheKeysLevels) {
  const NoteTarget& t = GetParam();
  const Checked& c = CheckedNote(t);
  ASSERT_EQ(c.decoded.samples.size(), sound::kNoteDecodedSamples);
  EXPECT_NEAR(c.metrics.peak_db, t.peak_db, kPeakAllowedDb);
  EXPECT_NEAR(c.metrics.tail_db, t.tail_db, kTailAllowedDb);
}

TEST_P(StoredNote, DecaysByTheKeysRange) {
  const NoteTarget& t = GetParam();
  const Checked& c = CheckedNote(t);
  ASSERT_EQ(c.decoded.samples.size(), sound::kNoteDecodedSamples);
  const DecayFall allowed = DecayFallAllowed(t.letter);
  EXPECT_GE(c.metrics.fall_db, allowed.min_db);
  EXPECT_LE(c.metrics.fall_db, allowed.max_db);
}

TEST_P(StoredNote, EndsWithoutAClick) {
  const Checked& c = CheckedNote(GetParam());
  ASSERT_EQ(c.decoded.samples.size(), sound::kNoteDecodedSamples);
  EXPECT_LE(c.metrics.end_max, kEndLimit);
  EXPECT_LE(c.metrics.unplayed_max, kUnplayedLimit) << "past the played part";
}

TEST_P(StoredNote, FundamentalIsWhereTheKeyIsTuned) {
  const NoteTarget& t = GetParam();
  const Checked& c = CheckedNote(t);
  ASSERT_EQ(c.decoded.samples.size(), sound::kNoteDecodedSamples);
  const double cents = CentsBetween(c.metrics.fundamental_hz, RuleFrequency(t.midi));
  EXPECT_NEAR(cents, t.cents, t.cents_allowed) << c.metrics.fundamental_hz << " Hz";
}

INSTANTIATE_TEST_SUITE_P(Keys, StoredNote, ::testing::ValuesIn(kNoteTargets),
                         [](const ::testing::TestParamInfo<NoteTarget>& param) {
                           return std::string(1, param.param.letter);
                         });

const NoteTarget& TargetOf(char letter) {
  return *std::find_if(kNoteTargets.begin(), kNoteTargets.end(),
                       [letter](const NoteTarget& t) { return t.letter == letter; });
}

// The do keys A, H, O and V stand an octave apart; each may miss its own tuning by the
// cents allowed, so one octave may be off by twice that.
TEST(NoteBank, DoKeysSoundOctaves) {
  const char dos[] = {'A', 'H', 'O', 'V'};
  for (std::size_t i = 0; i + 1 < std::size(dos); ++i) {
    const NoteTarget& low = TargetOf(dos[i]);
    const NoteTarget& high = TargetOf(dos[i + 1]);
    const double interval = CentsBetween(CheckedNote(high).metrics.fundamental_hz,
                                         CheckedNote(low).metrics.fundamental_hz);
    EXPECT_NEAR(interval, 1200.0, low.cents_allowed + high.cents_allowed)
        << low.letter << " to " << high.letter;
  }
}

TEST(NoteBank, EveryKeyHasItsOwnRecording) {
  std::set<Bytes> distinct;
  for (const NoteTarget& t : kNoteTargets) distinct.insert(CheckedNote(t).bytes);
  EXPECT_EQ(distinct.size(), kNoteTargets.size());
}

}  // namespace
}  // namespace velmora::notes
