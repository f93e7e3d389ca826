// Decoding the stored MP3 notes into their played samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "stage/sound/note_format.h"

namespace velmora::sound {

// A stream that decodes to more than this (a minute) is refused as not a note.
inline constexpr std::size_t kMaxStreamSamples = 60 * static_cast<std::size_t>(kNoteRate);

enum class NoteDecodeError {
  kNone,
  kDecoderUnavailable,  // libmpg123 could not be set up
  kEmptyInput,
  kNotMp3,         // no decodable MPEG audio frame in the bytes
  kWrongFormat,    // decodes, but not 11,025 Hz mono
  kCorruptStream,  // the decoder gave up part way through
  kWrongLength,    // decodes to a sample count other than 33,408 (or over a minute)
};

std::string_view ToString(NoteDecodeError error);

struct NoteSamples {
  NoteDecodeError error = NoteDecodeError::kNone;
  std::vector<std::int16_t> samples;

  bool ok() const { return error == NoteDecodeError::kNone; }
};

// Every sample the MP3 bytes decode to (gapless trimming off), whatever their count up
// to kMaxStreamSamples, as long as they are 11,025 Hz mono. For checking a note's coding.
NoteSamples DecodeNoteStream(std::span<const std::uint8_t> mp3);

// The played part of one stored note: exactly 30,528 samples, or an error when the
// bytes do not decode to exactly 33,408 samples of 11,025 Hz mono.
NoteSamples DecodeNote(std::span<const std::uint8_t> mp3);

// The played parts of several notes, in order, decoded on a few cores at once (the bank
// is decoded whole when the movie opens).
std::vector<NoteSamples> DecodeNotes(std::span<const std::span<const std::uint8_t>> records);

}  // namespace velmora::sound
