#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "stage/sound/live_mix.h"
#include "stage/sound/note_bank.h"
#include "stage/sound/offline_render.h"
#include "stage/sound/stream_resampler.h"
#include "stage/sound/voice_mix.h"
#include "tests/support/resampled_notes.h"
#include "tests/support/streamed_note.h"
#include "tests/unit/sound/synthetic_notes.h"

namespace velmora::sound {
namespace {

using testing::Click;
using testing::DecayingSine;
using testing::Plateau;

constexpr int kRate = 48000;
constexpr std::size_t kPlayed = 30528;  // samples of a real note at the notes' rate

// Three quiet notes of a real note's length, so sums stay below the soft clip's knee and the
// mix must equal the plain sum of its instances. Note 2 has clicks on its first and last
// samples, so a late start or an early end of an instance shows at an exact sample.
const NoteBank& QuietBank() {
  static const NoteBank kBank = [] {
    testing::Samples clicks = DecayingSine(300.0, 0.05, kPlayed);
    clicks.front() = testing::ToSample(0.2);
    clicks.back() = testing::ToSample(0.2);
    const std::vector<testing::Samples> notes{DecayingSine(120.18, 0.1, kPlayed),
                                              DecayingSine(961.47, 0.1, kPlayed), clicks};
    return test::ResampledBank(notes, kRate);
  }();
  return kBank;
}

// What the output must be: every instance's samples added at its start, nothing cut.
std::vector<float> SumOfInstances(const NoteBank& bank, const std::vector<TimedStart>& starts,
                                  std::size_t length) {
  std::vector<float> sum(length, 0.0F);
  for (const TimedStart& start : starts) {
    const std::vector<float> note = test::Levels(bank.note(start.note));
    for (std::size_t i = 0; i < note.size() && start.sample + i < length; ++i) {
      sum[start.sample + i] += note[i];
    }
  }
  return sum;
}

void ExpectSameSamples(const std::vector<float>& actual, const std::vector<float>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  std::size_t mismatches = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (std::fabs(actual[i] - expected[i]) > 1e-6F && mismatches++ == 0) first = i;
  }
  EXPECT_EQ(mismatches, 0U) << "first at sample " << first << ": " << actual[first]
                            << " instead of " << expected[first];
}

struct OverlapCase {
  std::string name;
  std::vector<TimedStart> starts;
};

void PrintTo(const OverlapCase& overlap_case, std::ostream* out) { *out << overlap_case.name; }

class OverlapTest : public ::testing::TestWithParam<OverlapCase> {};

// Every instance plays from its first to its last sample at the stored level, whatever starts
// before, with or after it.
TEST_P(OverlapTest, MixIsTheSumOfWholeInstances) {
  const NoteBank& bank = QuietBank();
  const std::vector<TimedStart>& starts = GetParam().starts;
  std::size_t length = 0;
  for (const TimedStart& start : starts) {
    length = std::max(length, start.sample + bank.note(start.note).size() + 500);
  }
  ExpectSameSamples(RenderOffline(bank, starts, length), SumOfInstances(bank, starts, length));
}

INSTANTIATE_TEST_SUITE_P(
    Starts, OverlapTest,
    ::testing::Values(
        OverlapCase{"OneNote", {{0, 0}}},
        OverlapCase{"SameNoteTenthOfASecondApart", {{0, 0}, {kRate / 10, 0}}},
        OverlapCase{"SameNoteOnTheSameSample", {{100, 2}, {100, 2}}},
        OverlapCase{"OtherNotesDuringAndAfter", {{0, 2}, {1, 0}, {5000, 1}, {132000, 0}}},
        OverlapCase{"RepeatedPressesOfOneKey", {{0, 2}, {4000, 2}, {8000, 2}, {12000, 2}}},
        OverlapCase{"StartAfterTheFirstHasEnded", {{0, 2}, {140000, 2}}}),
    [](const auto& overlap_case) { return overlap_case.param.name; });

TEST(OverlapTest, SecondStartSoundsATenthOfASecondBehindTheFirst) {
  const NoteBank& bank = QuietBank();
  const std::vector<float> note = test::Levels(bank.note(2));
  constexpr std::size_t kGap = kRate / 10;
  const std::vector<TimedStart> starts{{0, 2}, {kGap, 2}};
  const std::vector<float> out = RenderOffline(bank, starts, kGap + note.size() + 10);
  // Before the second start only the first instance sounds; from it on, both.
  for (std::size_t i = 0; i < kGap; ++i) ASSERT_FLOAT_EQ(out[i], note[i]) << i;
  EXPECT_FLOAT_EQ(out[kGap], note[kGap] + note[0]);
  // The first ends on its own last sample; the second goes on for another tenth of a second.
  EXPECT_FLOAT_EQ(out[note.size() - 1], note.back() + note[note.size() - 1 - kGap]);
  EXPECT_FLOAT_EQ(out[kGap + note.size() - 1], note.back());
  EXPECT_EQ(out[kGap + note.size()], 0.0F);
}

// The same through the thread-crossing path: starts asked for between two rendered blocks
// begin on the next block's first sample.
TEST(LiveMixTest, StartsBeginAtTheNextRenderedBlock) {
  const NoteBank& bank = QuietBank();
  LiveMix mixer(bank);
  constexpr std::size_t kBlock = 128;
  const std::vector<std::pair<std::size_t, std::size_t>> starts_before_block{
      {0, 2}, {37, 2}, {37, 0}, {400, 1}};
  std::vector<TimedStart> expected_starts;
  std::vector<float> out;
  for (std::size_t block = 0; block < 1500; ++block) {
    for (const auto& [at, note] : starts_before_block) {
      if (at == block) {
        ASSERT_TRUE(mixer.Start(note));
        expected_starts.push_back({block * kBlock, note});
      }
    }
    out.resize(out.size() + kBlock);
    mixer.Render(std::span<float>(out).last(kBlock));
  }
  ExpectSameSamples(out, SumOfInstances(bank, expected_starts, out.size()));
  const LiveMixCounters counters = mixer.counters();
  EXPECT_EQ(counters.starts_accepted, 4U);
  EXPECT_EQ(counters.instances_started, 4U);
  EXPECT_EQ(counters.starts_dropped, 0U);
  EXPECT_EQ(counters.instances_active, 0U);  // all four have played to their end
}

// At another output rate the notes are mixed at their own rate and the mix is resampled as
// it plays: a start taken before a block begins on the first note-rate sample that block asks
// for, and what comes out is exactly that mix streamed through the resampler.
TEST(LiveMixTest, AtAnotherRateTheMixIsResampledAsItPlays) {
  const std::vector<testing::Samples> notes{DecayingSine(120.18, 0.1, 3000),
                                            DecayingSine(961.47, 0.1, 3000)};
  const NoteBank bank(notes, kNoteRate);
  LiveMix mixer(bank, kRate);
  EXPECT_EQ(mixer.output_rate(), kRate);
  constexpr std::size_t kBlock = 128;
  // The last start comes after a second of silence, once the first three have ended.
  const std::vector<std::pair<std::size_t, std::size_t>> starts_before_block{
      {3, 0}, {40, 1}, {41, 0}, {500, 1}};
  // A resampler of its own counts the note-rate samples asked for before each block.
  StreamResampler counter(kNoteRate, kRate);
  std::size_t pulled = 0;
  std::vector<float> scratch(kBlock);
  std::vector<TimedStart> expected_starts;
  std::vector<float> out;
  for (std::size_t block = 0; block < 600; ++block) {
    for (const auto& [at, note] : starts_before_block) {
      if (at == block) {
        ASSERT_TRUE(mixer.Start(note));
        expected_starts.push_back({pulled, note});
      }
    }
    counter.Render(scratch, [&](std::span<float> in) { pulled += in.size(); });
    out.resize(out.size() + kBlock);
    mixer.Render(std::span<float>(out).last(kBlock));
  }
  const std::vector<float> mix = RenderOffline(bank, expected_starts, pulled);
  ExpectSameSamples(out, test::StreamedNote(mix, kRate, out.size()));
  EXPECT_TRUE(
      std::all_of(out.begin(), out.begin() + 3 * kBlock, [](float v) { return v == 0.0F; }));
  EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](float v) { return v > 0.05F; }));
  EXPECT_EQ(mixer.counters().instances_started, 4U);
}

