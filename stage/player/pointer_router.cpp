#include "stage/player/pointer_router.h"

namespace velmora::player {

namespace {

// Handlers that make a clip take the mouse (and show the hand).
constexpr const char* kMouseHandlers[] = {"onPress", "onRelease", "onReleaseOutside", "onRollOver",
                                          "onRollOut"};

}  // namespace

void PointerRouter::MoveTo(double x, double y) {
  x_ = x, y_ = y, inside_ = true;
  UpdateHover();
}

void PointerRouter::Leave() {
  inside_ = false;
  UpdateHover();
}

void PointerRouter::Recheck() {
  if (inside_) UpdateHover();
}

void PointerRouter::Press() {
  UpdateHover();
  pressed_ = hovered_;
  if (pressed_ == nullptr) return;
  if (pressed_->kind() == swf::CharacterKind::kButton) {
    ButtonTransition(*pressed_, swf::ButtonConditions::kOverUpToOverDown, ButtonState::kDown);
  } else {
    CallClipHandler(*pressed_, "onPress");
  }
  settle_();
}

void PointerRouter::Release() {
  if (pressed_ == nullptr) return;
  UpdateHover();  // the pointer may have moved while the button was down
  DisplayObject* pressed = pressed_;
  if (pressed == nullptr) return;
  const bool inside = hovered_ == pressed && !pressed->removed();
  if (pressed->kind() == swf::CharacterKind::kButton) {
    if (inside) {
      ButtonTransition(*pressed, swf::ButtonConditions::kOverDownToOverUp, ButtonState::kOver);
    } else {
      ButtonTransition(*pressed, swf::ButtonConditions::kOutDownToIdle, ButtonState::kUp);
    }
  } else {
    CallClipHandler(*pressed, inside ? "onRelease" : "onReleaseOutside");
  }
  pressed_ = nullptr;  // from here the collector may free it
  settle_();
  UpdateHover();
}

CursorShape PointerRouter::Cursor() const {
  DisplayObject* over = pressed_ ? pressed_ : hovered_;
  if (over == nullptr || over->removed()) return CursorShape::kArrow;
  if (over->kind() == swf::CharacterKind::kButton) return CursorShape::kHand;
  const Value use_hand = vm_.GetMember(over, "useHandCursor");
  if (!use_hand.is_undefined() && !ToBoolean(use_hand)) return CursorShape::kArrow;
  return CursorShape::kHand;
}

void PointerRouter::Roots(std::vector<Object*>& out) const {
  out.push_back(hovered_);
  out.push_back(pressed_);
}

void PointerRouter::UpdateHover() {
  DisplayObject* now = inside_ ? MouseTarget(timelines_.root(), 0) : nullptr;
  if (now == hovered_) return;
  DisplayObject* before = hovered_;
  hovered_ = now;
  if (before != nullptr && !before->removed()) {
    if (before->kind() == swf::CharacterKind::kButton) {
      if (pressed_ == before) {
        ButtonTransition(*before, swf::ButtonConditions::kOverDownToOutDown, ButtonState::kOver);
      } else {
        ButtonTransition(*before, swf::ButtonConditions::kOverUpToIdle, ButtonState::kUp);
      }
    } else if (pressed_ == nullptr) {
      CallClipHandler(*before, "onRollOut");
    }
  }
  if (now != nullptr) {
    if (now->kind() == swf::CharacterKind::kButton) {
      if (pressed_ == now) {
        ButtonTransition(*now, swf::ButtonConditions::kOutDownToOverDown, ButtonState::kDown);
      } else if (pressed_ == nullptr) {
        ButtonTransition(*now, swf::ButtonConditions::kIdleToOverUp, ButtonState::kOver);
      }
    } else if (pressed_ == nullptr) {
      CallClipHandler(*now, "onRollOver");
    }
  }
  settle_();
}

// The topmost object that takes the mouse at the pointer: a button or a clip with
// mouse handlers whose artwork contains it. Plain artwork lets the pointer through.
DisplayObject* PointerRouter::MouseTarget(DisplayObject& container, int level) {
  if (level > kMaxTreeDepth) return nullptr;
  const auto& children = container.children();
  const std::vector<DisplayObject*> masks = MasksOf(container);
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    DisplayObject& child = *it->second;
    // Plain artwork lets the pointer through, whatever masks it: no hit test.
    if (child.kind() != swf::CharacterKind::kButton && !child.is_clip()) continue;
    if (!child.visible || child.clip_depth || !MaskAdmits(masks, child.depth(), level)) {
      continue;
    }
    if (child.kind() == swf::CharacterKind::kButton) {
      if (ArtworkHit(child, level + 1)) return &child;
    } else if (child.is_clip()) {
      if (HasMouseHandlers(child)) {
        if (ArtworkHit(child, level + 1)) return &child;
      } else if (DisplayObject* inner = MouseTarget(child, level + 1)) {
        return inner;
      }
    }
  }
  return nullptr;
}

