// Prints how long reading a stage-sized movie takes: a compressed file of about the size
// of ours (26 sound records of 6 KB, a few hundred shapes with curves, scripts), read
// whole and its shapes turned into paths.
//
//   swf_read_bench [ITERATIONS]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "stage/swf/assembler.h"
#include "stage/swf/movie.h"
#include "stage/swf/shape_geometry.h"

using namespace velmora::swf;

namespace {

Movie StageSizedMovie() {
  std::mt19937 random(8);
  auto coord = [&](int range) {
    return static_cast<int32_t>(random() % static_cast<unsigned>(range));
  };
  Movie m;
  m.compressed = true;
  m.frame_rect = {0, 11000, 0, 8000};
  m.frame_count = 4;
  m.tags.push_back(Tag{FileAttributes{}});
  uint16_t id = 1;
  for (int s = 0; s < 300; ++s) {
    DefineShape shape;
    shape.version = 3;
    shape.id = id++;
    shape.bounds = {0, 11000, 0, 8000};
    shape.shape.styles.fills = {SolidFill{{0x99, 0xCC, 0x99, 255}}, SolidFill{{0, 0, 0, 97}}};
    shape.shape.styles.lines = {LineStyle{18, {0x33, 0x33, 0, 255}}};
    std::vector<StyledPath> paths;
    for (int c = 0; c < 4; ++c) {
      using K = PathCommand::Kind;
      Path p = {{K::kMoveTo, {}, {coord(8000), coord(6000)}}};
      for (int e = 0; e < 12; ++e)
        p.push_back({K::kQuadTo, {coord(8000), coord(6000)}, {coord(8000), coord(6000)}});
      p.push_back({K::kLineTo, {}, p.front().to});
      paths.push_back({static_cast<uint32_t>(1 + c % 2), 1, p});
    }
    shape.shape.records = PathsToRecords(paths);
    m.tags.push_back(Tag{shape});
  }
  for (int k = 0; k < 26; ++k) {
    DefineSound sound;
    sound.id = id++;
    sound.rate = 1;
    sound.sample_count = 30528;
    sound.seek_samples = 1633;
    sound.data.resize(6032);
    for (auto& b : sound.data) b = static_cast<uint8_t>(random());
    m.tags.push_back(Tag{sound});
  }
  auto script = Assemble(R"(
    constants "xx", "yy", "i", "text1", "load1"
    push c:0, "_root"
    get_variable
    push "getBytesLoaded"
    call_method
    set_variable
    push c:2, c:0
    get_variable
    push c:1
    get_variable
    divide
    push 100
    multiply
    to_integer
    set_variable
  )");
  m.tags.push_back(Tag{DoAction{*script}});
  m.tags.push_back(Tag{ShowFrame{}});
  m.tags.push_back(Tag{EndTag{}});
  return m;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  int iterations = argc > 1 ? std::atoi(argv[1]) : 50;
  auto file = WriteMovie(StageSizedMovie());
  if (!file) {
    std::fprintf(stderr, "write failed: %s\n", file.error().message().c_str());
    return 1;
  }
  auto inflated = InflateMovie(*file);
  std::printf("movie: %zu bytes compressed, %zu inflated\n", file->size(), inflated->size());

  auto start = std::chrono::steady_clock::now();
  std::size_t tags = 0;
  for (int i = 0; i < iterations; ++i) {
    auto movie = ReadMovie(*file);
    if (!movie) return 1;
    tags += movie->tags.size();
  }
  double read = SecondsSince(start) / iterations;
  std::printf("read_movie: %.3f ms per read (%zu tags), %.1f MB/s of inflated file\n", read * 1e3,
              tags / static_cast<std::size_t>(iterations),
              static_cast<double>(inflated->size()) / read / 1e6);

  auto movie = ReadMovie(*file);
  start = std::chrono::steady_clock::now();
  std::size_t commands = 0;
  for (int i = 0; i < iterations; ++i) {
    for (const auto& tag : movie->tags) {
      if (auto* s = tag.Get<DefineShape>()) {
        auto layers = ShapeToLayers(s->shape);
        for (const auto& l : *layers)
          for (const auto& f : l.fills) commands += f.path.size();
      }
    }
  }
  double paths = SecondsSince(start) / iterations;
  std::printf("shape_to_layers: %.3f ms for all 300 shapes (%zu path commands)\n", paths * 1e3,
              commands / static_cast<std::size_t>(iterations));
  return 0;
}
