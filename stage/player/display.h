#pragma once
// The display list: every object placed on a timeline, kept by depth in its parent.
// Sprite instances (and the root) carry their own timeline position; instance names
// make children members of their parent, so scripts reach them as `qing.a`.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "stage/player/library.h"
#include "stage/player/object.h"
#include "stage/swf/bounds.h"
#include "stage/swf/geometry.h"

namespace velmora::player {

// A 2-D affine map in twips: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Affine From(const swf::Matrix& m);
  Affine operator*(const Affine& inner) const;  // this after inner
  std::optional<Affine> Inverse() const;
  void Apply(double x, double y, double& ox, double& oy) const;
  bool operator==(const Affine&) const = default;
};

// How deep placed sprites may nest (a sprite may place itself): walks stop there.
inline constexpr int kMaxTreeDepth = 32;

// The box of `b`'s corners mapped by `m`.
swf::Bounds TransformBounds(const swf::Bounds& b, const Affine& m);

enum class ButtonState { kUp, kOver, kDown };

class DisplayObject : public Object {
 public:
  DisplayObject(swf::CharacterKind kind, const Character* character)
      : kind_(kind), character_(character) {}

  bool is_display_object() const override { return true; }
  std::string DefaultString() const override { return TargetPath(); }
  bool GetSpecial(const std::string& name, Value& out) override;
  bool SetSpecial(const std::string& name, const Value& value) override;
  void References(std::vector<Object*>& objects, std::vector<Scope*>& scopes) const override;

  swf::CharacterKind kind() const { return kind_; }
  const Character* character() const { return character_; }  // null for the root
  uint16_t character_id() const { return character_id_; }
  bool is_clip() const { return kind_ == swf::CharacterKind::kSprite; }

  // Placement data, as the timeline or a script last set it.
  swf::Matrix matrix;
  swf::ColorTransform color_transform;
  uint16_t ratio = 0;                  // morph shapes: 0 start .. 65535 end
  std::optional<uint16_t> clip_depth;  // a mask for the depths above it up to this one
  std::string name;
  bool visible = true;
  bool transformed_by_script = false;  // the timeline no longer moves it

  DisplayObject* parent() const { return parent_; }
  int depth() const { return depth_; }
  bool removed() const { return removed_; }

  // Children by depth (sprites and the root; a button's children are its current
  // state's records, its hit children those of the hit state).
  const std::map<int, DisplayObject*>& children() const { return children_; }
  const std::vector<DisplayObject*>& hit_children() const { return hit_children_; }
  DisplayObject* ChildAt(int depth) const;
  DisplayObject* ChildNamed(const std::string& name) const;

  // Sprite timeline state.
  const TimelineDef* timeline() const { return timeline_; }
  int current_frame() const { return current_frame_; }  // 1-based; 0 before the first
  int total_frames() const { return timeline_ ? timeline_->frame_count() : 1; }
  bool playing = true;

  // Button state.
  ButtonState button_state = ButtonState::kUp;

  // Edit text: the text shown (the bound variable's value when it has one).
  std::string text;

  // Where the placement happened, so a tick does not advance what it just created.
  uint64_t born_tick = 0;

  std::string TargetPath() const;  // "_level0.qing.a"
  Affine WorldMatrix() const;      // own space to stage twips
  // The artwork's box in its own space (children's boxes mapped in, for a sprite).
  swf::Bounds LocalBounds() const;
  swf::ColorTransform WorldColorTransform() const;

 private:
  friend class Timelines;  // the one that places, moves and removes

  swf::CharacterKind kind_;
  const Character* character_;
  uint16_t character_id_ = 0;
  DisplayObject* parent_ = nullptr;
  int depth_ = 0;
  bool removed_ = false;
  std::map<int, DisplayObject*> children_;
  std::vector<DisplayObject*> hit_children_;
  const TimelineDef* timeline_ = nullptr;
  int current_frame_ = 0;
};

// Channel colour transforms compose by multiplying multipliers and carrying adds through.
swf::ColorTransform Compose(const swf::ColorTransform& outer, const swf::ColorTransform& inner);

}  // namespace velmora::player
