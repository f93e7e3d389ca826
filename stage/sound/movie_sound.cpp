#include "stage/sound/movie_sound.h"

#include <set>

// __GLIBC__ comes with the C library's headers, so it is tested after them.
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "stage/sound/note_decoder.h"

namespace velmora::sound {

namespace {

// The SWF rate code of 11,025 Hz.
constexpr uint8_t kRate11025 = 1;

}  // namespace

MovieSound::MovieSound(std::function<void(const std::string&)> log, MakeNoteOutput make_output)
    : log_(std::move(log)), make_output_(std::move(make_output)) {}

MovieSound::~MovieSound() = default;

void MovieSound::Log(const std::string& line) const {
  if (log_) log_(line);
}

void MovieSound::MovieOpened(const swf::Movie& movie) {
  output_.reset();  // the last movie's device goes before a new one opens
  notes_.clear();
  note_of_sound_.clear();

  std::set<uint16_t> seen;
  std::vector<const swf::DefineSound*> candidates;
  std::vector<std::span<const uint8_t>> records;
  for (const swf::Tag& tag : movie.tags) {
    const auto* sound = tag.Get<swf::DefineSound>();
    // A second definition of an id is ignored, as for every character.
    if (sound == nullptr || !seen.insert(sound->id).second) continue;
    if (sound->format != swf::SoundFormat::kMp3 || sound->rate != kRate11025 || sound->stereo) {
      Log("sound " + std::to_string(sound->id) +
          " is not an 11,025 Hz mono MP3 note: it will not play");
      continue;
    }
    candidates.push_back(sound);
    records.emplace_back(sound->data);
  }
  if (records.empty()) return;

  std::vector<NoteSamples> decoded = DecodeNotes(records);
  for (std::size_t i = 0; i < decoded.size() && i < candidates.size(); ++i) {
    if (!decoded[i].ok()) {
      Log("sound " + std::to_string(candidates[i]->id) + " does not decode as a note (" +
          std::string(ToString(decoded[i].error)) + "): it will not play");
      continue;
    }
    note_of_sound_[candidates[i]->id] = notes_.size();
    notes_.push_back(std::move(decoded[i].samples));
  }
  if (!notes_.empty()) output_ = make_output_(notes_);
  if (output_ && !output_->silence_reason().empty()) Log(output_->silence_reason());
  ReleaseScratch();
}

void MovieSound::ReleaseScratch() {
#if defined(__GLIBC__)
  // Decoding ran on worker threads and made and dropped many buffers; what is free now in
  // the middle of the heap stays resident until glibc is asked to give it back. It is asked
  // once, as opening is a one-off burst.
  malloc_trim(0);
#endif
}

std::optional<std::size_t> MovieSound::NoteOf(uint16_t sound_id) const {
  auto it = note_of_sound_.find(sound_id);
  if (it == note_of_sound_.end()) return std::nullopt;
  return it->second;
}

void MovieSound::StartSound(const player::SoundStart& start) {
  // Sounds that did not decode were logged at open; their starts pass in silence.
  const auto note = NoteOf(start.sound_id);
  if (note && output_) output_->Start(*note, start.frame);
}

}  // namespace velmora::sound
