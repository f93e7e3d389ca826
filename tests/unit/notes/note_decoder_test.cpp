#include "stage/sound/note_decoder.h"

#include "tests/unit/notes/note_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace velmora::sound {
namespace {

using Bytes = std::vector<std::uint8_t>;
using velmora::notes::testing::ReadNoteFile;

constexpr std::size_t kFrameBytes = 104;

TEST(NoteDecoder, PlayedPartIsTheDecodedStreamFromItsSeekPoint) {
  const Bytes note = ReadNoteFile('M');
  ASSERT_FALSE(note.empty());
  const NoteSamples all = DecodeNoteStream(note);
  const NoteSamples played = DecodeNote(note);
  ASSERT_TRUE(all.ok()) << ToString(all.error);
  ASSERT_TRUE(played.ok()) << ToString(played.error);
  ASSERT_EQ(all.samples.size(), kNoteDecodedSamples);
  ASSERT_EQ(played.samples.size(), kNotePlayedSamples);
  const std::vector<std::int16_t> expected(
      all.samples.begin() + kNoteSeekSamples,
      all.samples.begin() + kNoteSeekSamples + kNotePlayedSamples);
  EXPECT_EQ(played.samples, expected);
}

TEST(NoteDecoder, BankDecodesEveryNoteInItsPlaceEvenWithABadOne) {
  std::vector<Bytes> records;
  for (char letter = 'A'; letter <= 'Z'; ++letter) records.push_back(ReadNoteFile(letter));
  records[7].resize(500);  // H cut short: its error must stay in H's place
  const std::vector<std::span<const std::uint8_t>> spans(records.begin(), records.end());
  const std::vector<NoteSamples> bank = DecodeNotes(spans);
  ASSERT_EQ(bank.size(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const NoteSamples alone = DecodeNote(records[i]);
    EXPECT_EQ(bank[i].error, alone.error) << "note " << i;
    EXPECT_EQ(bank[i].samples, alone.samples) << "note " << i;
  }
  EXPECT_FALSE(bank[7].ok());
  EXPECT_TRUE(bank[8].ok());
}

// Frames patched in place: the stream still decodes, but is not a stored note.
Bytes WithEveryHeaderByte(Bytes note, std::size_t offset, std::uint8_t value) {
  for (std::size_t at = 0; at + kFrameBytes <= note.size(); at += kFrameBytes)
    note[at + offset] = value;
  return note;
}

TEST(NoteDecoder, RejectsInputThatIsNotAStoredNote) {
  const Bytes note = ReadNoteFile('A');
  ASSERT_EQ(note.size(), 58 * kFrameBytes);
  std::mt19937 random(7);
  Bytes noise(6032);
  for (auto& b : noise) b = static_cast<std::uint8_t>(random());
  const Bytes zeros(6032, 0);

  struct Case {
    const char* name;
    Bytes bytes;
    NoteDecodeError expected;
  };
  const std::vector<Case> cases = {
      {"empty", {}, NoteDecodeError::kEmptyInput},
      {"zeros", zeros, NoteDecodeError::kNotMp3},
      {"noise", noise, NoteDecodeError::kNotMp3},
      {"first 57 frames", Bytes(note.begin(), note.end() - kFrameBytes),
       NoteDecodeError::kWrongLength},
      {"two frames", Bytes(note.begin(), note.begin() + 2 * kFrameBytes),
       NoteDecodeError::kWrongLength},
      {"note twice",
       [&] {
         Bytes b = note;
         b.insert(b.end(), note.begin(), note.end());
         return b;
       }(),
       NoteDecodeError::kWrongLength},
      {"two-channel headers", WithEveryHeaderByte(note, 3, 0x00), NoteDecodeError::kWrongFormat},
  };
  for (const Case& c : cases) {
    const NoteSamples result = DecodeNote(c.bytes);
    EXPECT_EQ(result.error, c.expected) << c.name << ": " << ToString(result.error);
    EXPECT_TRUE(result.samples.empty()) << c.name;
  }
}

TEST(NoteDecoder, StreamDecodingStopsAtAMinute) {
  const Bytes note = ReadNoteFile('C');
  ASSERT_FALSE(note.empty());
  Bytes endless;
  const std::size_t copies = kMaxStreamSamples / kNoteDecodedSamples + 1;
  for (std::size_t i = 0; i < copies; ++i) endless.insert(endless.end(), note.begin(), note.end());
  const NoteSamples result = DecodeNoteStream(endless);
  EXPECT_EQ(result.error, NoteDecodeError::kWrongLength);
  EXPECT_TRUE(result.samples.empty());
  // The same stream, a copy shorter, is still read to its end.
  endless.resize(endless.size() - note.size());
  EXPECT_EQ(DecodeNoteStream(endless).samples.size(), (copies - 1) * kNoteDecodedSamples);
}

// Damaged notes must never crash the decoder or hand back a note of the wrong size.
TEST(NoteDecoder, SurvivesDamagedNotes) {
  const Bytes note = ReadNoteFile('Q');
  ASSERT_FALSE(note.empty());
  std::mt19937 random(2024);
  for (int trial = 0; trial < 200; ++trial) {
    Bytes damaged = note;
    const int flips = 1 + trial % 40;
    for (int f = 0; f < flips; ++f) {
      const std::size_t at = random() % damaged.size();
      damaged[at] = static_cast<std::uint8_t>(damaged[at] ^ (1U << (random() % 8)));
    }
    if (trial % 5 == 0) damaged.resize(random() % damaged.size());
    const NoteSamples result = DecodeNote(damaged);
    if (result.ok()) EXPECT_EQ(result.samples.size(), kNotePlayedSamples);
    else EXPECT_TRUE(result.samples.empty());
  }
}

}  // namespace
}  // namespace velmora::sound
