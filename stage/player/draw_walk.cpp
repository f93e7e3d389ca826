#include "stage/player/draw_walk.h"

#include <iterator>

namespace velmora::player {
namespace {

// Transforms are carried down the walk: each object's is its parent's after its own, as
// DisplayObject::WorldMatrix and WorldColorTransform give them, without climbing back up
// for every leaf.
struct Placed {
  Affine world;
  swf::ColorTransform color;
};

class Walk {
 public:
  explicit Walk(std::vector<PictureStep>& steps) : steps_(steps) {}

  void Children(const DisplayObject& o, const Placed& at, int level) {
    if (level > kMaxTreeDepth) return;
    const auto& children = o.children();
    for (auto it = children.begin(); it != children.end(); ++it) {
      const DisplayObject& child = *it->second;
      if (!child.clip_depth) {
        Object(child, at, level);
        continue;
      }
      // A mask: what lies above it up to its clip depth is drawn through its shape.
      const int last = *child.clip_depth;
      Mark(PictureStep::Op::kPushMask);
      Object(child, at, level);
      Mark(PictureStep::Op::kBeginMasked);
      auto next = std::next(it);
      for (; next != children.end() && next->first <= last; ++next) {
        if (!next->second->clip_depth) Object(*next->second, at, level);
      }
      Mark(PictureStep::Op::kPopMask);
      it = std::prev(next);
    }
  }

 private:
  void Object(const DisplayObject& o, const Placed& parent, int level) {
    if (!o.visible) return;
    const Placed at{parent.world * Affine::From(o.matrix),
                    Compose(parent.color, o.color_transform)};
    if (o.is_clip() || o.kind() == swf::CharacterKind::kButton) {
      Children(o, at, level + 1);
      return;
    }
    PictureStep step;
    step.character_id = o.character_id();
    step.ratio = o.ratio;
    if (o.kind() == swf::CharacterKind::kEditText) step.text = o.text;
    step.world = at.world;
    step.color = at.color;
    steps_.push_back(std::move(step));
  }

  void Mark(PictureStep::Op op) {
    PictureStep step;
    step.op = op;
    steps_.push_back(std::move(step));
  }

  std::vector<PictureStep>& steps_;
};

}  // namespace

PictureDiff Compare(const Picture* last, const Picture& next) {
  if (last == &next) return {};
  if (last == nullptr || last->background != next.background) return {true, {}};
  const std::vector<PictureStep>& a = last->steps;
  const std::vector<PictureStep>& b = next.steps;
  PictureDiff diff;
  if (a.size() == b.size()) {
    for (std::size_t i = 0; i < b.size(); ++i) {
      if (a[i] == b[i]) continue;
      if (!diff.runs.empty() && diff.runs.back().end == i) {
        ++diff.runs.back().last_end;
        ++diff.runs.back().end;
      } else {
        diff.runs.push_back({i, i + 1, i, i + 1});
      }
    }
    return diff;
  }
  std::size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  std::size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head &&
         a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) {
    ++tail;
  }
  diff.runs.push_back({head, a.size() - tail, head, b.size() - tail});
  return diff;
}

Picture WalkPicture(const DisplayObject& root, const swf::Rgba& background) {
  Picture picture{background, {}};
  Walk(picture.steps).Children(root, {root.WorldMatrix(), root.WorldColorTransform()}, 0);
  return picture;
}

}  // namespace velmora::player
