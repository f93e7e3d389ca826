#pragma once
// One stage put together: the player, the cairo artist that draws and hit-tests its
// characters and the sound adapter that plays its notes, joined in the order each needs the
// others, with the movie the program stores. The program (through its stage view), the
// sound benchmark and the note checker all make their stage here.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>

#include "stage/player/player.h"
#include "stage/render/cairo_artist.h"
#include "stage/sound/device_note_output.h"
#include "stage/sound/movie_sound.h"

namespace velmora::assembly {

struct StageSettings {
  // The player's diagnostics, trace and web links, and its script limits. Its sound is the
  // stage's own: a sound set here is not used.
  player::PlayerHost host;
  // Where the notes are played: the audio device, unless a test or a benchmark stands in.
  // Empty: they are not played.
  sound::MakeNoteOutput make_output = sound::DeviceNoteOutput::Make;
  // The sound's diagnostics (a note that does not decode, a device that does not open).
  std::function<void(const std::string&)> sound_log;
  // The font families of the device fonts a movie names (the artist's lookup).
  render::FontFamilies font_families;
  // Told each sound start once the sound output has it. May be empty.
  std::function<void(const player::SoundStart&)> sound_started;
};

class StageAssembly {
 public:
  explicit StageAssembly(StageSettings settings);
  StageAssembly(const StageAssembly&) = delete;
  StageAssembly& operator=(const StageAssembly&) = delete;

  // The movie the program stores (vlmr.swf, built with the program).
  static std::span<const std::uint8_t> StoredMovie();
  // Opens the stored movie; when it does not play, the player's cant_show_reason() says why.
  bool OpenStoredMovie();

  player::Player& player() { return player_; }
  const player::Player& player() const { return player_; }
  render::CairoArtist& Artist() { return artist_; }
  sound::MovieSound& Sound() { return sound_; }

 private:
  // Between the player and the sound: each start goes to the sound, then to the listener.
  class SoundStarts final : public player::SoundSink {
   public:
    SoundStarts(sound::MovieSound& sound, std::function<void(const player::SoundStart&)> started)
        : sound_(sound), started_(std::move(started)) {}
    void MovieOpened(const swf::Movie& movie) override { sound_.MovieOpened(movie); }
    void StartSound(const player::SoundStart& start) override;

   private:
    sound::MovieSound& sound_;
    std::function<void(const player::SoundStart&)> started_;
  };

  static player::PlayerHost HostWith(player::PlayerHost host, player::SoundSink& sound);

  // In this order: the player, made last, goes first, before what it draws and sounds with.
  sound::MovieSound sound_;
  SoundStarts starts_;
  render::CairoArtist artist_;
  player::Player player_;
};

}  // namespace velmora::assembly
