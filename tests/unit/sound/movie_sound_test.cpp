// The player's sound sink: MP3 sound records decoded into the bank at open, each
// StartSound one new instance at its frame, records that are not notes logged and skipped.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <SDL.h>  // SDL_setenv: the environment SDL itself reads, on every system

#include "stage/movie/stored_movie.h"
#include "stage/render/cairo_artist.h"
#include "stage/sound/movie_sound.h"
#include "stage/sound/note_bank.h"
#include "stage/sound/note_decoder.h"
#include "stage/sound/offline_render.h"
#include "tests/unit/player/test_movie.h"

namespace velmora::player {
namespace {

using namespace testing;
using sound::DecodeNote;
using sound::kNoteDecodedSamples;
using sound::kNotePlayedSamples;
using sound::kNoteSeekSamples;
using sound::MovieSound;
using sound::NoteOutput;
using sound::NoteSamples;

std::vector<uint8_t> NoteFile(char letter) {
  const auto path = std::filesystem::path(VELMORA_NOTES_DIR) / (std::string(1, letter) + ".mp3");
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

swf::Tag Mp3Sound(uint16_t id, std::vector<uint8_t> frames) {
  swf::DefineSound s;
  s.id = id;
  s.format = swf::SoundFormat::kMp3;
  s.rate = 1;  // 11,025 Hz
  s.stereo = false;
  s.sample_count = static_cast<uint32_t>(kNoteDecodedSamples);
  s.seek_samples = static_cast<int16_t>(kNoteSeekSamples);
  s.data = std::move(frames);
  return s;
}

struct Heard {
  std::size_t note;
  uint64_t frame;
  bool operator==(const Heard&) const = default;
};

struct RecordingOutput final : NoteOutput {
  std::vector<Heard>* heard;
  explicit RecordingOutput(std::vector<Heard>* h) : heard(h) {}
  void Start(std::size_t note, uint64_t frame) override { heard->push_back({note, frame}); }
  uint64_t starts_taken() const override { return heard->size(); }
};

// A player whose sounds go to a recording output and whose sound diagnostics are kept.
class MovieSoundTest : public ::testing::Test {
 protected:
  std::vector<Heard> heard_;
  std::vector<std::string> log_;
  MovieSound sound_{[this](const std::string& s) { log_.push_back(s); },
                    [this](std::span<const std::vector<int16_t>>) {
                      return std::make_unique<RecordingOutput>(&heard_);
                    }};
  Recorder rec_;
  render::CairoArtist artist_;
  Player player_{artist_, HostWithSound()};

 private:
  PlayerHost HostWithSound() {
    PlayerHost host = rec_.Host();
    host.sound = &sound_;
    return host;
  }
};

// Sounds 7 (note a) and 9 (note c); frame 1 starts 7, frame 3 starts 9 and 7 together,
// frame 4 starts 9 again while its last instance still sounds.
swf::Movie TwoSoundMovie() {
  return MakeMovie({Mp3Sound(7, NoteFile('a')), Mp3Sound(9, NoteFile('c')), StartSound(7), Show(),
                    Show(), StartSound(9), StartSound(7), Show(), StartSound(9),
                    Script(CallMethod("_root", "stop")), Show()});
}

TEST_F(MovieSoundTest, EachStartIsOneNewInstanceAtItsFrame) {
  ASSERT_TRUE(player_.OpenBytes(Bytes(TwoSoundMovie())));
  for (int i = 0; i < 5; ++i) player_.StepFrame();
  EXPECT_TRUE(log_.empty()) << log_.front();

  ASSERT_EQ(sound_.note_count(), 2u);
  ASSERT_EQ(sound_.NoteOf(7), 0u);
  ASSERT_EQ(sound_.NoteOf(9), 1u);
  EXPECT_EQ(heard_, (std::vector<Heard>{{0, 0}, {1, 2}, {0, 2}, {1, 3}}));

  // The bank holds the records' played samples, each note from its own record.
  for (const auto& [index, letter] : {std::pair{0u, 'a'}, std::pair{1u, 'c'}}) {
    const NoteSamples want = DecodeNote(NoteFile(letter));
    ASSERT_TRUE(want.ok());
    ASSERT_EQ(sound_.note(index).size(), kNotePlayedSamples);
    EXPECT_TRUE(std::equal(want.samples.begin(), want.samples.end(), sound_.note(index).begin()));
  }

  // Rendered offline at 12 frames a second: up to frame 3 the mix is the first instance
  // alone; from there the later instances are added over it.
  std::vector<std::vector<int16_t>> notes;
  for (std::size_t i = 0; i < sound_.note_count(); ++i) {
    notes.emplace_back(sound_.note(i).begin(), sound_.note(i).end());
  }
  const sound::NoteBank bank(notes, sound::kNoteRate);
  std::vector<sound::TimedStart> starts;
  for (const Heard& h : heard_) {
    starts.push_back({static_cast<std::size_t>(h.frame) * sound::kNoteRate / 12, h.note});
  }
  const std::size_t length = kNotePlayedSamples * 2;
  const std::vector<float> mix = sound::RenderOffline(bank, starts, length);
  const std::vector<float> alone =
      sound::RenderOffline(bank, std::vector<sound::TimedStart>{starts[0]}, length);
  const std::size_t frame3 = 2 * sound::kNoteRate / 12;
  EXPECT_TRUE(std::equal(mix.begin(), mix.begin() + frame3, alone.begin()));
  EXPECT_FALSE(std::equal(mix.begin() + frame3, mix.end(), alone.begin() + frame3));
  EXPECT_TRUE(std::any_of(alone.begin(), alone.end(), [](float v) { return v != 0.0F; }));
}

TEST_F(MovieSoundTest, RecordsThatAreNotNotesAreLoggedAndSkipped) {
  std::vector<uint8_t> cut = NoteFile('a');
  cut.resize(cut.size() / 2);  // decodes, but too short to be a note
  swf::Tag stereo = Mp3Sound(4, NoteFile('a'));
  std::get<swf::DefineSound>(stereo.value).stereo = true;
  ASSERT_TRUE(player_.OpenBytes(Bytes(MakeMovie(
      {Sound(1),                                      // uncompressed
       Mp3Sound(2, std::vector<uint8_t>(500, 0x55)),  // no MP3 frame at all
       Mp3Sound(3, cut), stereo, Mp3Sound(5, {}),     // too short, stereo, empty
       Mp3Sound(6, NoteFile('b')),                    // the one good note
       StartSound(1), StartSound(2), StartSound(3), StartSound(4), StartSound(5), StartSound(6),
       StartSound(42),  // no such sound
       Show()}))));
  EXPECT_EQ(player_.state(), PlayerState::kPlaying);
  EXPECT_EQ(log_.size(), 5u);
  for (const char* id : {"sound 1 ", "sound 2 ", "sound 3 ", "sound 4 ", "sound 5 "}) {
    EXPECT_TRUE(std::any_of(log_.begin(), log_.end(), [&](const std::string& l) {
      return l.rfind(id, 0) == 0;
    })) << id;
  }
  EXPECT_EQ(sound_.note_count(), 1u);
  EXPECT_EQ(heard_, (std::vector<Heard>{{0, 0}}));
}

TEST(MovieSound, DeviceOutputTakesEveryStart) {
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  MovieSound sound(nullptr);
  Recorder rec;
  PlayerHost host = rec.Host();
  host.sound = &sound;
  render::CairoArtist artist;
  Player player(artist, host);
  ASSERT_TRUE(player.OpenBytes(Bytes(TwoSoundMovie())));
  for (int i = 0; i < 5; ++i) player.StepFrame();
  ASSERT_NE(sound.output(), nullptr);
  EXPECT_EQ(sound.output()->starts_taken(), 4u);
  // Opening a movie without sounds closes the device.
  ASSERT_TRUE(player.OpenBytes(Bytes(MakeMovie({Show()}))));
  EXPECT_EQ(sound.output(), nullptr);
}

TEST_F(MovieSoundTest, EveryNoteOfTheProgramsStageMovieDecodes) {
  const auto bytes = movie::StoredStageMovie();
  ASSERT_TRUE(player_.OpenBytes({bytes.begin(), bytes.end()}));
  EXPECT_TRUE(log_.empty()) << log_.front();
  EXPECT_EQ(sound_.note_count(), 26u);
}

}  // namespace
}  // namespace velmora::player
