#include "stage/player/draw_walk.h"

#include <iterator>

namespace velmora::player {
namespace {

ArtContext ContextOf(const Library& library, const DisplayObject& o) {
  return ArtContext{library, o.WorldMatrix(), o.WorldColorTransform()};
}

void DrawChildren(cairo_t* cr, CharacterArtist& artist, const Library& library,
                  const DisplayObject& o, int level);

void DrawObject(cairo_t* cr, CharacterArtist& artist, const Library& library,
                const DisplayObject& o, int level) {
  if (!o.visible) return;
  if (o.is_clip() || o.kind() == swf::CharacterKind::kButton) {
    DrawChildren(cr, artist, library, o, level + 1);
  } else {
    artist.Draw(cr, o, ContextOf(library, o));
  }
}

void DrawChildren(cairo_t* cr, CharacterArtist& artist, const Library& library,
                  const DisplayObject& o, int level) {
  if (level > kMaxTreeDepth) return;
  const auto& children = o.children();
  for (auto it = children.begin(); it != children.end(); ++it) {
    const DisplayObject& child = *it->second;
    if (!child.clip_depth) {
      DrawObject(cr, artist, library, child, level);
      continue;
    }
    // A mask: what lies above it up to its clip depth is drawn through its shape.
    const int last = *child.clip_depth;
    artist.PushMask(cr);
    DrawObject(cr, artist, library, child, level);
    artist.BeginMasked(cr);
    auto next = std::next(it);
    for (; next != children.end() && next->first <= last; ++next) {
      if (!next->second->clip_depth) DrawObject(cr, artist, library, *next->second, level);
    }
    artist.PopMask(cr);
    it = std::prev(next);
  }
}

PictureStep Marker(PictureStep::Op op) {
  PictureStep step;
  step.op = op;
  return step;
}

}  // namespace

void DrawWalk(cairo_t* cr, CharacterArtist& artist, const Library& library,
              const DisplayObject& root) {
  DrawChildren(cr, artist, library, root, 0);
}

void PictureRecorder::Draw(cairo_t* cr, const DisplayObject& object, const ArtContext& context) {
  PictureStep step;
  step.character_id = object.character_id();
  step.ratio = object.ratio;
  if (object.kind() == swf::CharacterKind::kEditText) step.text = object.text;
  step.world = context.world;
  step.color = context.color;
  picture_.push_back(std::move(step));
  if (inner_ != nullptr) inner_->Draw(cr, object, context);
}

bool PictureRecorder::HitTest(const DisplayObject& object, const ArtContext& context, double x,
                              double y) {
  return inner_ != nullptr && inner_->HitTest(object, context, x, y);
}

void PictureRecorder::PushMask(cairo_t* cr) {
  picture_.push_back(Marker(PictureStep::Op::kPushMask));
  if (inner_ != nullptr) inner_->PushMask(cr);
}

void PictureRecorder::BeginMasked(cairo_t* cr) {
  picture_.push_back(Marker(PictureStep::Op::kBeginMasked));
  if (inner_ != nullptr) inner_->BeginMasked(cr);
}

void PictureRecorder::PopMask(cairo_t* cr) {
  picture_.push_back(Marker(PictureStep::Op::kPopMask));
  if (inner_ != nullptr) inner_->PopMask(cr);
}

}  // namespace velmora::player
