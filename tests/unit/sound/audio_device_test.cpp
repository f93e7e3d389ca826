#include "stage/sound/audio_device.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>  // SDL_setenv: the environment SDL itself reads, on every system

#include "stage/sound/device_note_output.h"
#include "stage/sound/note_bank.h"
#include "tests/support/streamed_note.h"
#include "tests/unit/sound/synthetic_notes.h"

namespace velmora::sound {
namespace {

using namespace std::chrono_literals;

template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

std::vector<float> ReadFloats(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
  std::vector<float> samples(bytes.size() / sizeof(float));
  std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
  return samples;
}

// Most desktops open with two channels or more: the mono mix goes to every channel of every
// frame, in order, and nothing is written past the last frame.
TEST(AudioDeviceTest, WriteFramesSpreadsMonoOverEveryChannel) {
  const std::vector<float> mono{0.25F, -0.5F, 0.125F};
  for (const int channels : {1, 2, 6}) {
    std::vector<float> frames(mono.size() * static_cast<std::size_t>(channels) + 1, 9.0F);
    std::vector<std::uint8_t> bytes(frames.size() * sizeof(float));
    std::memcpy(bytes.data(), frames.data(), bytes.size());
    const std::uint8_t* end = WriteFrames(mono, channels, bytes.data());
    EXPECT_EQ(end, bytes.data() + (frames.size() - 1) * sizeof(float)) << channels;
    std::memcpy(frames.data(), bytes.data(), bytes.size());
    for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
      EXPECT_EQ(frames[i], mono[i / static_cast<std::size_t>(channels)]) << channels << " " << i;
    }
    EXPECT_EQ(frames.back(), 9.0F) << channels;
  }
}

class StartedNoteTest : public ::testing::TestWithParam<int> {};

// SDL's disk driver writes exactly what the audio callback delivered: a started note must
// appear in that stream whole, sample for sample as the resampler makes it from the note's
// own samples, after a stretch of silence, and be followed by silence. So it must when it
// comes while the audio thread sleeps, after a long silence.
TEST_P(StartedNoteTest, StartedNoteReachesTheDeviceStream) {
  const std::chrono::milliseconds wait_before_start(GetParam());
  const std::string path = ::testing::TempDir() + "velmora_disk_audio_" + std::to_string(getpid()) +
                           "_" + std::to_string(GetParam()) + ".raw";
  SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
  SDL_setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  const std::vector<testing::Samples> notes{testing::DecayingSine(600.0, 0.3, 3000),
                                            testing::DecayingSine(900.0, 0.3, 3000)};
  int rate = 0;
  int channels = 0;
  int buffer_frames = 0;
  {
    DeviceNoteOutput sound(notes);
    ASSERT_TRUE(sound.audible());
    rate = sound.device().rate();
    channels = sound.device().channels();
    buffer_frames = sound.device().buffer_frames();
    EXPECT_LE(sound.device().buffer_frames(), AudioDevice::kPreferredFrames);
    std::this_thread::sleep_for(wait_before_start);
    ASSERT_TRUE(sound.Start(1));
    ASSERT_TRUE(WaitFor([&] { return sound.counters().instances_started == 1; }, 2000ms));
    ASSERT_TRUE(WaitFor([&] { return sound.counters().instances_active == 0; }, 5000ms));
    EXPECT_EQ(sound.counters().starts_accepted, 1U);
  }
  const std::vector<float> stream = ReadFloats(path);
  std::remove(path.c_str());
  ASSERT_GT(channels, 0);
  const auto step = static_cast<std::size_t>(channels);
  std::vector<float> first_channel;
  for (std::size_t i = 0; i < stream.size(); i += step) first_channel.push_back(stream[i]);

  const std::size_t heard = static_cast<std::size_t>(
      std::find_if(first_channel.begin(), first_channel.end(), [](float v) { return v != 0.0F; }) -
      first_channel.begin());
  ASSERT_LT(heard, first_channel.size());
  // While paused, SDL streams whole buffers of silence without asking the mixer; the mix
  // itself begins after some of them. For each such beginning the note-rate sample the start
  // fell on follows, within a sample, from the first sound heard: the note's second sample
  // (the first is 0) reaches the filter's newest taps there. One beginning and one of those
  // samples must give the stream exactly.
  const std::vector<float> note = test::Levels(notes[1]);
  ASSERT_EQ(note[0], 0.0F);
  const auto buffer = static_cast<std::size_t>(buffer_frames);
  bool found = false;
  for (std::size_t begin = 0; begin <= heard && !found; begin += buffer) {
    const std::size_t near = (heard - begin) * kNoteRate / static_cast<std::size_t>(rate);
    for (std::size_t at = near - std::min<std::size_t>(near, 2); at <= near + 1 && !found; ++at) {
      std::vector<float> expected(begin, 0.0F);
      // The note started at note-rate sample `at`, streamed as the device's mixer does.
      const std::vector<float> mix =
          test::StreamedNote(note, rate, first_channel.size() - begin, at);
      expected.insert(expected.end(), mix.begin(), mix.end());
      found = expected == first_channel;
    }
  }
  EXPECT_TRUE(found) << "the stream is not the note resampled, for any beginning of the mix";
  EXPECT_GT(heard, 0U);  // silence was streamed before the start
}

// 30 ms: the audio thread still writes silence; 400 ms: it sleeps (after
// AudioDevice::kSilenceBeforeSleepSeconds) until the start wakes it.
INSTANTIATE_TEST_SUITE_P(WaitBeforeTheStart, StartedNoteTest, ::testing::Values(30, 400),
                         [](const auto& wait) { return std::to_string(wait.param) + "ms"; });

// No usable output: the program runs on, silently, and every start is still taken and
// counted, however many come.
TEST(AudioDeviceTest, WithoutADeviceStartsAreStillAcceptedAndCounted) {
  SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  const std::vector<testing::Samples> notes{testing::Click(0, 0.5, 100)};
  DeviceNoteOutput sound(notes);
  EXPECT_FALSE(sound.audible());
  for (int i = 0; i < 5000; ++i) ASSERT_TRUE(sound.Start(0)) << "start " << i;
  EXPECT_EQ(sound.counters().starts_accepted, 5000U);
  EXPECT_EQ(sound.counters().starts_dropped, 0U);
  EXPECT_FALSE(sound.Start(1));  // not a note of this bank
}

// SDL's dummy driver has a device that plays into nothing: starts are taken and mixed.
TEST(AudioDeviceTest, DummyDriverTakesAndMixesStarts) {
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  const std::vector<testing::Samples> notes{testing::Click(0, 0.5, 100)};
  DeviceNoteOutput sound(notes);
  ASSERT_TRUE(sound.audible());
  for (int i = 0; i < 500; ++i) ASSERT_TRUE(sound.Start(0)) << "start " << i;
  EXPECT_EQ(sound.counters().starts_accepted, 500U);
  EXPECT_TRUE(WaitFor([&] { return sound.counters().instances_started == 500; }, 2000ms));
}

}  // namespace
}  // namespace velmora::sound
