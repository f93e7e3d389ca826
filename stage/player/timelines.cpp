#include "stage/player/timelines.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

namespace velmora::player {

struct SlotState {
  uint16_t character_id = 0;
  swf::Matrix matrix;
  swf::ColorTransform color_transform;
  uint16_t ratio = 0;
  std::string name;
  std::optional<uint16_t> clip_depth;
  bool touched = false;  // a tag in the frames just carried out changed it
};

namespace {

using DepthState = std::map<int, SlotState>;

void ApplyDisplayTag(DepthState& state, const swf::Tag& tag) {
  if (const auto* place = tag.Get<swf::PlaceObject2>()) {
    auto it = state.find(place->depth);
    if (!place->move || it == state.end()) {
      if (!place->character_id) return;  // a move of nothing
      SlotState slot;
      slot.character_id = *place->character_id;
      it = state.insert_or_assign(place->depth, slot).first;
    } else if (place->character_id) {
      it->second.character_id = *place->character_id;
    }
    SlotState& slot = it->second;
    if (place->matrix) slot.matrix = *place->matrix;
    if (place->color_transform) slot.color_transform = *place->color_transform;
    if (place->ratio) slot.ratio = *place->ratio;
    if (place->name) slot.name = *place->name;
    if (place->clip_depth) slot.clip_depth = *place->clip_depth;
    slot.touched = true;
  } else if (const auto* remove = tag.Get<swf::RemoveObject>()) {
    state.erase(remove->depth);
  } else if (const auto* remove2 = tag.Get<swf::RemoveObject2>()) {
    state.erase(remove2->depth);
  }
}

// Bitmaps, fonts and sounds are only referred to; they are never placed on a timeline.
bool Placeable(swf::CharacterKind kind) {
  using enum swf::CharacterKind;
  return kind != kBitmap && kind != kFont && kind != kSound;
}

SlotState StateOf(const DisplayObject& o) {
  SlotState s;
  s.character_id = o.character_id();
  s.matrix = o.matrix;
  s.color_transform = o.color_transform;
  s.ratio = o.ratio;
  s.name = o.name;
  s.clip_depth = o.clip_depth;
  return s;
}

int TreeDepth(const DisplayObject& o) {
  int n = 0;
  for (const DisplayObject* p = &o; p != nullptr; p = p->parent()) ++n;
  return n;
}

void CollectClips(DisplayObject* o, std::vector<DisplayObject*>& out, int level) {
  if (level > kMaxTreeDepth) return;
  out.push_back(o);
  for (const auto& [depth, child] : o->children()) {
    if (child->is_clip()) CollectClips(child, out, level + 1);
  }
}

}  // namespace

Timelines::Timelines(const Library& library, Heap& heap, Interpreter& vm,
                     std::function<void(const std::string&)> log, SoundSink* sound)
    : library_(library), heap_(heap), vm_(vm), log_(std::move(log)), sound_(sound) {
  root_ = heap_.Make<DisplayObject>(swf::CharacterKind::kSprite, nullptr);
  root_->proto = vm_.clip_prototype();
  root_->timeline_ = &library_.main_timeline();
}

void Timelines::GotoFrame(DisplayObject& clip, int frame, bool play) {
  if (!clip.is_clip() || clip.removed()) return;
  clip.playing = play;
  Goto(clip, std::clamp(frame, 1, clip.total_frames()));
}

bool Timelines::GotoLabel(DisplayObject& clip, const std::string& label, bool play) {
  if (!clip.is_clip() || clip.timeline() == nullptr) return false;
  std::string key = label;
  for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  auto it = clip.timeline()->labels.find(key);
  if (it == clip.timeline()->labels.end()) return false;
  GotoFrame(clip, it->second, play);
  return true;
}

void Timelines::Advance() {
  ++ticks_;
  Advance(*root_, 0);
}

// Goes to `frame` (already clamped): the frame's removals and placements, then its
// sounds; its scripts are queued to run once the current work is done.
void Timelines::Goto(DisplayObject& clip, int frame) {
  const int current = clip.current_frame_;
  if (frame == current || clip.timeline_ == nullptr) return;
  const auto& frames = clip.timeline_->frames;
  const bool rebuild = frame < current;
  DepthState desired;
  if (!rebuild) {
    for (const auto& [depth, child] : clip.children_) desired[depth] = StateOf(*child);
  }
  for (int f = rebuild ? 1 : current + 1; f <= frame; ++f) {
    for (const swf::Tag* tag : frames[static_cast<std::size_t>(f - 1)].display) {
      ApplyDisplayTag(desired, *tag);
    }
  }
  clip.current_frame_ = frame;
  const FrameDef& def = frames[static_cast<std::size_t>(frame - 1)];
  // Queued before the children's first frames, so a parent's script runs first.
  for (const swf::DoAction* script : def.scripts) queue_.push_back({&clip, script});
  Reconcile(clip, desired, rebuild);
  for (const swf::StartSound* sound : def.sounds) StartSound(*sound, clip);
}

void Timelines::Detach(DisplayObject& o) {
  o.removed_ = true;
  for (auto& [depth, child] : o.children_) Detach(*child);
}

void Timelines::Reconcile(DisplayObject& clip, const DepthState& desired, bool rebuild) {
  for (auto it = clip.children_.begin(); it != clip.children_.end();) {
    DisplayObject* child = it->second;
    auto want = desired.find(it->first);
    if (want != desired.end() && want->second.character_id == child->character_id_) {
      const SlotState& s = want->second;
      if (rebuild || s.touched) {
        if (!child->transformed_by_script) {
          child->matrix = s.matrix;
          child->color_transform = s.color_transform;
        }
        child->ratio = s.ratio;
        child->clip_depth = s.clip_depth;
        if (!s.name.empty()) child->name = s.name;
      }
      ++it;
    } else {
      Detach(*child);
      it = clip.children_.erase(it);
    }
  }
  for (const auto& [depth, slot] : desired) {
    if (clip.children_.count(depth) == 0) Instantiate(clip, depth, slot);
  }
}

DisplayObject* Timelines::Instantiate(DisplayObject& parent, int depth, const SlotState& slot) {
  const Character* ch = library_.Find(slot.character_id);
  if (ch == nullptr || !Placeable(ch->kind)) {
    if (log_) {
      log_("no displayable character " + std::to_string(slot.character_id) + " at depth " +
           std::to_string(depth));
    }
    return nullptr;
  }
  if (TreeDepth(parent) >= kMaxTreeDepth) return nullptr;  // a sprite that holds itself
  const swf::CharacterKind kind = ch->kind;
  auto* o = heap_.Make<DisplayObject>(kind, ch);
  if (o == nullptr) return nullptr;
  o->proto = kind == swf::CharacterKind::kSprite ? vm_.clip_prototype() : vm_.object_prototype();
  o->character_id_ = slot.character_id;
  o->parent_ = &parent;
  o->depth_ = depth;
  o->matrix = slot.matrix;
  o->color_transform = slot.color_transform;
  o->ratio = slot.ratio;
  o->name = slot.name;
  o->clip_depth = slot.clip_depth;
  o->born_tick = ticks_;
  parent.children_[depth] = o;
  switch (kind) {
    case swf::CharacterKind::kSprite:
      o->timeline_ = &ch->timeline;
      Goto(*o, 1);
      break;
    case swf::CharacterKind::kButton: BuildButtonParts(*o); break;
    case swf::CharacterKind::kEditText: {
      const auto& def = ch->as<swf::DefineEditText>();
      o->text = def.initial_text.value_or("");
      // A bound variable that is not set yet takes the field's initial text.
      if (!def.variable_name.empty() &&
          vm_.GetVariableOn(&parent, def.variable_name).is_undefined()) {
        vm_.SetVariableOn(&parent, def.variable_name, Value(o->text));
      }
      break;
    }
    default: break;
  }
  return o;
}

void Timelines::ShowButtonState(DisplayObject& button, ButtonState state) {
  if (button.button_state == state) return;
  button.button_state = state;
  BuildButtonParts(button);
}

// A button shows the records of its current state; the hit-state records are kept
// apart, for hit testing only.
void Timelines::BuildButtonParts(DisplayObject& button) {
  for (auto& [depth, child] : button.children_) Detach(*child);
  button.children_.clear();
  const auto& def = button.character_->as<swf::DefineButton2>();
  const bool build_hit = button.hit_children_.empty();
  for (const swf::ButtonRecord& r : def.records) {
    const bool shown = (button.button_state == ButtonState::kUp && r.state_up) ||
                       (button.button_state == ButtonState::kOver && r.state_over) ||
                       (button.button_state == ButtonState::kDown && r.state_down);
    SlotState slot;
    slot.character_id = r.character_id;
    slot.matrix = r.matrix;
    slot.color_transform = r.color_transform;
    if (shown && button.children_.count(r.depth) == 0) Instantiate(button, r.depth, slot);
    if (build_hit && r.state_hit_test) {
      // Built like a child, then taken out of the shown list.
      const bool occupied = button.children_.count(r.depth) != 0;
      DisplayObject* saved = occupied ? button.children_[r.depth] : nullptr;
      if (DisplayObject* hit = Instantiate(button, r.depth, slot)) {
        button.hit_children_.push_back(hit);
      }
      if (occupied) button.children_[r.depth] = saved;
      else button.children_.erase(r.depth);
    }
  }
}

void Timelines::StartSound(const swf::StartSound& start, const DisplayObject& clip) {
  const Character* ch = library_.Find(start.sound_id);
  if (ch == nullptr || ch->kind != swf::CharacterKind::kSound) {
    if (log_) log_("sound " + std::to_string(start.sound_id) + " is not defined");
    return;
  }
  if (sound_ == nullptr) return;
  sound_->StartSound(SoundStart{start.sound_id, &ch->as<swf::DefineSound>(), start.info, ticks_,
                                clip.TargetPath()});
}

void Timelines::Advance(DisplayObject& clip, int level) {
  if (level > kMaxTreeDepth || clip.removed()) return;
  if (clip.is_clip() && clip.playing && clip.born_tick < ticks_) {
    const int next = clip.current_frame_ >= clip.total_frames() ? 1 : clip.current_frame_ + 1;
    Goto(clip, next);
  }
  std::vector<DisplayObject*> children;
  for (const auto& [depth, child] : clip.children_) {
    if (child->is_clip()) children.push_back(child);
  }
  for (DisplayObject* child : children) {
    if (!child->removed() && child->born_tick < ticks_) Advance(*child, level + 1);
  }
}

void Timelines::Settle() {
  int ran = 0;
  while (!queue_.empty()) {
    const Queued q = queue_.front();
    queue_.pop_front();
    if (q.clip->removed()) continue;
    if (++ran > kMaxScriptsPerDrain) {
      if (log_) log_("too many frame scripts in one step; the rest are dropped");
      queue_.clear();
      break;
    }
    vm_.RunScript(q.script->actions, q.clip);
  }
  UpdateTexts(*root_, 0);
}

void Timelines::UpdateTexts(DisplayObject& o, int level) {
  if (level > kMaxTreeDepth) return;
  for (const auto& [depth, child] : o.children_) {
    if (child->kind() == swf::CharacterKind::kEditText) {
      const auto& def = child->character_->as<swf::DefineEditText>();
      if (!def.variable_name.empty()) {
        const Value v = vm_.GetVariableOn(&o, def.variable_name);
        if (!v.is_undefined()) child->text = ToString(v);
      }
    } else if (child->is_clip()) {
      UpdateTexts(*child, level + 1);
    }
  }
}

std::vector<DisplayObject*> Timelines::Clips() const {
  std::vector<DisplayObject*> clips;
  CollectClips(root_, clips, 0);
  return clips;
}

void Timelines::Roots(std::vector<Object*>& out) const {
  for (const Queued& q : queue_) out.push_back(q.clip);
}

}  // namespace velmora::player
