// Writes the movies the stage's trust test plants at the movie path: one whose first frame
// asks for links at once (as a planted movie would, to phish), and one of 16,000 shapes
// over the whole stage (to hold the drawing).
//
//   trust_movies FOLDER    -> FOLDER/links.swf, FOLDER/heavy.swf
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/movie_kit.h"

using namespace velmora;
using namespace velmora::player::testing;

namespace {

bool Write(const std::string& path, const swf::Movie& movie) {
  const auto bytes = swf::WriteMovie(movie);
  if (!bytes.ok()) return false;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.value().data()),
            static_cast<std::streamsize>(bytes.value().size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: trust_movies FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  const swf::Movie links = MakeMovie({Rectangle(1, 0, 0, 550, 400), Place(1, 1),
                                      Script({GetUrl("https://planted.invalid/phish", "_blank"),
                                              GetUrl("file:///etc/passwd", "_blank")}),
                                      Show()});
  std::vector<swf::Tag> tags = {Rectangle(1, 0, 0, 550, 400)};
  for (uint16_t depth = 1; depth <= 16000; ++depth) tags.push_back(Place(depth, 1));
  tags.push_back(Show());
  const bool ok = Write(folder + "/links.swf", links) && Write(folder + "/heavy.swf", MakeMovie(tags));
  return ok ? 0 : 1;
}
