// Writes the fuzz targets' generated seeds: the stored stage movie and the small test movies,
// each wrapped in the input form of the target that reads it, so that every target starts
// from real movies (the committed corpus folders hold the findings and hand-made cases).
// Movies are written uncompressed, so that a mutation changes the movie's structure rather
// than breaking its zlib stream. The script target gets the stage's skeleton: its timelines,
// objects and scripts with every drawing a plain box and no pictures or sounds, small enough
// to run a thousand times a second.
//
//   fuzz_seeds OUT_FOLDER MOVIE...   (the stored stage movie is always added)

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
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
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes Uncompressed(swf::Movie movie) {
  movie.compressed = false;
  auto bytes = swf::write_movie(movie);
  return bytes ? bytes.value() : Bytes{};
}

swf::Movie Skeleton(swf::Movie movie) {
  std::vector<swf::Tag> kept;
  for (swf::Tag& tag : movie.tags) {
    if (tag.get<swf::DefineSound>() || tag.get<swf::DefineBitsLossless>()) continue;
    if (auto* shape = tag.get<swf::DefineShape>()) {
      const swf::Rect b = shape->bounds;
      swf::Shape box;
      box.styles.fills.push_back(swf::SolidFill{});
      swf::StyleChange start;
      start.move_to = swf::Point{b.x_min, b.y_min};
      start.fill_style1 = 1;
      box.records = {start, swf::StraightEdge{b.x_max - b.x_min, 0},
                     swf::StraightEdge{0, b.y_max - b.y_min}, swf::StraightEdge{b.x_min - b.x_max, 0},
                     swf::StraightEdge{0, b.y_min - b.y_max}};
      shape->shape = std::move(box);
    }
    kept.push_back(std::move(tag));
  }
  movie.tags = std::move(kept);
  return movie;
}

// Input of the script target: mode 0, the 24-bit length, the movie, then events that play
// past the loading screen, hold and release a letter and click the stage.
Bytes ScriptInput(const Bytes& movie) {
  Bytes in{0, static_cast<uint8_t>(movie.size() & 0xFF), static_cast<uint8_t>((movie.size() >> 8) & 0xFF),
           static_cast<uint8_t>(movie.size() >> 16)};
  in.insert(in.end(), movie.begin(), movie.end());
  const Bytes events = {0, 0, 0, 0, 0, 0, 0, 0,   // four frames
                        4, 100, 5, 100,           // press and release in the stage
                        1, 'S', 0, 0, 2, 'S',     // S down, a frame, S up
                        3, 120, 4, 120, 5, 120,   // over, press, release a key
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
  auto stage = swf::read_movie(velmora::movie::StoredStageMovie());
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
  Write(out / "player_render_fuzz" / "stage", RenderInput(Uncompressed(stage.value())));
  return 0;
}