bool PointerRouter::ArtworkHit(DisplayObject& o, int level) {
  if (!o.visible || level > kMaxTreeDepth) return false;
  switch (o.kind()) {
    case swf::CharacterKind::kSprite: return ChildrenArtworkHit(o, level);
    case swf::CharacterKind::kButton:
      for (DisplayObject* hit : o.hit_children()) {
        if (ArtworkHit(*hit, level + 1)) return true;
      }
      return false;
    default:
      return artist_.HitTest(o, ArtContext{library_, o.WorldMatrix(), o.WorldColorTransform()}, x_,
                             y_);
  }
}

bool PointerRouter::ChildrenArtworkHit(DisplayObject& o, int level) {
  const auto& children = o.children();
  const std::vector<DisplayObject*> masks = MasksOf(o);
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    DisplayObject& child = *it->second;
    if (child.clip_depth || !MaskAdmits(masks, child.depth(), level)) continue;
    if (ArtworkHit(child, level + 1)) return true;
  }
  return false;
}

// The masks among a container's children, in depth order: gathered once per walk of its
// children, so that thousands of children cost no more than one pass each.
std::vector<DisplayObject*> PointerRouter::MasksOf(const DisplayObject& container) {
  std::vector<DisplayObject*> masks;
  for (const auto& [depth, child] : container.children()) {
    if (child->clip_depth) masks.push_back(child);
  }
  return masks;
}

// Whether the masks of a container let the point through to the object at `depth`.
bool PointerRouter::MaskAdmits(const std::vector<DisplayObject*>& masks, int depth, int level) {
  for (DisplayObject* mask : masks) {
    if (mask->depth() >= depth) break;
    if (depth <= *mask->clip_depth) {
      if (!ArtworkHit(*mask, level + 1)) return false;
    }
  }
  return true;
}

bool PointerRouter::HasMouseHandlers(DisplayObject& clip) const {
  for (const char* name : kMouseHandlers) {
    const Object* handler = vm_.GetMember(&clip, name).as_object();
    if (handler != nullptr && handler->is_function()) return true;
  }
  return false;
}

void PointerRouter::ButtonTransition(DisplayObject& button, uint16_t condition, ButtonState state) {
  if (button.removed()) return;
  const auto& def = button.character()->as<swf::DefineButton2>();
  timelines_.ShowButtonState(button, state);
  DisplayObject* timeline = button.parent() ? button.parent() : &timelines_.root();
  for (const swf::ButtonCondAction& action : def.actions) {
    if ((action.conditions & condition) != 0) vm_.RunScript(action.actions, timeline);
  }
}

void PointerRouter::CallClipHandler(DisplayObject& clip, const char* name) {
  if (clip.removed()) return;
  vm_.CallHandler(vm_.GetMember(&clip, name), &clip);
}

}  // namespace velmora::player
