// The whole reader on hostile bytes: container, tags, shapes as paths, action records,
// bitmaps. Anything read must also write, and what is written must read back to the
// same bytes again.

#include <cstdint>
#include <cstdlib>
#include <span>

#include "stage/swf/assembler.h"
#include "stage/swf/bitmap.h"
#include "stage/swf/morph.h"
#include "stage/swf/movie.h"
#include "stage/swf/shape_geometry.h"

namespace {

using namespace velmora::swf;

void check(bool ok) {
  if (!ok) std::abort();
}

void walk_actions(const std::vector<Action>& actions) {
  auto bytes = write_actions(actions, false);
  if (!bytes) return;
  auto again = read_actions(*bytes, false);
  check(again.ok());
  auto bytes2 = write_actions(*again, false);
  check(bytes2.ok() && *bytes2 == *bytes);
  (void)disassemble(actions);
}

void walk_tags(const std::vector<Tag>& tags) {
  for (const auto& tag : tags) {
    if (auto* s = tag.get<DefineShape>()) {
      (void)shape_to_layers(s->shape);
    } else if (auto* m = tag.get<DefineMorphShape>()) {
      (void)shape_to_layers({m->fills.size(), m->lines.size()}, m->start_edges);
      (void)shape_to_layers({m->fills.size(), m->lines.size()}, m->end_edges);
      for (uint16_t ratio : {uint16_t{0}, uint16_t{21845}, uint16_t{65535}})
        (void)shape_to_layers(morph_shape_at(*m, ratio));
    } else if (auto* f = tag.get<DefineFont2>()) {
      for (const auto& g : f->glyphs) (void)shape_to_layers({1, 0}, g.shape.records);
    } else if (auto* d = tag.get<DoAction>()) {
      walk_actions(d->actions);
    } else if (auto* b = tag.get<DefineButton2>()) {
      for (const auto& c : b->actions) walk_actions(c.actions);
    } else if (auto* sprite = tag.get<DefineSprite>()) {
      walk_tags(sprite->tags);
    } else if (auto* bitmap = tag.get<DefineBitsLossless>()) {
      (void)decode_lossless(*bitmap);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto movie = read_movie(std::span<const uint8_t>(data, size));
  if (!movie) return 0;
  walk_tags(movie->tags);
  movie->compressed = false;
  auto bytes = write_movie(*movie);
  if (!bytes) return 0;  // some valid inputs use encodings our writer will not produce
  auto again = read_movie(*bytes);
  check(again.ok());
  auto bytes2 = write_movie(*again);
  check(bytes2.ok() && *bytes2 == *bytes);
  return 0;
}
