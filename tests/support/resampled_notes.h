// Notes resampled whole with libsoxr, for tests and benchmarks that want a bank at a device's
// rate (the program keeps its notes at their own rate and resamples its live mix instead).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "stage/sound/note_bank.h"

namespace velmora::test {

// The sample count a note of `samples` samples at kNoteRate has at `output_rate`.
std::size_t ResampledLength(std::size_t samples, int output_rate);

// Every note (in key order) resampled from kNoteRate to output_rate at high quality. Each
// keeps its duration: n samples become ResampledLength(n, output_rate).
std::vector<std::vector<std::int16_t>> ResampleNotes(
    std::span<const std::vector<std::int16_t>> notes, int output_rate);

// A bank of those notes at output_rate.
sound::NoteBank ResampledBank(std::span<const std::vector<std::int16_t>> notes, int output_rate);

}  // namespace velmora::test
