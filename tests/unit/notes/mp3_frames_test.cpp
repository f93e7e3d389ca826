/*
 * Checks that splitting an MP3 note into frames and packing them again are inverses, and that each
 * side refuses what it cannot represent. Real notes make the round trip byte for byte, while
 * synthetic frames of chosen sizes probe the bit reservoir, through which a frame's main data may
 * begin in the payload of earlier frames. Single patched bytes then turn a good note into streams
 * the splitter must reject.
 */
#include "tools/make-notes/mp3_frames.h"

#include "stage/sound/note_decoder.h"
#include "tests/unit/notes/note_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace velmora::notes {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::ReadNoteFile;

constexpr std::size_t kPayload = kNoteFrameBytes - 4 - kSideInfoBytes;  // 91 bytes

// A frame whose side information claims `bytes` of main data (part2_3_length in bits).
CodedFrame FrameWith(std::size_t bytes) {
  // The length is a 12-bit field that starts at the second bit of side[1]: seven high bits there
  // and five low bits at the top of side[2]. For 346 bytes it is 2,768 bits, stored as 0x56 and
  // 0x80. Twelve bits allow up to 511 bytes.
  CodedFrame frame;
  const auto bits = static_cast<unsigned>(bytes * 8);
  frame.side[1] = static_cast<std::uint8_t>((bits >> 5) & 0x7FU);
  frame.side[2] = static_cast<std::uint8_t>((bits & 0x1FU) << 3);
  frame.main_data.assign(bytes, static_cast<std::uint8_t>(bytes));
  return frame;
}

TEST(Mp3Frames, StoredNoteSplitsAndRepacksToItself) {
  for (const char letter : {'A', 'E', 'Z'}) {
    const Bytes note = ReadNoteFile(letter);
    const auto frames = SplitFrames(note, 16);
    ASSERT_TRUE(frames.has_value()) << letter;
    ASSERT_EQ(frames->size(), kNoteFrames) << letter;
    const auto packed = RepackFrames(*frames);
    ASSERT_TRUE(packed.has_value()) << letter;
    EXPECT_EQ(*packed, note) << letter;
  }
}

TEST(Mp3Frames, MainDataReachesBackAtMost255Bytes) {
  // Four empty frames leave 364 bytes of room; frame 4 may start 255 bytes before its
  // own payload and run to that payload's end: 255 + 91 = 346 bytes.
  std::vector<CodedFrame> frames(kNoteFrames, FrameWith(0));
  frames[4] = FrameWith(255 + kPayload);
  const auto packed = RepackFrames(frames);
  ASSERT_TRUE(packed.has_value());
  // The back-pointer is the first side-information byte, right after the four-byte header.
  EXPECT_EQ((*packed)[4 * kNoteFrameBytes + 4], 255) << "frame 4's back-pointer";
  EXPECT_EQ((*packed)[4], 0) << "frame 0's back-pointer";
  for (std::size_t f = 0; f < kNoteFrames; ++f)
    for (std::size_t i = 0; i < kNoteFrameHeader.size(); ++i)
      EXPECT_EQ((*packed)[f * kNoteFrameBytes + i], kNoteFrameHeader[i]) << "frame " << f;
  // The split finds every frame's main data where the repack put it.
  const auto again = SplitFrames(*packed, 16);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ((*again)[4].main_data, frames[4].main_data);

  // 347 bytes would still fit in the room before it, so the refusal comes from the 8-bit
  // back-pointer, which cannot exceed 255.
  frames[4] = FrameWith(255 + kPayload + 1);
  EXPECT_FALSE(RepackFrames(frames).has_value()) << "one byte past the reach";
}

TEST(Mp3Frames, RepackRefusesWhatCannotBeAStoredNote) {
  std::vector<CodedFrame> frames(kNoteFrames, FrameWith(kPayload));
  EXPECT_TRUE(RepackFrames(frames).has_value()) << "every frame exactly full";
  frames[0] = FrameWith(kPayload + 1);
  EXPECT_FALSE(RepackFrames(frames).has_value()) << "the first frame has nothing to reach back to";
  frames[0] = FrameWith(kPayload);
  // The nine frames before it are full again, so there is no unused byte to borrow.
  frames[9] = FrameWith(kPayload + 1);
  EXPECT_FALSE(RepackFrames(frames).has_value()) << "no slack left before frame 9";
  // Ten bytes a frame fit easily, which leaves the missing frame as the reason for the refusal.
  EXPECT_FALSE(RepackFrames(std::vector<CodedFrame>(kNoteFrames - 1, FrameWith(10))).has_value());
}

TEST(Mp3Frames, SplitRefusesOtherStreams) {
  const Bytes note = ReadNoteFile('M');
  ASSERT_EQ(note.size(), kNoteFrames * kNoteFrameBytes);
  // Changes one byte in a fresh copy, so the cases do not build on each other.
  auto patched = [&](std::size_t at, std::uint8_t value) {
    Bytes b = note;
    b[at] = value;
    return b;
  };
  EXPECT_FALSE(SplitFrames(Bytes(note.begin(), note.end() - 1), 16).has_value()) << "cut short";
  EXPECT_FALSE(SplitFrames(patched(kNoteFrameBytes, 0x00), 16).has_value()) << "lost sync";
  EXPECT_FALSE(SplitFrames(patched(1, 0xE2), 16).has_value()) << "with CRC";
  EXPECT_FALSE(SplitFrames(patched(3, 0x00), 16).has_value()) << "stereo";
  EXPECT_FALSE(SplitFrames(patched(2, 0x24), 16).has_value()) << "12,000 Hz";
  EXPECT_FALSE(SplitFrames(patched(2, 0xF0), 16).has_value()) << "bit-rate index 15";
  EXPECT_FALSE(SplitFrames(patched(4, 200), 16).has_value())
      << "first frame reaching before the stream";
}

}  // namespace
}  // namespace velmora::notes
