#include "stage/player/player.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <system_error>

namespace velmora::player {

namespace {

// A display slot as the timeline's tags describe it at some frame.
struct SlotState {
  uint16_t character_id = 0;
  swf::Matrix matrix;
  swf::ColorTransform color_transform;
  uint16_t ratio = 0;
  std::string name;
  std::optional<uint16_t> clip_depth;
  bool touched = false;  // a tag in the frames just carried out changed it
};
using DepthState = std::map<int, SlotState>;

void ApplyDisplayTag(DepthState& state, const swf::Tag& tag) {
  if (const auto* place = tag.get<swf::PlaceObject2>()) {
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
  } else if (const auto* remove = tag.get<swf::RemoveObject>()) {
    state.erase(remove->depth);
  } else if (const auto* remove2 = tag.get<swf::RemoveObject2>()) {
    state.erase(remove2->depth);
  }
}

// Bitmaps, fonts and sounds are only referred to; they are never placed on a timeline.
bool Placeable(swf::CharacterKind kind) {
  using enum swf::CharacterKind;
  return kind != kBitmap && kind != kFont && kind != kSound;
}

// Handlers that make a clip take the mouse (and show the hand).
constexpr const char* kMouseHandlers[] = {"onPress", "onRelease", "onReleaseOutside", "onRollOver",
                                          "onRollOut"};

}  // namespace

// One open movie: its library, display list, clock and interpreter.
class Player::Engine : public ScriptHost {
 public:
  static constexpr int kMaxScriptsPerDrain = 1000;

  Engine(Player& player, swf::Movie movie, std::size_t movie_length)
      : player_(player),
        movie_(std::make_unique<swf::Movie>(std::move(movie))),
        library_(*movie_),
        movie_length_(static_cast<double>(movie_length)),
        start_(std::chrono::steady_clock::now()),
        vm_(heap_, *this, player.host_.limits) {
    root_ = heap_.Make<DisplayObject>(swf::CharacterKind::kSprite, nullptr);
    root_->proto = vm_.clip_prototype();
    root_->timeline_ = &library_.main_timeline();
  }

  void Start() {
    vm_.BeginEvent();
    GotoFrame(*root_, 1, true);
    Settle();
  }

  // ---- ScriptHost ----
  void GotoFrame(DisplayObject& clip, int frame, bool play) override {
    if (!clip.is_clip() || clip.removed()) return;
    clip.playing = play;
    Goto(clip, std::clamp(frame, 1, clip.total_frames()));
  }
  bool GotoLabel(DisplayObject& clip, const std::string& label, bool play) override {
    if (!clip.is_clip() || clip.timeline() == nullptr) return false;
    std::string key = label;
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = clip.timeline()->labels.find(key);
    if (it == clip.timeline()->labels.end()) return false;
    GotoFrame(clip, it->second, play);
    return true;
  }
  void SetPlaying(DisplayObject& clip, bool playing) override { clip.playing = playing; }
  void GetUrl(const std::string& url, const std::string& target) override {
    if (player_.host_.open_url) player_.host_.open_url(url, target);
  }
  void Trace(const std::string& message) override {
    if (player_.host_.trace) player_.host_.trace(message);
    else Log(message);
  }
  void Log(const std::string& message) override {
    if (player_.host_.log) player_.host_.log(message);
  }
  bool IsKeyDown(int virtual_key) const override { return player_.IsKeyHeld(virtual_key); }
  int LastKeyCode() const override { return last_key_; }
  // A local file is there whole from the start.
  double BytesLoaded() const override { return movie_length_; }
  double BytesTotal() const override { return movie_length_; }
  double Milliseconds() const override {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_)
        .count();
  }
  DisplayObject* Root() override { return root_; }

  // ---- clock ----
  void Step() {
    vm_.BeginEvent();
    ++ticks_;
    Advance(*root_, 0);
    Settle();
    std::vector<DisplayObject*> clips;
    CollectClips(root_, clips, 0);
    for (DisplayObject* clip : clips) {
      if (clip->removed()) continue;
      Value handler;
      if (clip->GetOwn("onEnterFrame", handler)) vm_.CallHandler(handler, clip);
    }
    Settle();
    // What lies under a still pointer may have changed with the frame.
    if (pointer_inside_) UpdateHover();
  }

  // ---- input ----
  void KeyEvent(int virtual_key, bool down) {
    vm_.BeginEvent();
    last_key_ = virtual_key;
    const char* handler = down ? "onKeyDown" : "onKeyUp";
    const std::vector<Object*> listeners = vm_.key_listeners();
    for (Object* listener : listeners) vm_.CallHandler(vm_.GetMember(listener, handler), listener);
    Settle();
  }