// Between notes the mixer only writes silence and moves on; a note started after a long
// silence must start at once and sound exactly as it would have without the pause. At
// 48 kHz the notes' rate repeats its phase every 640 output samples, so a start a whole
// number of such spans after the first comes out sample for sample the same as the first.
TEST(LiveMixTest, NoteAfterALongSilenceStartsAtOnceAndSoundsTheSame) {
  const std::vector<testing::Samples> notes{DecayingSine(961.47, 0.5, 3000)};
  const NoteBank bank(notes, kNoteRate);
  LiveMix mixer(bank, kRate);
  constexpr std::size_t kBlock = 64;
  constexpr std::size_t kPhaseSpan = 640;  // ten blocks
  constexpr std::size_t kMinute = 60 * kRate / kPhaseSpan * kPhaseSpan;
  // The note and the filter's ringing after it, and a few blocks more.
  constexpr std::size_t kHeard =
      ((3000 + StreamResampler::kTaps) * kRate / kNoteRate / kBlock + 4) * kBlock;
  std::size_t rendered = 0;
  const auto render = [&](std::span<float> out) {
    for (std::size_t done = 0; done < out.size(); done += kBlock) {
      mixer.Render(out.subspan(done, kBlock));
      rendered += kBlock;
    }
  };
  std::vector<float> out(kPhaseSpan);
  render(out);  // the stream runs a while before the first start, as the device's does
  std::vector<float> first(kHeard);
  ASSERT_TRUE(mixer.Start(0));
  render(first);
  EXPECT_EQ(mixer.counters().instances_active, 0U);
  bool silent = true;
  out.resize(kBlock);
  while (rendered < kPhaseSpan + kMinute) {
    render(out);
    silent = silent && std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0F; });
  }
  EXPECT_TRUE(silent);
  std::vector<float> again(kHeard);
  ASSERT_TRUE(mixer.Start(0));
  render(again);
  ExpectSameSamples(again, first);
  // Heard in the block that took it: within a millisecond of the block's start.
  const auto heard =
      std::find_if(again.begin(), again.end(), [](float v) { return std::fabs(v) > 0.01F; });
  EXPECT_LT(heard - again.begin(), kRate / 1000);
}

