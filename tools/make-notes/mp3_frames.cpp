/*
 * Converts layer III streams between two layouts of the bit reservoir. Splitting joins the bytes
 * after each frame's side information into one run, then cuts out the piece that each frame's
 * back-pointer and bit length describe. Repacking places such pieces in a new run of 91-byte slots
 * and writes fresh headers and back-pointers around it. Both give up with an empty optional
 * instead of a partial result.
 */
#include "tools/make-notes/mp3_frames.h"

#include <algorithm>

namespace velmora::notes {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::size_t kPayloadBytes = kNoteFrameBytes - 4 - kSideInfoBytes;

}  // namespace

std::optional<std::vector<CodedFrame>> SplitFrames(std::span<const std::uint8_t> mp3,
                                                   int free_format_kbps) {
  static constexpr std::array<int, 15> kRates{0,  8,  16, 24,  32,  40,  48, 56,
                                              64, 80, 96, 112, 128, 144, 160};
  std::vector<CodedFrame> frames;
  Bytes payload;  // every frame's bytes after its side info, back to back
  std::vector<std::size_t> payload_start;
  std::size_t at = 0;
  while (at + 4 + kSideInfoBytes <= mp3.size()) {
    if (mp3[at] != 0xFF || mp3[at + 1] != 0xE3) return std::nullopt;  // MPEG-2.5 layer III, no CRC
    if ((mp3[at + 2] & 0x0CU) != 0 || (mp3[at + 3] & 0xC0U) != 0xC0)
      return std::nullopt;  // 11,025 Hz, mono
    const std::size_t index = mp3[at + 2] >> 4U;
    if (index >= kRates.size()) return std::nullopt;
    const int rate = index == 0 ? free_format_kbps : kRates[index];
    // A frame codes 576 samples, so it takes 72 * bit rate / sample rate bytes, rounded down: 16
    // kbit/s gives 1,152,000 / 11,025 = 104.
    const std::size_t length =
        static_cast<std::size_t>(72000 * rate / 11025) + ((mp3[at + 2] >> 1U) & 1U);
    // The lower bound also keeps the loop moving and the payload range below from running
    // backwards.
    if (length < 4 + kSideInfoBytes || at + length > mp3.size()) return std::nullopt;
    CodedFrame frame;
    std::copy_n(mp3.begin() + static_cast<std::ptrdiff_t>(at + 4), kSideInfoBytes,
                frame.side.begin());
    // Back-pointers count payload bytes only, skipping headers and side information, so starts are
    // kept as payload offsets.
    payload_start.push_back(payload.size());
    payload.insert(payload.end(),
                   mp3.begin() + static_cast<std::ptrdiff_t>(at + 4 + kSideInfoBytes),
                   mp3.begin() + static_cast<std::ptrdiff_t>(at + length));
    frames.push_back(frame);
    at += length;
  }
  if (at != mp3.size()) return std::nullopt;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const auto& side = frames[f].side;
    const std::size_t back = side[0];
    // The 12-bit length in bits follows the 8-bit back-pointer and one private bit, so it
    // straddles two bytes.
    const unsigned bits = ((static_cast<unsigned>(side[1]) & 0x7FU) << 5) |
                          (static_cast<unsigned>(side[2]) >> 3);
    const std::size_t bytes = (bits + 7) / 8;
    if (back > payload_start[f] || payload_start[f] - back + bytes > payload.size())
      return std::nullopt;
    const std::size_t from = payload_start[f] - back;
    frames[f].main_data.assign(payload.begin() + static_cast<std::ptrdiff_t>(from),
                               payload.begin() + static_cast<std::ptrdiff_t>(from + bytes));
  }
  return frames;
}

std::optional<Bytes> RepackFrames(const std::vector<CodedFrame>& frames) {
  if (frames.size() != kNoteFrames) return std::nullopt;
  Bytes payload(kNoteFrames * kPayloadBytes, 0);
  std::vector<std::size_t> begin(kNoteFrames);
  std::size_t next = 0;
  for (std::size_t f = 0; f < kNoteFrames; ++f) {
    const std::size_t own = f * kPayloadBytes;
    const std::size_t reach = own > 255 ? own - 255 : 0;
    // If frame 0 holds 60 bytes, frame 1 starts at 60 with a back-pointer of 91 - 60 = 31. From
    // frame 3 on, the 255-byte reach can force a gap.
    const std::size_t at = std::max(next, reach);
    const std::size_t length = frames[f].main_data.size();
    if (at > own || at + length > own + kPayloadBytes) return std::nullopt;
    if (f == 0 && at != 0) return std::nullopt;
    std::copy(frames[f].main_data.begin(), frames[f].main_data.end(),
              payload.begin() + static_cast<std::ptrdiff_t>(at));
    begin[f] = own - at;
    next = at + length;
  }
  Bytes out;
  out.reserve(kNoteFrames * kNoteFrameBytes);
  for (std::size_t f = 0; f < kNoteFrames; ++f) {
    out.insert(out.end(), kNoteFrameHeader.begin(), kNoteFrameHeader.end());
    auto side = frames[f].side;
    // Only the back-pointer changes; it fits a byte because no piece starts before its reach.
    side[0] = static_cast<std::uint8_t>(begin[f]);
    out.insert(out.end(), side.begin(), side.end());
    const auto from = payload.begin() + static_cast<std::ptrdiff_t>(f * kPayloadBytes);
    out.insert(out.end(), from, from + static_cast<std::ptrdiff_t>(kPayloadBytes));
  }
  return out;
}

}  // namespace velmora::notes
