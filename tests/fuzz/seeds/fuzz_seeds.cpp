// Writes the fuzz targets' generated seeds: the stored stage movie and the small test movies,
// each wrapped in the input form of the target that reads it, so that every target starts
// from real movies (the committed corpus folders hold the findings and hand-made cases).
// Movies are written uncompressed, so that a mutation changes the movie's structure rather
// than breaking its zlib stream. The script target gets the stage's skeleton: its timelines,
// objects and scripts with every drawing a plain box and no pictures or sounds, small enough
// to run a thousand times a second; the render target gets each of the stage's drawings as a
// small movie of its own, with the pictures and fonts it may use.
//
//   fuzz_seeds OUT_FOLDER MOVIE...   (the stored stage movie is always added)

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "stage/movie/stored_movie.h"
#include "stage/swf/movie.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
namespace swf = velmora::swf;

void Write(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

Bytes Uncompressed(swf::Movie movie) {
  movie.compressed = false;
  auto bytes = swf::WriteMovie(movie);
  return bytes ? bytes.value() : Bytes{};
}

swf::Movie Skeleton(swf::Movie movie) {
  std::vector<swf::Tag> kept;
  for (swf::Tag& tag : movie.tags) {
    if (tag.Get<swf::DefineSound>() || tag.Get<swf::DefineBitsLossless>()) continue;
    if (auto* shape = tag.Get<swf::DefineShape>()) {
      const swf::Rect b = shape->bounds;
      swf::Shape box;
      box.styles.fills.push_back(swf::SolidFill{});
      swf::StyleChange start;
      start.move_to = swf::Point{b.x_min, b.y_min};
      start.fill_style1 = 1;
      box.records = {
          start, swf::StraightEdge{b.x_max - b.x_min, 0}, swf::StraightEdge{0, b.y_max - b.y_min},
          swf::StraightEdge{b.x_min - b.x_max, 0}, swf::StraightEdge{0, b.y_min - b.y_max}};
      shape->shape = std::move(box);
    }
    kept.push_back(std::move(tag));
  }
  movie.tags = std::move(kept);
  return movie;
}

// Every drawing of the movie (shape, morph shape, text) as a movie of its own: the pictures
// and fonts defined before it, the drawing, placed once (a morph half-way).
std::vector<std::pair<std::string, swf::Movie>> Drawings(const swf::Movie& movie) {
  std::vector<swf::Tag> shared;
  std::vector<std::pair<std::string, swf::Movie>> drawings;
  for (const swf::Tag& tag : movie.tags) {
    if (tag.Get<swf::DefineBitsLossless>() || tag.Get<swf::DefineFont2>()) {
      shared.push_back(tag);
      continue;
    }
    std::optional<uint16_t> id;
    if (auto* shape = tag.Get<swf::DefineShape>()) id = shape->id;
    if (auto* morph = tag.Get<swf::DefineMorphShape>()) id = morph->id;
    if (auto* text = tag.Get<swf::DefineText>()) id = text->id;
    if (!id) continue;
    swf::Movie one;
    one.frame_rect = movie.frame_rect;
    one.frame_count = 1;
    one.tags = shared;
    one.tags.push_back(tag);
    swf::PlaceObject2 place;
    place.depth = 1;
    place.character_id = *id;
    if (tag.Get<swf::DefineMorphShape>()) place.ratio = 32768;
    one.tags.push_back(place);
    one.tags.push_back(swf::ShowFrame{});
    one.tags.push_back(swf::EndTag{});
    drawings.emplace_back("stage-" + std::to_string(*id), std::move(one));
  }
  return drawings;
}

// Input of the script target: mode 0, the 24-bit length, the movie, then events that play
// past the loading screen, hold and release a letter and click the stage.
Bytes ScriptInput(const Bytes& movie) {
  Bytes in{0, static_cast<uint8_t>(movie.size() & 0xFF),
           static_cast<uint8_t>((movie.size() >> 8) & 0xFF),
           static_cast<uint8_t>(movie.size() >> 16)};
  in.insert(in.end(), movie.begin(), movie.end());
  const Bytes events = {0, 0,   0, 0,   0, 0,   0, 0,  // four frames
                        4, 100, 5, 100,                // press and release in the stage
                        1, 'S', 0, 0,   2, 'S',        // S down, a frame, S up
                        3, 120, 4, 120, 5, 120,        // over, press, release a key
                        0, 0};
  in.insert(in.end(), events.begin(), events.end());
  return in;
}

// Input of the render target: draw after four frames, pointer over the middle.
Bytes RenderInput(const Bytes& movie) {
  Bytes in{0x14};
  in.insert(in.end(), movie.begin(), movie.end());
  return in;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: fuzz_seeds OUT_FOLDER MOVIE...\n");
    return 2;
  }
  const fs::path out = argv[1];
  auto stage = swf::ReadMovie(velmora::movie::StoredStageMovie());
  if (!stage) {
    std::fprintf(stderr, "fuzz_seeds: the stored movie does not read: %s\n",
                 stage.error().message().c_str());
    return 1;
  }
  std::vector<std::pair<std::string, Bytes>> movies;
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "fuzz_seeds: cannot read %s\n", argv[i]);
      return 1;
    }
    movies.emplace_back(fs::path(argv[i]).stem().string(),
                        Bytes((std::istreambuf_iterator<char>(in)), {}));
  }
  for (const char* target : {"player_script_fuzz", "player_render_fuzz"}) {
    fs::create_directories(out / target);
  }
  for (const auto& [name, movie] : movies) {
    Write(out / "player_script_fuzz" / name, ScriptInput(movie));
    Write(out / "player_render_fuzz" / name, RenderInput(movie));
  }
  Write(out / "player_script_fuzz" / "stage", ScriptInput(Uncompressed(Skeleton(stage.value()))));
  for (const auto& [name, drawing] : Drawings(stage.value())) {
    Write(out / "player_render_fuzz" / name, RenderInput(Uncompressed(drawing)));
  }
  return 0;
}
