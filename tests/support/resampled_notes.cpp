#include "tests/support/resampled_notes.h"

#include <soxr.h>

#include <stdexcept>
#include <string>

#include "stage/sound/note_format.h"
#include "stage/sound/worker_shares.h"

namespace velmora::test {

std::size_t ResampledLength(std::size_t samples, int output_rate) {
  const auto rate = static_cast<std::uint64_t>(output_rate);
  return static_cast<std::size_t>((samples * rate + sound::kNoteRate / 2) / sound::kNoteRate);
}

namespace {

// One resampler serves several notes in turn: soxr_clear keeps its filter and forgets the
// previous note's samples.
class Resampler {
 public:
  explicit Resampler(int output_rate) {
    // Rounded, not dithered: the same note always gives the same samples, and silence stays
    // silence.
    soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    io.flags |= SOXR_NO_DITHER;
    // High quality is 20-bit precision, beyond what 16-bit notes carry.
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    soxr_ = soxr_create(sound::kNoteRate, output_rate, 1, &error, &io, &quality, nullptr);
    if (error != nullptr) throw std::runtime_error(std::string("soxr_create: ") + error);
  }
  ~Resampler() { soxr_delete(soxr_); }
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  // Fills `out` completely: the whole input, then the flush that drains the filter's tail.
  void Run(std::span<const std::int16_t> in, std::span<std::int16_t> out) {
    soxr_clear(soxr_);
    const std::int16_t* next = in.data();
    std::size_t left = in.size();
    std::size_t done = 0;
    while (done < out.size()) {
      std::size_t used = 0;
      std::size_t made = 0;
      // A null input tells soxr that the note has ended, so it drains what it holds.
      const bool draining = left == 0;
      const soxr_error_t error = soxr_process(soxr_, draining ? nullptr : next, left, &used,
                                              out.data() + done, out.size() - done, &made);
      if (error != nullptr) throw std::runtime_error(std::string("soxr_process: ") + error);
      next += used;
      left -= used;
      done += made;
      if (draining && made == 0) break;
    }
    // Should soxr deliver less than the computed length, the rest stays silent, so every
    // note still has exactly its computed length.
    for (std::size_t i = done; i < out.size(); ++i) out[i] = 0;
  }

 private:
  soxr_t soxr_ = nullptr;
};

}  // namespace

std::vector<std::vector<std::int16_t>> ResampleNotes(
    std::span<const std::vector<std::int16_t>> notes, int output_rate) {
  if (output_rate <= 0) throw std::invalid_argument("output rate must be positive");
  // The notes are allocated here, on the calling thread: made by the workers they would stay
  // in the workers' own malloc arenas, where the decoders' freed scratch around them could
  // not be given back to the system.
  std::vector<std::vector<std::int16_t>> resampled;
  resampled.reserve(notes.size());
  for (const std::vector<std::int16_t>& note : notes) {
    resampled.emplace_back(ResampledLength(note.size(), output_rate));
  }
  // Resampling a whole bank is some 20 ms of work for one core, so it is spread over a few
  // cores. Each worker has its own resampler and its own notes.
  const std::size_t workers = sound::WorkerCount(notes.size());
  sound::RunShares(workers, [&](std::size_t worker) {
    Resampler resampler(output_rate);
    for (std::size_t i = worker; i < notes.size(); i += workers) {
      resampler.Run(notes[i], resampled[i]);
    }
  });
  return resampled;
}

sound::NoteBank ResampledBank(std::span<const std::vector<std::int16_t>> notes, int output_rate) {
  return {ResampleNotes(notes, output_rate), output_rate};
}

}  // namespace velmora::test
