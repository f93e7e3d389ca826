// The mixer against the real recordings: a note played alone reaches the output as stored.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "stage/player/sound/note_decoder.h"
#include "stage/player/sound/soft_clip.h"
#include "stage/player/sound/sound_bank.h"
#include "tests/unit/notes/note_file.h"

namespace velmora::sound {
namespace {

TEST(StoredNotes, EachNotePlayedAloneIsNeverBentByTheSoftClip) {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const player::NoteSamples note = player::decode_note(notes::testing::read_note_file(letter));
    ASSERT_TRUE(note.ok()) << letter;
    int peak = 0;
    for (std::int16_t s : note.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    const float level = static_cast<float>(peak) * kSampleScale;
    EXPECT_LT(level, kSoftClipKnee) << "key " << letter;
    EXPECT_EQ(SoftClip(level), level) << "key " << letter;
  }
}

}  // namespace
}  // namespace velmora::sound
