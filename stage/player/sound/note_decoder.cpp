#include "stage/player/sound/note_decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <array>
#include <memory>

namespace velmora::player {
namespace {

struct HandleDeleter {
  void operator()(mpg123_handle* handle) const { mpg123_delete(handle); }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

// A decoder that takes its input from memory and never trims the stream: the stored
// notes carry no gapless tag, and their layout counts every decoded sample.
Handle open_decoder() {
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

std::string_view to_string(NoteDecodeError error) {
  switch (error) {
    case NoteDecodeError::none: return "no error";
    case NoteDecodeError::decoder_unavailable: return "the MP3 decoder could not be set up";
    case NoteDecodeError::empty_input: return "no bytes to decode";
    case NoteDecodeError::not_mp3: return "no MP3 audio in the bytes";
    case NoteDecodeError::wrong_format: return "not 11,025 Hz mono audio";
    case NoteDecodeError::corrupt_stream: return "the MP3 stream is corrupt";
    case NoteDecodeError::wrong_length: return "the note does not decode to 33,408 samples";
  }
  return "unknown error";
}

NoteSamples decode_note_stream(std::span<const std::uint8_t> mp3) {
  NoteSamples result;
  if (mp3.empty()) {
    result.error = NoteDecodeError::empty_input;
    return result;
  }
#if MPG123_API_VERSION < 46
  mpg123_init();  // a no-op from API 46 on, required before it
#endif
  Handle handle = open_decoder();
  if (!handle) {
    result.error = NoteDecodeError::decoder_unavailable;
    return result;
  }
  if (mpg123_feed(handle.get(), mp3.data(), mp3.size()) != MPG123_OK) {
    result.error = NoteDecodeError::decoder_unavailable;
    return result;
  }

  result.samples.reserve(kNoteDecodedSamples);
  std::array<std::int16_t, 2304> buffer{};
  bool format_seen = false;
  for (;;) {
    std::size_t bytes = 0;
    const int status = mpg123_read(handle.get(), buffer.data(), sizeof buffer, &bytes);
    if (status == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0;
      int encoding = 0;
      mpg123_getformat(handle.get(), &rate, &channels, &encoding);
      if (rate != kNoteSampleRate || channels != 1 || encoding != MPG123_ENC_SIGNED_16) {
        result.error = NoteDecodeError::wrong_format;
        result.samples.clear();
        return result;
      }
      format_seen = true;
    }
    const auto count = static_cast<std::ptrdiff_t>(std::min(bytes, sizeof buffer) / sizeof(std::int16_t));
    result.samples.insert(result.samples.end(), buffer.begin(), buffer.begin() + count);
    if (status == MPG123_OK || status == MPG123_NEW_FORMAT) continue;
    if (status == MPG123_NEED_MORE || status == MPG123_DONE) break;
    result.error = format_seen ? NoteDecodeError::corrupt_stream : NoteDecodeError::not_mp3;
    result.samples.clear();
    return result;
  }
  if (!format_seen || result.samples.empty()) {
    result.error = NoteDecodeError::not_mp3;
    result.samples.clear();
  }
  return result;
}

NoteSamples decode_note(std::span<const std::uint8_t> mp3) {
  NoteSamples decoded = decode_note_stream(mp3);
  if (!decoded.ok()) return decoded;
  if (decoded.samples.size() != kNoteDecodedSamples) {
    decoded.error = NoteDecodeError::wrong_length;
    decoded.samples.clear();
    return decoded;
  }
  const auto first = decoded.samples.begin() + static_cast<std::ptrdiff_t>(kNoteSeekSamples);
  std::vector<std::int16_t> played(first, first + static_cast<std::ptrdiff_t>(kNotePlayedSamples));
  decoded.samples = std::move(played);
  return decoded;
}

}  // namespace velmora::player
