// Fuzz target: the movie's MP3 sound records alone. The input is the MP3 data of one sound
// record: it is decoded whole as a stream, and as a note (the played part only), as the
// player does with every sound record of a movie it opens.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "stage/sound/note_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace velmora::sound;
  const std::span<const uint8_t> mp3(data, size);
  const NoteSamples stream = DecodeNoteStream(mp3);
  const NoteSamples note = DecodeNote(mp3);
  // A note is exactly the played part; a stream never passes its cap.
  if (note.ok() && note.samples.size() != kNotePlayedSamples) std::abort();
  if (stream.ok() && stream.samples.size() > kMaxStreamSamples) std::abort();
  return 0;
}
