// score-wav: plays a letter score through the note bank into a WAV file at a steady tempo,
// so that anyone can listen whether a transcription sounds like its song.
//
//   score-wav [--beat MS] [--gain DB] [--notes DIR] (--song POSITION | --file SCORE) OUT.wav
//
// Every key letter or chord group takes one beat (300 ms unless told), a phrase break one
// beat of rest and a section break three; the last note rings out in full. The notes ring
// for almost three seconds, so at a brisk tempo many sound at once: they are mixed 6 dB
// below their stored level unless told, so that the mix stays clear of the soft clip.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "songbook/catalogue.h"
#include "stage/sound/note_bank.h"
#include "stage/sound/note_decoder.h"
#include "stage/sound/offline_render.h"
#include "tools/score-wav/score_timing.h"

namespace {

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// 16-bit mono PCM in a RIFF WAVE file.
bool WriteWav(const std::string& path, std::span<const float> samples, int rate) {
  const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + data_bytes);
  for (char c : std::string_view("RIFF")) out.push_back(static_cast<std::uint8_t>(c));
  PutLe(out, 36 + data_bytes, 4);
  for (char c : std::string_view("WAVEfmt ")) out.push_back(static_cast<std::uint8_t>(c));
  PutLe(out, 16, 4);  // format chunk size
  PutLe(out, 1, 2);   // PCM
  PutLe(out, 1, 2);   // mono
  PutLe(out, static_cast<std::uint32_t>(rate), 4);
  PutLe(out, static_cast<std::uint32_t>(rate) * 2, 4);  // bytes a second
  PutLe(out, 2, 2);                                     // bytes a frame
  PutLe(out, 16, 2);                                    // bits a sample
  for (char c : std::string_view("data")) out.push_back(static_cast<std::uint8_t>(c));
  PutLe(out, data_bytes, 4);
  for (float s : samples) {
    const long v = std::lround(std::clamp(s, -1.0F, 1.0F) * 32767.0F);
    PutLe(out, static_cast<std::uint32_t>(static_cast<std::int16_t>(v)) & 0xffffU, 2);
  }
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}

int Usage() {
  std::fprintf(
      stderr,
      "usage: score-wav [--beat MS] [--gain DB] [--notes DIR] (--song POSITION | --file SCORE) OUT.wav\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int beat_ms = 300;
  double gain_db = -6.0;
  std::string notes_dir = VELMORA_NOTES_DIR;
  std::string score;
  bool have_score = false;
  std::string out_path;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--beat" && has_value) {
      beat_ms = std::atoi(argv[++i]);
    } else if (arg == "--gain" && has_value) {
      gain_db = std::atof(argv[++i]);
    } else if (arg == "--notes" && has_value) {
      notes_dir = argv[++i];
    } else if (arg == "--song" && has_value) {
      const velmora::songbook::SongEntry* song = velmora::songbook::FindSong(std::atoi(argv[++i]));
      if (song == nullptr) return Usage();
      if (!song->transcribed()) {
        std::fprintf(stderr, "score-wav: song %d (%s) is not transcribed yet\n", song->position,
                     std::string(song->title).c_str());
        return 1;
      }
      score = std::string(song->score);
      have_score = true;
    } else if (arg == "--file" && has_value) {
      const std::vector<std::uint8_t> bytes = ReadFile(argv[++i]);
      score.assign(bytes.begin(), bytes.end());
      have_score = true;
    } else if (out_path.empty() && !arg.starts_with("--")) {
      out_path = arg;
    } else {
      return Usage();
    }
  }
  if (!have_score || out_path.empty() || beat_ms <= 0) return Usage();

  std::vector<std::vector<std::uint8_t>> files;
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    files.push_back(ReadFile(notes_dir + "/" + letter + ".mp3"));
  }
  const std::vector<std::span<const std::uint8_t>> records(files.begin(), files.end());
  std::vector<velmora::sound::NoteSamples> decoded = velmora::sound::DecodeNotes(records);
  std::vector<std::vector<std::int16_t>> notes;
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    if (!decoded[i].ok()) {
      std::fprintf(stderr, "score-wav: note %c in %s: %s\n", static_cast<char>('a' + i),
                   notes_dir.c_str(), std::string(ToString(decoded[i].error)).c_str());
      return 1;
    }
    notes.push_back(std::move(decoded[i].samples));
  }
  const double gain = std::pow(10.0, gain_db / 20.0);
  for (std::vector<std::int16_t>& note : notes) {
    for (std::int16_t& s : note) {
      s = static_cast<std::int16_t>(std::clamp(std::lround(s * gain), -32768L, 32767L));
    }
  }
  const velmora::sound::NoteBank bank(notes, velmora::sound::kNoteRate);

  const std::vector<velmora::score_wav::Placement> placed = velmora::score_wav::PlaceNotes(score);
  if (placed.empty()) {
    std::fprintf(stderr, "score-wav: the score has no notes\n");
    return 1;
  }
  const std::size_t beat_samples =
      static_cast<std::size_t>(beat_ms) * static_cast<std::size_t>(bank.rate()) / 1000;
  std::vector<velmora::sound::TimedStart> starts;
  std::size_t length = 0;
  for (const velmora::score_wav::Placement& p : placed) {
    for (int key : p.keys) {
      const std::size_t at = static_cast<std::size_t>(p.beat) * beat_samples;
      starts.push_back({at, static_cast<std::size_t>(key)});
      length = std::max(length, at + bank.note(static_cast<std::size_t>(key)).size());
    }
  }
  const std::vector<float> mix = velmora::sound::RenderOffline(bank, starts, length);
  if (!WriteWav(out_path, mix, bank.rate())) {
    std::fprintf(stderr, "score-wav: could not write %s\n", out_path.c_str());
    return 1;
  }
  std::printf("%s: %zu notes on %d beats, %.1f s\n", out_path.c_str(), starts.size(),
              placed.back().beat + 1, static_cast<double>(length) / bank.rate());
  return 0;
}
