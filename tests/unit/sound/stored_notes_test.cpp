// The mixer against the real recordings: a note played alone reaches the output as stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "stage/sound/live_mix.h"
#include "stage/sound/note_bank.h"
#include "stage/sound/note_decoder.h"
#include "tests/support/streamed_note.h"
#include "tests/unit/notes/note_file.h"

namespace velmora::sound {
namespace {

// Each note alone, through the program's path at 48 kHz (mixed at the notes' rate, resampled
// as it plays, limited), comes out exactly as the resampler alone makes it: the limiter never
// touches a single note, even at the peaks the resampling adds between stored samples.
TEST(StoredNotes, EachNotePlayedAloneIsNeverTouchedByTheLimiter) {
  constexpr int kRate = 48000;
  std::vector<std::vector<std::int16_t>> notes;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    NoteSamples note = DecodeNote(notes::testing::ReadNoteFile(letter));
    ASSERT_TRUE(note.ok()) << letter;
    notes.push_back(std::move(note.samples));
  }
  const NoteBank bank = NoteBank::Borrowing(notes);
  for (std::size_t k = 0; k < notes.size(); ++k) {
    const char letter = static_cast<char>('A' + k);
    LiveMix mixer(bank, kRate);
    ASSERT_TRUE(mixer.Start(k));
    std::vector<float> played(notes[k].size() * kRate / kNoteRate + 256);
    for (std::size_t done = 0; done < played.size(); done += 64) {
      mixer.Render(
          std::span<float>(played).subspan(done, std::min<std::size_t>(64, played.size() - done)));
    }
    // The same note through a resampler of its own, from its first input sample on, where
    // the mixer's first block took it.
    const std::vector<float> resampled =
        test::StreamedNote(test::Levels(notes[k]), kRate, played.size());
    EXPECT_EQ(mixer.limiter().samples_quieted(), 0U) << "key " << letter;
    EXPECT_EQ(mixer.limiter().samples_clipped(), 0U) << "key " << letter;
    EXPECT_TRUE(played == resampled) << "key " << letter;
  }
}

}  // namespace
}  // namespace velmora::sound
