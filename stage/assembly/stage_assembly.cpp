#include "stage/assembly/stage_assembly.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "stage/movie/stored_movie.h"

namespace velmora::assembly {

void StageAssembly::SoundStarts::StartSound(const player::SoundStart& start) {
  sound_.StartSound(start);
  if (started_) started_(start);
}

player::PlayerHost StageAssembly::HostWith(player::PlayerHost host, player::SoundSink& sound) {
  host.sound = &sound;
  return host;
}

namespace {

sound::MakeNoteOutput OrNoOutput(sound::MakeNoteOutput make_output) {
  if (make_output) return make_output;
  return [](std::span<const std::vector<std::int16_t>>) { return nullptr; };
}

}  // namespace

StageAssembly::StageAssembly(StageSettings settings)
    : sound_(std::move(settings.sound_log), OrNoOutput(std::move(settings.make_output))),
      starts_(sound_, std::move(settings.sound_started)),
      artist_(std::move(settings.font_families)),
      player_(artist_, HostWith(std::move(settings.host), starts_)) {}

std::span<const std::uint8_t> StageAssembly::StoredMovie() { return movie::StoredStageMovie(); }

bool StageAssembly::OpenStoredMovie() {
  const std::span<const std::uint8_t> stored = StoredMovie();
  return player_.OpenBytes({stored.begin(), stored.end()});
}

}  // namespace velmora::assembly
