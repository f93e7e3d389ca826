// Converts every drawing of the playable stage and prints, per file, the written size of
// its DefineShape tag, its layers, styles and edges, and the time a conversion takes.
//   svg_convert_bench [ART_DIR]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "stage/movie/svg/svg_shape.h"
#include "stage/swf/movie.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  using namespace velmora;
  fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path(VELMORA_STAGE_ART_DIR);
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".svg") files.push_back(e.path());
  std::sort(files.begin(), files.end());

  std::printf("%-24s %8s %8s %7s %6s %6s %6s %9s\n", "file", "svg", "tag", "layers", "fills",
              "lines", "edges", "ms/conv");
  std::size_t total_svg = 0, total_tag = 0;
  double total_ms = 0;
  for (const auto& f : files) {
    constexpr int kRuns = 20;
    auto start = std::chrono::steady_clock::now();
    swf::Result<swf::DefineShape> shape = swf::Error{"not run", 0};
    for (int i = 0; i < kRuns; ++i) shape = movie::SvgFileToShape(f.string(), {});
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count() /
                kRuns;
    if (!shape.ok()) {
      std::printf("%s: %s\n", f.filename().c_str(), shape.error().message().c_str());
      return 1;
    }
    std::vector<uint8_t> bytes;
    if (auto st = swf::WriteTag(swf::Tag{*shape}, 8, bytes); !st) {
      std::printf("%s: %s\n", f.filename().c_str(), st.error().message().c_str());
      return 1;
    }
    std::size_t layers = 1, fills = shape->shape.styles.fills.size(),
                lines = shape->shape.styles.lines.size(), edges = 0;
    for (const auto& r : shape->shape.records) {
      if (const auto* c = std::get_if<swf::StyleChange>(&r)) {
        if (c->new_styles) {
          ++layers;
          fills += c->new_styles->fills.size();
          lines += c->new_styles->lines.size();
        }
      } else {
        ++edges;
      }
    }
    std::size_t svg_size = static_cast<std::size_t>(fs::file_size(f));
    total_svg += svg_size;
    total_tag += bytes.size();
    total_ms += ms;
    std::printf("%-24s %8zu %8zu %7zu %6zu %6zu %6zu %9.2f\n", f.filename().c_str(), svg_size,
                bytes.size(), layers, fills, lines, edges, ms);
  }
  std::printf("%-24s %8zu %8zu %7s %6s %6s %6s %9.2f\n", "all", total_svg, total_tag, "", "", "",
              "", total_ms);
  return 0;
}
