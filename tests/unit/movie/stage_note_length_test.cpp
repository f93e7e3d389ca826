// A short press of a stage key: the note it starts sounds to its last sample, whatever the
// key does after it. The stored movie is played by the player into the movie's own sound
// path, and the starts it hands on are rendered offline as the device would hear them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "stage/movie/key_table.h"
#include "stage/sound/movie_sound.h"
#include "stage/sound/note_bank.h"
#include "stage/sound/note_decoder.h"
#include "stage/sound/offline_render.h"
#include "stage/sound/voice_mix.h"
#include "tests/unit/movie/stage_fixture.h"

namespace velmora::movie {
namespace {

struct Heard {
  std::size_t note;
  uint64_t frame;
};

// Keeps the notes it was made with and every start it is given.
struct RecordingOutput final : sound::NoteOutput {
  std::vector<std::vector<int16_t>> notes;
  std::vector<Heard> heard;
  explicit RecordingOutput(std::span<const std::vector<int16_t>> n) : notes(n.begin(), n.end()) {}
  void Start(std::size_t note, uint64_t frame) override { heard.push_back({note, frame}); }
  uint64_t starts_taken() const override { return heard.size(); }
};

TEST(StageNote, ATenMillisecondPressSoundsTheWholeNote) {
  RecordingOutput* output = nullptr;
  std::vector<std::string> log;
  sound::MovieSound sound([&](const std::string& s) { log.push_back(s); },
                          [&](std::span<const std::vector<int16_t>> notes) {
                            auto made = std::make_unique<RecordingOutput>(notes);
                            output = made.get();
                            return made;
                          });
  player::testing::Recorder rec;
  player::PlayerHost host = rec.Host();
  host.sound = &sound;
  render::CairoArtist artist;
  player::Player player(artist, host);
  ASSERT_TRUE(player.OpenBytes(testing::StoredBytes())) << player.cant_show_reason();
  player.SetViewport(550, 400);
  player.SetFocus(true);
  player.StepFrame();
  player.StepFrame();
  ASSERT_NE(output, nullptr);
  EXPECT_TRUE(log.empty()) << log.front();
  ASSERT_EQ(sound.note_count(), 26u);

  auto* key = player.Find("qing.s");
  ASSERT_NE(key, nullptr);
  player.KeyDown('S');
  EXPECT_EQ(key->current_frame(), 3);
  player.Tick(0.010);
  player.KeyUp('S');
  EXPECT_NE(key->current_frame(), 3);
  // The stage runs on past the note's end.
  for (int i = 0; i < 40; ++i) player.Tick(1.0 / 12.0);
  EXPECT_NE(key->current_frame(), 3);

  const auto s_note = sound.NoteOf(NoteId('S'));
  ASSERT_TRUE(s_note.has_value());
  ASSERT_EQ(output->heard.size(), 1u);
  EXPECT_EQ(output->heard[0].note, *s_note);
  const std::vector<int16_t>& note = output->notes[*s_note];
  ASSERT_EQ(note.size(), sound::kNotePlayedSamples);  // 30,528 samples: 2.77 s
  // The note still sounds at its very end, so a cut anywhere would show.
  ASSERT_TRUE(std::any_of(note.end() - 500, note.end(), [](int16_t v) { return v != 0; }));

  // Rendered at the notes' own rate, the start at its frame; the key-up came 110 samples
  // (10 ms) after it.
  const sound::NoteBank bank(output->notes, sound::kNoteRate);
  sound::VoiceMix voices(bank);
  const std::size_t begin =
      static_cast<std::size_t>(output->heard[0].frame) * sound::kNoteRate / 12;
  const std::vector<sound::TimedStart> starts{{begin, *s_note}};
  std::vector<float> out(begin + note.size() + sound::kNoteRate / 2);
  sound::RenderOffline(voices, starts, out);

  EXPECT_EQ(voices.instances_started(), 1u);
  EXPECT_EQ(voices.instances_cut(), 0u);
  EXPECT_EQ(voices.active(), 0u);  // it ended by itself
  EXPECT_TRUE(std::all_of(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(begin),
                          [](float v) { return v == 0.0F; }));
  std::size_t differing = 0;
  std::size_t first_differing = note.size();
  for (std::size_t i = 0; i < note.size(); ++i) {
    const float want = static_cast<float>(note[i]) * sound::kSampleScale;
    if (out[begin + i] != want) {
      if (differing++ == 0) first_differing = i;
    }
  }
  EXPECT_EQ(differing, 0u) << "first at sample " << first_differing << " of the note";
  EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(begin + note.size()), out.end(),
                          [](float v) { return v == 0.0F; }));
}

}  // namespace
}  // namespace velmora::movie
