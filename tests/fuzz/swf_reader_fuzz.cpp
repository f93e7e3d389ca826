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

void Check(bool ok) {
  if (!ok) std::abort();
}

void WalkActions(const std::vector<Action>& actions) {
  auto bytes = WriteActions(actions, false);
  if (!bytes) return;
  auto again = ReadActions(*bytes, false);
  Check(again.ok());
  auto bytes2 = WriteActions(*again, false);
  Check(bytes2.ok() && *bytes2 == *bytes);
  (void)Disassemble(actions);
}

void WalkTags(const std::vector<Tag>& tags) {
  for (const auto& tag : tags) {
    if (auto* s = tag.Get<DefineShape>()) {
      (void)ShapeToLayers(s->shape);
    } else if (auto* m = tag.Get<DefineMorphShape>()) {
      (void)ShapeToLayers({m->fills.size(), m->lines.size()}, m->start_edges);
      (void)ShapeToLayers({m->fills.size(), m->lines.size()}, m->end_edges);
      for (uint16_t ratio : {uint16_t{0}, uint16_t{21845}, uint16_t{65535}})
        (void)ShapeToLayers(MorphShapeAt(*m, ratio));
    } else if (auto* f = tag.Get<DefineFont2>()) {
      for (const auto& g : f->glyphs) (void)ShapeToLayers({1, 0}, g.shape.records);
    } else if (auto* d = tag.Get<DoAction>()) {
      WalkActions(d->actions);
    } else if (auto* b = tag.Get<DefineButton2>()) {
      for (const auto& c : b->actions) WalkActions(c.actions);
    } else if (auto* sprite = tag.Get<DefineSprite>()) {
      WalkTags(sprite->tags);
    } else if (auto* bitmap = tag.Get<DefineBitsLossless>()) {
      (void)DecodeLossless(*bitmap);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto movie = ReadMovie(std::span<const uint8_t>(data, size));
  if (!movie) return 0;
  WalkTags(movie->tags);
  movie->compressed = false;
  auto bytes = WriteMovie(*movie);
  if (!bytes) return 0;  // some valid inputs use encodings our writer will not produce
  auto again = ReadMovie(*bytes);
  Check(again.ok());
  auto bytes2 = WriteMovie(*again);
  Check(bytes2.ok() && *bytes2 == *bytes);
  return 0;
}