// The audio thread may sleep on the mixer while nothing sounds: a start from the stage's
// thread wakes it, a start already waiting keeps it from sleeping at all, and StopWaiting
// (the device closing) ends the sleep for good.
TEST(LiveMixTest, WaitForStartWakesOnAStartAndEndsOnStopWaiting) {
  const NoteBank& bank = QuietBank();
  LiveMix mixer(bank);
  std::atomic<bool> woken{false};
  std::thread audio([&] {
    mixer.WaitForStart();
    woken.store(true);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(woken.load());
  ASSERT_TRUE(mixer.Start(1));
  audio.join();
  EXPECT_TRUE(woken.load());
  mixer.WaitForStart();  // the start is still waiting: no sleep
  std::vector<float> out(64);
  mixer.Render(out);
  EXPECT_EQ(mixer.counters().instances_started, 1U);

  std::thread stopped([&] { mixer.WaitForStart(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  mixer.StopWaiting();
  stopped.join();
  mixer.WaitForStart();  // and never again
}

// 300 starts that all overlap: the 256 newest sound on, the 44 oldest are faded out in a few
// milliseconds each, and no step in the output gives away a voice cut off at once.
TEST(InstanceCapTest, ThreeHundredOverlappingStartsKeepTheNewest) {
  constexpr double kLevel = 0.0025;
  // The 44 oldest starts use a note twice as loud, so the level that remains tells which
  // instances survived: 256 newest make 256 * level, the oldest kept would make more.
  const std::vector<testing::Samples> notes{Plateau(kLevel, 1000, kPlayed),
                                            Plateau(2 * kLevel, 1000, kPlayed)};
  const NoteBank bank = test::ResampledBank(notes, kRate);
  std::vector<TimedStart> starts;
  for (std::size_t i = 0; i < 300; ++i) starts.push_back({i * 16, i < 44 ? 1U : 0U});

  VoiceMix voices(bank);
  std::vector<float> out(60000);
  RenderOffline(voices, starts, out);

  EXPECT_EQ(voices.instances_started(), 300U);
  EXPECT_EQ(voices.instances_cut(), 44U);
  EXPECT_EQ(voices.active(), VoiceMix::kMaxInstances);
  const float plateau = static_cast<float>(bank.note(0)[30000]) * kSampleScale;
  EXPECT_NEAR(out[50000], 256.0F * plateau, 1e-4F);

  // A voice of the loud note cut at once would step the output by 2 * level.
  float largest_step = 0.0F;
  for (std::size_t i = 1; i < out.size(); ++i) {
    largest_step = std::max(largest_step, std::fabs(out[i] - out[i - 1]));
  }
  EXPECT_LT(largest_step, 0.1 * 2 * kLevel);
}

// More starts within one fade time than the cap: the mixer still takes every start, keeps
// the newest 256 and stays within its slots.
TEST(InstanceCapTest, BurstBeyondTwiceTheCapInOneBlock) {
  const std::vector<testing::Samples> notes{Plateau(0.001, 100, 2000)};
  const NoteBank bank = test::ResampledBank(notes, kRate);
  VoiceMix voices(bank);
  for (int i = 0; i < 1000; ++i) voices.Start(0);
  EXPECT_EQ(voices.instances_started(), 1000U);
  EXPECT_EQ(voices.instances_cut(), 1000U - VoiceMix::kMaxInstances);
  EXPECT_LE(voices.active(), 2 * VoiceMix::kMaxInstances);
  std::vector<float> out(2000);
  voices.Mix(out);
  EXPECT_EQ(voices.active(), VoiceMix::kMaxInstances);
}

TEST(LiveMixTest, FullQueueDropsAndCountsRatherThanBlocks) {
  const NoteBank& bank = QuietBank();
  LiveMix mixer(bank);
  for (std::size_t i = 0; i < LiveMix::kQueueCapacity + 5; ++i) mixer.Start(i % 3);
  LiveMixCounters counters = mixer.counters();
  EXPECT_EQ(counters.starts_accepted, LiveMix::kQueueCapacity);
  EXPECT_EQ(counters.starts_dropped, 5U);
  std::vector<float> out(64);
  mixer.Render(out);
  counters = mixer.counters();
  EXPECT_EQ(counters.instances_started, LiveMix::kQueueCapacity);
  EXPECT_EQ(counters.instances_active, VoiceMix::kMaxInstances * 2);
  // Room again once the audio side has taken the waiting starts.
  EXPECT_TRUE(mixer.Start(0));
}

TEST(LiveMixTest, WithoutAnAudioThreadStartsAreCountedNotQueued) {
  const NoteBank& bank = QuietBank();
  LiveMix mixer(bank);
  mixer.StopQueueing();
  for (int i = 0; i < 5000; ++i) EXPECT_TRUE(mixer.Start(1));
  const LiveMixCounters counters = mixer.counters();
  EXPECT_EQ(counters.starts_accepted, 5000U);
  EXPECT_EQ(counters.starts_dropped, 0U);
  EXPECT_EQ(counters.instances_started, 0U);
}

TEST(LiveMixTest, NoteOutsideTheBankIsRefused) {
  const NoteBank& bank = QuietBank();
  LiveMix mixer(bank);
  EXPECT_FALSE(mixer.Start(bank.size()));
  std::vector<float> out(64);
  mixer.Render(out);
  const LiveMixCounters counters = mixer.counters();
  EXPECT_EQ(counters.starts_accepted, 0U);
  EXPECT_EQ(counters.starts_dropped, 0U);
  EXPECT_EQ(counters.instances_started, 0U);
}

// A stage thread starting notes while an audio thread renders: every start is either taken
// and played, or counted as dropped.
TEST(LiveMixTest, StartsFromAnotherThreadAreAllAccountedFor) {
  const std::vector<testing::Samples> notes{Click(0, 0.001, 50)};
  const NoteBank bank = test::ResampledBank(notes, kRate);
  LiveMix mixer(bank);
  constexpr std::uint64_t kStarts = 200000;
  std::atomic<bool> producing{true};
  std::thread stage([&] {
    for (std::uint64_t i = 0; i < kStarts; ++i) mixer.Start(0);
    producing.store(false);
  });
  std::vector<float> out(128);
  while (producing.load()) mixer.Render(out);
  stage.join();
  mixer.Render(out);  // the starts pushed after the last render
  const LiveMixCounters counters = mixer.counters();
  EXPECT_EQ(counters.starts_accepted + counters.starts_dropped, kStarts);
  EXPECT_EQ(counters.instances_started, counters.starts_accepted);
}

}  // namespace
}  // namespace velmora::sound