  void PointerAt(double x, double y) {
    vm_.BeginEvent();
    pointer_x_ = x, pointer_y_ = y, pointer_inside_ = true;
    UpdateHover();
  }
  void PointerLeft() {
    vm_.BeginEvent();
    pointer_inside_ = false;
    UpdateHover();
  }

  void Press() {
    vm_.BeginEvent();
    UpdateHover();
    pressed_ = hovered_;
    if (pressed_ == nullptr) return;
    if (pressed_->kind() == swf::CharacterKind::kButton) {
      ButtonTransition(*pressed_, swf::ButtonConditions::kOverUpToOverDown, ButtonState::kDown);
    } else {
      CallClipHandler(*pressed_, "onPress");
    }
    Settle();
  }

  void Release() {
    if (pressed_ == nullptr) return;
    vm_.BeginEvent();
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
    Settle();
    UpdateHover();
  }

  CursorShape Cursor() {
    DisplayObject* over = pressed_ ? pressed_ : hovered_;
    if (over == nullptr || over->removed()) return CursorShape::kArrow;
    if (over->kind() == swf::CharacterKind::kButton) return CursorShape::kHand;
    const Value use_hand = vm_.GetMember(over, "useHandCursor");
    if (!use_hand.is_undefined() && !ToBoolean(use_hand)) return CursorShape::kArrow;
    return CursorShape::kHand;
  }

  // ---- drawing ----
  swf::Rgba Background() const {
    for (const swf::Tag& tag : movie_->tags) {
      if (const auto* bg = tag.get<swf::SetBackgroundColor>()) {
        return swf::Rgba{bg->color.r, bg->color.g, bg->color.b, 255};
      }
    }
    return swf::Rgba{255, 255, 255, 255};
  }

  // Draws the display list (user space: stage twips) or, for an artist that keeps its
  // own frame image, describes it to the artist.
  void Render(cairo_t* cr, CharacterArtist& artist, bool paint_background) {
    if (paint_background) {
      const swf::Rgba bg = Background();
      cairo_set_source_rgb(cr, bg.r / 255.0, bg.g / 255.0, bg.b / 255.0);
      cairo_paint(cr);
    }
    DrawWalk(cr, artist, library_, *root_);
  }

  void CallMethod(Object* object, const std::string& method, const std::vector<Value>& args) {
    vm_.BeginEvent();
    vm_.CallHandler(vm_.GetMember(object, method), object, args);
    Settle();
  }

  // ---- lookups ----
  DisplayObject* root() { return root_; }
  Interpreter& vm() { return vm_; }
  const swf::Movie& movie() const { return *movie_; }
  const Library& library() const { return library_; }
  uint64_t ticks() const { return ticks_; }
  std::size_t heap_size() const { return heap_.size(); }
  CharacterArtist& artist() { return player_.artist_; }

 private:
  // Goes to `frame` (already clamped): the frame's removals and placements, then its
  // sounds; its scripts are queued to run once the current work is done.
  void Goto(DisplayObject& clip, int frame) {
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
    for (const swf::StartSound* sound : def.sounds) StartSound(*sound);
  }

  static SlotState StateOf(const DisplayObject& o) {
    SlotState s;
    s.character_id = o.character_id_;
    s.matrix = o.matrix;
    s.color_transform = o.color_transform;
    s.ratio = o.ratio;
    s.name = o.name;
    s.clip_depth = o.clip_depth;
    return s;
  }

