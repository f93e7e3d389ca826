// The shape of a stored note: its rate and which of its decoded samples are played.
#pragma once

#include <cstddef>

namespace velmora::sound {

// Mono 16-bit samples, 11,025 a second, as decoded and as kept in the bank.
inline constexpr int kNoteRate = 11025;

// 58 MP3 frames that decode to 33,408 samples, of which samples 1,633 .. 32,160 are the
// note that is played.
inline constexpr std::size_t kNoteDecodedSamples = 33408;
inline constexpr std::size_t kNoteSeekSamples = 1633;
inline constexpr std::size_t kNotePlayedSamples = 30528;

}  // namespace velmora::sound
