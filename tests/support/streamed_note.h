// Notes for sound tests and benchmarks: a note's samples on the mix's scale, and a note
// streamed through a fresh StreamResampler as the live mix streams its mix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora::test {

// A note's 16-bit samples on the mix's scale (1.0 is full scale), as the mixer adds them.
std::vector<float> Levels(std::span<const std::int16_t> samples);

// The first `length` outputs of a fresh StreamResampler from kNoteRate to `output_rate`, fed
// `at` silent input samples, then `note` (or any mix at the notes' rate), then silence for as
// long as it asks: what the live mix's resampler makes of a note started on its input sample
// `at`, when nothing else sounds.
std::vector<float> StreamedNote(std::span<const float> note, int output_rate, std::size_t length,
                                std::size_t at = 0);

}  // namespace velmora::test
