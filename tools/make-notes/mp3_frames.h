#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velmora::notes {

// The frame form of a stored note: MPEG-2.5 layer III, 16 kbit/s, 11,025 Hz, one
// channel, never padded, so every frame is 104 bytes.
inline constexpr std::size_t kNoteFrames = 58;
inline constexpr std::size_t kNoteFrameBytes = 104;
inline constexpr std::array<std::uint8_t, 4> kNoteFrameHeader{0xFF, 0xE3, 0x20, 0xC0};
inline constexpr std::size_t kSideInfoBytes = 9;  // layer III side information, one channel

// One frame as the decoder sees it: its side information and its own main data,
// wherever the bit reservoir had put that.
struct CodedFrame {
  std::array<std::uint8_t, kSideInfoBytes> side{};
  std::vector<std::uint8_t> main_data;
};

// Splits a stream of MPEG-2.5 layer III frames at 11,025 Hz, one channel (padded or
// not), and gathers each frame's main data. Free-format frames (bit-rate index 0) are
// taken to be of `free_format_kbps`. Nothing when the bytes are not such a stream.
std::optional<std::vector<CodedFrame>> SplitFrames(std::span<const std::uint8_t> mp3,
                                                   int free_format_kbps);

// Lays 58 frames out again as the stored note's 104-byte frames: each frame's main data
// as early as the back-pointer's 255-byte reach allows, the first frame's back-pointer
// 0, the spare bytes zero. The coded audio is unchanged, so the stream decodes to the
// same samples. Nothing when some frame's main data cannot fit.
std::optional<std::vector<std::uint8_t>> RepackFrames(const std::vector<CodedFrame>& frames);

}  // namespace velmora::notes
