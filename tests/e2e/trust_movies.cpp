// Writes the movies the stage's trust test plants at the movie path: one whose first frame
// asks for links at once (as a planted movie would, to phish), and three that would hold
// the drawing: 16,000 shapes over the whole stage ("heavy"), the same over a bottom shape
// that changes at every frame, so that every frame is drawn anew ("busy"), and 40 star
// polygons of 500 edges over a changing bottom, each costly to fill, with one of 3,000
// edges that would take over 100 ms by itself ("tangled"), a text field over a changing
// bottom whose script gives it 900 KB of text ("wordy"), and 8,000 small masks over a
// changing bottom, each a layer of its own ("masked"; for tests/bench/escape_bench.sh).
//
//   trust_movies FOLDER    -> FOLDER/{links,heavy,busy,tangled,wordy,masked}.swf
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "stage/swf/assembler.h"
#include "tests/support/movie_kit.h"
#include "tests/support/star_shape.h"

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
  std::vector<swf::Tag> heavy = {Rectangle(1, 0, 0, 550, 400)};
  for (uint16_t depth = 1; depth <= 16000; ++depth) heavy.push_back(Place(depth, 1));
  heavy.push_back(Show());
  std::vector<swf::Tag> busy = {Rectangle(1, 0, 0, 550, 400), Rectangle(2, 0, 0, 550, 399),
                                Sprite(3, {Place(1, 1), Show(), Remove(1), Place(1, 2), Show()}),
                                Place(1, 3)};
  for (uint16_t depth = 2; depth <= 16001; ++depth) busy.push_back(Place(depth, 1));
  busy.push_back(Show());
  std::vector<swf::Tag> tangled = {Rectangle(1, 0, 0, 550, 400),
                                   Rectangle(2, 0, 0, 550, 399),
                                   Sprite(3, {Place(1, 1), Show(), Remove(1), Place(1, 2), Show()}),
                                   Place(1, 3),
                                   test::StarShape(4, 500, 275, 200, 199),
                                   test::StarShape(5, 3000, 275, 200, 199)};
  for (uint16_t depth = 2; depth <= 41; ++depth) tangled.push_back(Place(depth, 4));
  tangled.push_back(Place(42, 5));
  tangled.push_back(Show());
  swf::DefineEditText field;
  field.id = 6;
  field.bounds = swf::Rect{0, 550 * 20, 0, 400 * 20};
  field.variable_name = "t";
  field.multiline = true;
  field.word_wrap = true;
  // t = "xxxxxx " doubled 17 times: 917,504 bytes.
  const auto words = swf::Assemble(DoublingSource("t", "xxxxxx ", 17));
  if (!words.ok()) return 1;
  const std::vector<swf::Tag> wordy = {
      Rectangle(1, 0, 0, 550, 400),
      Rectangle(2, 0, 0, 550, 399),
      Sprite(3, {Place(1, 1), Show(), Remove(1), Place(1, 2), Show()}),
      Place(1, 3),
      field,
      Place(2, 6),
      Script(words.value()),
      Show()};
  std::vector<swf::Tag> masked = {Rectangle(1, 0, 0, 550, 400), Rectangle(2, 0, 0, 550, 399),
                                  Sprite(3, {Place(1, 1), Show(), Remove(1), Place(1, 2), Show()}),
                                  Place(1, 3), Rectangle(4, 10, 10, 20, 20)};
  for (uint16_t depth = 2; depth < 16002; depth += 2) {
    swf::PlaceObject2 mask;
    mask.depth = depth;
    mask.character_id = 4;
    mask.clip_depth = static_cast<uint16_t>(depth + 1);
    masked.push_back(mask);
    masked.push_back(Place(static_cast<uint16_t>(depth + 1), 4));
  }
  masked.push_back(Show());
  const bool ok = Write(folder + "/links.swf", links) &&
                  Write(folder + "/heavy.swf", MakeMovie(heavy)) &&
                  Write(folder + "/busy.swf", MakeMovie(busy)) &&
                  Write(folder + "/tangled.swf", MakeMovie(tangled)) &&
                  Write(folder + "/wordy.swf", MakeMovie(wordy)) &&
                  Write(folder + "/masked.swf", MakeMovie(masked));
  return ok ? 0 : 1;
}
