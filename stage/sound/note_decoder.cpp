#include "stage/sound/note_decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <memory>

#include "stage/sound/worker_shares.h"

namespace velmora::sound {
namespace {

struct HandleDeleter {
  void operator()(mpg123_handle* handle) const { mpg123_delete(handle); }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

// A decoder that takes its input from memory and never trims the stream: the stored
// notes carry no gapless tag, and their layout counts every decoded sample.
Handle OpenDecoder() {
  int status = MPG123_OK;
  Handle handle(mpg123_new(nullptr, &status));
  if (!handle || status != MPG123_OK) return nullptr;
  mpg123_param(handle.get(), MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0.0);
  mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
  // Accept every stream format in 16 bits, so that a stream of another rate or of two
  // channels is reported as such rather than refused as unreadable.
  if (mpg123_format_none(handle.get()) != MPG123_OK) return nullptr;
  const long* rates = nullptr;
  std::size_t rate_count = 0;
  mpg123_rates(&rates, &rate_count);
  for (std::size_t i = 0; i < rate_count; ++i)
    mpg123_format(handle.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_open_feed(handle.get()) != MPG123_OK) return nullptr;
  return handle;
}

}  // namespace

std::string_view ToString(NoteDecodeError error) {
  switch (error) {
    case NoteDecodeError::kNone: return "no error";
    case NoteDecodeError::kDecoderUnavailable: return "the MP3 decoder could not be set up";
    case NoteDecodeError::kEmptyInput: return "no bytes to decode";
    case NoteDecodeError::kNotMp3: return "no MP3 audio in the bytes";
    case NoteDecodeError::kWrongFormat: return "not 11,025 Hz mono audio";
    case NoteDecodeError::kCorruptStream: return "the MP3 stream is corrupt";
    case NoteDecodeError::kWrongLength: return "the note does not decode to 33,408 samples";
  }
  return "unknown error";
}

namespace {

NoteSamples Failed(NoteDecodeError error) {
  NoteSamples result;
  result.error = error;
  return result;
}

// Decodes until the stream ends or more than `limit` samples came out, so that a
// long hostile stream cannot make the decoder fill memory.
NoteSamples Decode(std::span<const std::uint8_t> mp3, std::size_t limit) {
  if (mp3.empty()) return Failed(NoteDecodeError::kEmptyInput);
#if MPG123_API_VERSION < 46
  mpg123_init();  // a no-op from API 46 on, required before it
#endif
  Handle handle = OpenDecoder();
  if (!handle || mpg123_feed(handle.get(), mp3.data(), mp3.size()) != MPG123_OK)
    return Failed(NoteDecodeError::kDecoderUnavailable);

  // Decoded straight into the result, as many frames per read as there is room for.
  constexpr std::size_t kChunk = 4608;
  NoteSamples result;
  result.samples.resize(kNoteDecodedSamples + kChunk);
  std::size_t count = 0;
  bool format_seen = false;
  while (count <= limit) {
    if (result.samples.size() < count + kChunk) result.samples.resize(2 * result.samples.size());
    std::size_t bytes = 0;
    const std::size_t room = result.samples.size() - count;
    const int status = mpg123_read(handle.get(), result.samples.data() + count,
                                   room * sizeof(std::int16_t), &bytes);
    count += std::min(bytes / sizeof(std::int16_t), room);
    if (status == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0;
      int encoding = 0;
      mpg123_getformat(handle.get(), &rate, &channels, &encoding);
      if (rate != kNoteRate || channels != 1 || encoding != MPG123_ENC_SIGNED_16)
        return Failed(NoteDecodeError::kWrongFormat);
      format_seen = true;
    }
    if (status == MPG123_OK || status == MPG123_NEW_FORMAT) continue;
    if (status == MPG123_NEED_MORE || status == MPG123_DONE) break;
    return Failed(format_seen ? NoteDecodeError::kCorruptStream : NoteDecodeError::kNotMp3);
  }
  if (!format_seen || count == 0) return Failed(NoteDecodeError::kNotMp3);
  if (count > limit) return Failed(NoteDecodeError::kWrongLength);
  result.samples.resize(count);
  return result;
}

}  // namespace

NoteSamples DecodeNoteStream(std::span<const std::uint8_t> mp3) {
  return Decode(mp3, kMaxStreamSamples);
}

NoteSamples DecodeNote(std::span<const std::uint8_t> mp3) {
  NoteSamples decoded = Decode(mp3, kNoteDecodedSamples);
  if (!decoded.ok()) return decoded;
  if (decoded.samples.size() != kNoteDecodedSamples) return Failed(NoteDecodeError::kWrongLength);
  decoded.samples.erase(
      decoded.samples.begin() + static_cast<std::ptrdiff_t>(kNoteSeekSamples + kNotePlayedSamples),
      decoded.samples.end());
  decoded.samples.erase(decoded.samples.begin(),
                        decoded.samples.begin() + static_cast<std::ptrdiff_t>(kNoteSeekSamples));
  return decoded;
}

std::vector<NoteSamples> DecodeNotes(std::span<const std::span<const std::uint8_t>> records) {
  std::vector<NoteSamples> notes(records.size());
  const std::size_t workers = WorkerCount(records.size());
  RunShares(workers, [&](std::size_t worker) {
    for (std::size_t i = worker; i < records.size(); i += workers)
      notes[i] = DecodeNote(records[i]);
  });
  // The workers' buffers were sized for decoding and live in the workers' malloc arenas.
  // The notes stay as long as the movie: copied to their exact size on this thread, the
  // workers' arenas empty and can be given back to the system.
  for (NoteSamples& note : notes) {
    if (note.ok())
      note.samples = std::vector<std::int16_t>(note.samples.begin(), note.samples.end());
  }
  return notes;
}

}  // namespace velmora::sound