  void Reconcile(DisplayObject& clip, const DepthState& desired, bool rebuild) {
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

  static void Detach(DisplayObject& o) {
    o.removed_ = true;
    for (auto& [depth, child] : o.children_) Detach(*child);
  }

  DisplayObject* Instantiate(DisplayObject& parent, int depth, const SlotState& slot) {
    const Character* ch = library_.Find(slot.character_id);
    if (ch == nullptr || !Placeable(ch->kind)) {
      Log("no displayable character " + std::to_string(slot.character_id) + " at depth " +
          std::to_string(depth));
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

  static int TreeDepth(const DisplayObject& o) {
    int n = 0;
    for (const DisplayObject* p = &o; p != nullptr; p = p->parent_) ++n;
    return n;
  }

  // A button shows the records of its current state; the hit-state records are kept
  // apart, for hit testing only.
  void BuildButtonParts(DisplayObject& button) {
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

  void ButtonTransition(DisplayObject& button, uint16_t condition, ButtonState state) {
    if (button.removed()) return;
    const auto& def = button.character_->as<swf::DefineButton2>();
    if (button.button_state != state) {
      button.button_state = state;
      BuildButtonParts(button);
    }
    DisplayObject* timeline = button.parent_ ? button.parent_ : root_;
    for (const swf::ButtonCondAction& action : def.actions) {
      if ((action.conditions & condition) != 0) vm_.RunScript(action.actions, timeline);
    }
  }

  void CallClipHandler(DisplayObject& clip, const char* name) {
    if (clip.removed()) return;
    vm_.CallHandler(vm_.GetMember(&clip, name), &clip);
  }

  void StartSound(const swf::StartSound& start) {
    const Character* ch = library_.Find(start.sound_id);
    if (ch == nullptr || ch->kind != swf::CharacterKind::kSound) {
      Log("sound " + std::to_string(start.sound_id) + " is not defined");
      return;
    }
    if (player_.host_.sound == nullptr) return;
    player_.host_.sound->StartSound(
        SoundStart{start.sound_id, &ch->as<swf::DefineSound>(), start.info, ticks_});
  }

  // Advances every playing timeline one frame: the parent first, then its children in
  // depth order; what this tick placed waits for the next.
  void Advance(DisplayObject& clip, int level) {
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

  // Runs the queued frame scripts (and whatever they queue) and refreshes bound texts.
  void Settle() {
    int ran = 0;
    while (!queue_.empty()) {
      const Queued q = queue_.front();
      queue_.pop_front();
      if (q.clip->removed()) continue;
      if (++ran > kMaxScriptsPerDrain) {
        Log("too many frame scripts in one step; the rest are dropped");
        queue_.clear();
        break;
      }
      vm_.RunScript(q.script->actions, q.clip);
    }
    UpdateTexts(*root_, 0);
    if (!vm_.running() && heap_.WantsCollection()) Collect();
  }

  // Frees what scripts made and nothing reaches any more: call temporaries, replaced
  // handlers, removed clips no variable refers to.
  void Collect() {
    std::vector<Object*> roots{root_, hovered_, pressed_};
    for (const Queued& q : queue_) roots.push_back(q.clip);
    vm_.Roots(roots);
    heap_.Collect(roots, {});
  }

  void UpdateTexts(DisplayObject& o, int level) {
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

  void CollectClips(DisplayObject* o, std::vector<DisplayObject*>& out, int level) {
    if (level > kMaxTreeDepth) return;
    out.push_back(o);
    for (const auto& [depth, child] : o->children_) {
      if (child->is_clip()) CollectClips(child, out, level + 1);
    }
  }

  // ---- hit testing ----
  ArtContext Context(const DisplayObject& o) {
    return ArtContext{library_, o.WorldMatrix(), o.WorldColorTransform()};
  }

  bool ArtworkHit(DisplayObject& o, int level) {
    if (!o.visible || level > kMaxTreeDepth) return false;
    switch (o.kind()) {
      case swf::CharacterKind::kSprite: return ChildrenArtworkHit(o, level);
      case swf::CharacterKind::kButton:
        for (DisplayObject* hit : o.hit_children_) {
          if (ArtworkHit(*hit, level + 1)) return true;
        }
        return false;
      default: return artist().HitTest(o, Context(o), pointer_x_, pointer_y_);
    }
  }

  bool ChildrenArtworkHit(DisplayObject& o, int level) {
    for (auto it = o.children_.rbegin(); it != o.children_.rend(); ++it) {
      DisplayObject& child = *it->second;
      if (child.clip_depth || !MaskAdmits(o, child.depth_, level)) continue;
      if (ArtworkHit(child, level + 1)) return true;
    }
    return false;
  }

  // Whether the masks of `container` let the point through to the object at `depth`.
  bool MaskAdmits(DisplayObject& container, int depth, int level) {
    for (const auto& [mask_depth, mask] : container.children_) {
      if (mask_depth >= depth) break;
      if (mask->clip_depth && depth <= *mask->clip_depth) {
        if (!ArtworkHit(*mask, level + 1)) return false;
      }
    }
    return true;
  }

  bool HasMouseHandlers(DisplayObject& clip) {
    for (const char* name : kMouseHandlers) {
      const Object* handler = vm_.GetMember(&clip, name).as_object();
      if (handler != nullptr && handler->is_function()) return true;
    }
    return false;
  }

  // The topmost object that takes the mouse at the pointer: a button or a clip with
  // mouse handlers whose artwork contains it. Plain artwork lets the pointer through.
  DisplayObject* MouseTarget(DisplayObject& container, int level) {
    if (level > kMaxTreeDepth) return nullptr;
    for (auto it = container.children_.rbegin(); it != container.children_.rend(); ++it) {
      DisplayObject& child = *it->second;
      if (!child.visible || child.clip_depth || !MaskAdmits(container, child.depth_, level)) {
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

  void UpdateHover() {
    DisplayObject* now = pointer_inside_ ? MouseTarget(*root_, 0) : nullptr;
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
    Settle();
  }

  struct Queued {
    DisplayObject* clip;
    const swf::DoAction* script;
  };

  Player& player_;
  std::unique_ptr<swf::Movie> movie_;
  Library library_;
  double movie_length_;
  std::chrono::steady_clock::time_point start_;
  Heap heap_;
  Interpreter vm_;
  DisplayObject* root_ = nullptr;
  std::deque<Queued> queue_;
  uint64_t ticks_ = 0;
  int last_key_ = 0;

  double pointer_x_ = 0, pointer_y_ = 0;  // stage twips
  bool pointer_inside_ = false;
  DisplayObject* hovered_ = nullptr;
  DisplayObject* pressed_ = nullptr;
};

// ---- Player ----

Player::Player(CharacterArtist& artist, PlayerHost host)
    : artist_(artist), host_(std::move(host)) {}
Player::~Player() = default;

void Player::Fail(const std::string& reason) {
  engine_.reset();
  drawn_.reset();
  state_ = PlayerState::kCantShow;
  reason_ = reason;
  if (host_.log) host_.log("can't show the movie: " + reason);
}

bool Player::Open(const std::string& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) return Fail("no file " + path), false;
  if (!std::filesystem::is_regular_file(status)) return Fail(path + " is not a file"), false;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) return Fail("cannot read " + path), false;
  if (size > kMaxFileSize) return Fail(path + " is too large"), false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail("cannot read " + path), false;
  std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (static_cast<std::size_t>(in.gcount()) != bytes.size()) {
    return Fail("cannot read " + path), false;
  }
  return OpenBytes(bytes);
}

bool Player::OpenBytes(const std::vector<uint8_t>& file) {
  auto movie = swf::ReadMovie(file);
  if (!movie) return Fail("not a playable movie: " + movie.error().message()), false;
  // The header's length field (bytes 4..7, little-endian) counts the whole movie
  // uncompressed: the scale a movie's own loading measure expects, whatever the file's size.
  std::size_t length = 0;
  for (std::size_t i = 8; i-- > 4;) length = length << 8 | file[i];
  return OpenMovie(std::move(movie).value(), length);
}

bool Player::OpenMovie(swf::Movie movie, std::size_t movie_length) {
  engine_.reset();
  drawn_.reset();
  held_.clear();
  letters_held_.reset();
  pending_time_ = 0;
  state_ = PlayerState::kPlaying;
  reason_.clear();
  engine_ = std::make_unique<Engine>(*this, std::move(movie), movie_length);
  engine_->artist().MovieOpened(engine_->movie());
  if (host_.sound != nullptr) host_.sound->MovieOpened(engine_->movie());
  engine_->Start();
  return true;
}

double Player::frame_period() const {
  const double rate = engine_ ? engine_->movie().frame_rate / 256.0 : 12.0;
  return 1.0 / std::clamp(rate, 1.0, 120.0);
}

uint64_t Player::frame_ticks() const { return engine_ ? engine_->ticks() : 0; }

void Player::Tick(double seconds) {
  if (!engine_ || !(seconds > 0)) return;
  constexpr int kMaxFramesPerTick = 4;
  const double period = frame_period();
  pending_time_ = std::min(pending_time_ + seconds, period * kMaxFramesPerTick);
  while (pending_time_ >= period) {
    pending_time_ -= period;
    engine_->Step();
  }
}

void Player::StepFrame() {
  if (engine_) engine_->Step();
}

void Player::SetViewport(double width, double height) {
  if (width != viewport_w_ || height != viewport_h_) drawn_.reset();
  viewport_w_ = width;
  viewport_h_ = height;
}

swf::StageFit Player::fit() const {
  return swf::StageFit::Fit(engine_ ? engine_->movie().frame_rect : swf::Rect{}, viewport_w_,
                            viewport_h_);
}

void Player::MouseMove(double x, double y) {
  if (!engine_) return;
  double x_twips = 0, y_twips = 0;
  fit().to_stage(x, y, x_twips, y_twips);
  engine_->PointerAt(x_twips, y_twips);
}

void Player::MouseDown(double x, double y, bool left_button) {
  if (!left_button) return;
  focused_ = true;
  if (!engine_) return;
  MouseMove(x, y);
  engine_->Press();
}

void Player::MouseUp(double x, double y, bool left_button) {
  if (!left_button || !engine_) return;
  MouseMove(x, y);
  engine_->Release();
}

void Player::MouseLeave() {
  if (engine_) engine_->PointerLeft();
}

void Player::KeyDown(int virtual_key, bool repeat, std::optional<LetterKeys> letters_held) {
  (void)repeat;  // a repeat is one more key-down, as players deliver it
  if (!focused_) return;
  held_.insert(virtual_key);
  letters_held_ = letters_held;
  if (engine_) engine_->KeyEvent(virtual_key, true);
}

void Player::KeyUp(int virtual_key, std::optional<LetterKeys> letters_held) {
  if (!focused_) return;
  held_.erase(virtual_key);
  letters_held_ = letters_held;
  if (engine_) engine_->KeyEvent(virtual_key, false);
}

bool Player::IsKeyHeld(int virtual_key) const {
  if (letters_held_ && virtual_key >= 'A' && virtual_key <= 'Z') {
    return letters_held_->test(static_cast<std::size_t>(virtual_key - 'A'));
  }
  return held_.count(virtual_key) != 0;
}

void Player::SetFocus(bool focused) {
  focused_ = focused;
  // Key-ups are not seen while unfocused, so nothing counts as held afterwards.
  if (!focused) {
    held_.clear();
    letters_held_.reset();
  }
}

CursorShape Player::cursor() const { return engine_ ? engine_->Cursor() : CursorShape::kArrow; }

void Player::Render(cairo_t* cr) {
  cairo_save(cr);
  if (!engine_) {
    // The plain can't-show (or empty) area: a flat light grey, as a browser shows.
    cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
    cairo_paint(cr);
    cairo_restore(cr);
    drawn_ = Picture{};
    return;
  }
  Picture picture;
  PictureRecorder recorder(picture, &artist_);
  const swf::StageFit fit = this->fit();
  const int width = static_cast<int>(std::ceil(viewport_w_));
  const int height = static_cast<int>(std::ceil(viewport_h_));
  if (width > 0 && height > 0 &&
      artist_.BeginFrame(cr, fit, width, height, engine_->Background())) {
    engine_->Render(cr, recorder, false);
    artist_.EndFrame(cr);
  } else {
    const swf::Rect& r = fit.frame;
    const double k = fit.pixels_per_twip();
    cairo_translate(cr, fit.offset_x - r.x_min * k, fit.offset_y - r.y_min * k);
    cairo_scale(cr, k, k);
    cairo_rectangle(cr, r.x_min, r.y_min, r.x_max - r.x_min, r.y_max - r.y_min);
    cairo_clip(cr);
    engine_->Render(cr, recorder, true);
  }
  cairo_restore(cr);
  drawn_ = std::move(picture);
}

bool Player::PictureChanged() {
  if (!engine_) {
    // The plain area stays as it was until an open or a failed one.
    const bool changed = !drawn_.has_value();
    drawn_ = Picture{};
    return changed;
  }
  Picture now;
  PictureRecorder recorder(now);
  engine_->Render(nullptr, recorder, false);
  if (drawn_ && now == *drawn_) return false;
  drawn_ = std::move(now);  // reported once: the host repaints, or knows it should
  return true;
}

DisplayObject* Player::root() { return engine_ ? engine_->root() : nullptr; }

DisplayObject* Player::Find(const std::string& path) {
  if (!engine_) return nullptr;
  return dynamic_cast<DisplayObject*>(GetVariable(path).as_object());
}

Value Player::GetVariable(const std::string& name) {
  if (!engine_) return Value();
  return engine_->vm().GetVariableOn(engine_->root(), name);
}

void Player::CallMethod(const std::string& path, const std::string& method,
                        const std::vector<Value>& args) {
  if (!engine_) return;
  if (Object* object = GetVariable(path).as_object()) engine_->CallMethod(object, method, args);
}

Interpreter* Player::interpreter() { return engine_ ? &engine_->vm() : nullptr; }
std::size_t Player::heap_size() const { return engine_ ? engine_->heap_size() : 0; }
double Player::bytes_loaded() const { return engine_ ? engine_->BytesLoaded() : 0; }
double Player::bytes_total() const { return engine_ ? engine_->BytesTotal() : 0; }
const swf::Movie* Player::movie() const { return engine_ ? &engine_->movie() : nullptr; }

}  // namespace velmora::player
