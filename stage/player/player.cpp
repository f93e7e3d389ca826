#include "stage/player/player.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <optional>

#include "stage/player/pointer_router.h"
#include "stage/player/timelines.h"

namespace velmora::player {

// One open movie: its library, clock and interpreter, its timelines and the pointer's
// routing, and the event discipline that joins them: every event starts the script
// budget afresh and ends with the frame scripts it queued run.
class Player::Engine : public ScriptHost {
 public:
  Engine(Player& player, swf::Movie movie, std::size_t movie_length)
      : player_(player),
        movie_(std::make_unique<swf::Movie>(std::move(movie))),
        library_(*movie_),
        movie_length_(static_cast<double>(movie_length)),
        start_(std::chrono::steady_clock::now()),
        vm_(heap_, *this, player.host_.limits),
        timelines_(
            library_, heap_, vm_, [this](const std::string& message) { Log(message); },
            player.host_.sound),
        pointer_(timelines_, vm_, player.artist_, library_, [this] { Settle(); }) {}

  // Every event starts here: the script budget afresh, and the walk of the picture kept
  // from before it no longer stands.
  void BeginEvent() {
    vm_.BeginEvent();
    player_.Unwalk();
  }

  void Start() {
    BeginEvent();
    timelines_.GotoFrame(timelines_.root(), 1, true);
    Settle();
  }

  // ---- ScriptHost ----
  void GotoFrame(DisplayObject& clip, int frame, bool play) override {
    timelines_.GotoFrame(clip, frame, play);
  }
  bool GotoLabel(DisplayObject& clip, const std::string& label, bool play) override {
    return timelines_.GotoLabel(clip, label, play);
  }
  void SetPlaying(DisplayObject& clip, bool playing) override { clip.playing = playing; }
  // A movie opens links only as a browser lets a page open a window: while a press or a
  // release of the user's is handled, and only web links (http, https).
  void GetUrl(const std::string& url, const std::string& target) override {
    if (!in_user_press_) return Log("getURL ignored, not in a click of the user's: " + Shown(url));
    if (!IsWebLink(url)) return Log("getURL ignored, not an http or https link: " + Shown(url));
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
  DisplayObject* Root() override { return &timelines_.root(); }

  // ---- clock ----
  void Step() {
    BeginEvent();
    timelines_.Advance();
    Settle();
    for (DisplayObject* clip : timelines_.Clips()) {
      if (clip->removed()) continue;
      Value handler;
      if (clip->GetOwn("onEnterFrame", handler)) vm_.CallHandler(handler, clip);
    }
    Settle();
    pointer_.Recheck();
  }

  // ---- input ----
  void KeyEvent(int virtual_key, bool down) {
    BeginEvent();
    last_key_ = virtual_key;
    const char* handler = down ? "onKeyDown" : "onKeyUp";
    const std::vector<Object*> listeners = vm_.key_listeners();
    for (Object* listener : listeners) vm_.CallHandler(vm_.GetMember(listener, handler), listener);
    Settle();
  }

  // The pointer in stage twips.
  void PointerAt(double x, double y) {
    BeginEvent();
    pointer_.MoveTo(x, y);
  }
  void PointerLeft() {
    BeginEvent();
    pointer_.Leave();
  }
  void Press() {
    BeginEvent();
    in_user_press_ = true;  // the frame scripts the handlers queue run within
    pointer_.Press();
    in_user_press_ = false;
  }
  void Release() {
    BeginEvent();
    in_user_press_ = true;  // the frame scripts the handlers queue run within
    pointer_.Release();
    in_user_press_ = false;
  }
  CursorShape Cursor() const { return pointer_.Cursor(); }

  // ---- drawing ----
  swf::Rgba Background() const {
    for (const swf::Tag& tag : movie_->tags) {
      if (const auto* bg = tag.Get<swf::SetBackgroundColor>()) {
        return swf::Rgba{bg->color.r, bg->color.g, bg->color.b, 255};
      }
    }
    return swf::Rgba{255, 255, 255, 255};
  }

  Picture CurrentPicture() const { return WalkPicture(timelines_.root(), Background()); }

  void CallMethod(Object* object, const std::string& method, const std::vector<Value>& args) {
    BeginEvent();
    vm_.CallHandler(vm_.GetMember(object, method), object, args);
    Settle();
  }

  // ---- lookups ----
  DisplayObject* root() { return &timelines_.root(); }
  Interpreter& vm() { return vm_; }
  const swf::Movie& movie() const { return *movie_; }
  uint64_t ticks() const { return timelines_.ticks(); }
  std::size_t heap_size() const { return heap_.size(); }

 private:
  // Runs the frame scripts the event queued and refreshes bound texts; then, between
  // events, frees what scripts made and nothing reaches any more (call temporaries,
  // replaced handlers, removed clips no variable refers to).
  void Settle() {
    timelines_.Settle();
    if (vm_.running() || !heap_.WantsCollection()) return;
    std::vector<Object*> roots{&timelines_.root()};
    timelines_.Roots(roots);
    pointer_.Roots(roots);
    vm_.Roots(roots);
    heap_.Collect(roots, {});
  }

  static bool IsWebLink(const std::string& url) {
    std::string scheme = url.substr(0, url.find(':'));
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return url.find(':') != std::string::npos && (scheme == "http" || scheme == "https");
  }
  // A link as a log line shows it: a movie's text, cut short.
  static std::string Shown(const std::string& url) {
    constexpr std::size_t kLongest = 200;
    return url.size() <= kLongest ? url : url.substr(0, kLongest) + "...";
  }

  Player& player_;
  bool in_user_press_ = false;  // a press or release of the user's is being handled
  std::unique_ptr<swf::Movie> movie_;
  Library library_;
  double movie_length_;
  std::chrono::steady_clock::time_point start_;
  Heap heap_;
  Interpreter vm_;
  Timelines timelines_;
  PointerRouter pointer_;
  int last_key_ = 0;
};

// ---- Player ----

Player::Player(CharacterArtist& artist, PlayerHost host)
    : artist_(artist), host_(std::move(host)) {}
Player::~Player() = default;

void Player::Fail(const std::string& reason) {
  engine_.reset();
  Unwalk();
  drawn_.reset();
  state_ = PlayerState::kCantShow;
  reason_ = reason;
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
  Unwalk();
  drawn_.reset();
  held_.clear();
  letters_held_.reset();
  pending_time_ = 0;
  state_ = PlayerState::kPlaying;
  reason_.clear();
  engine_ = std::make_unique<Engine>(*this, std::move(movie), movie_length);
  artist_.MovieOpened(engine_->movie());
  if (host_.sound != nullptr) host_.sound->MovieOpened(engine_->movie());
  engine_->Start();
  return true;
}

double Player::frame_period() const {
  const double rate = engine_ ? engine_->movie().frame_rate / 256.0 : 12.0;
  return 1.0 / std::clamp(rate, 1.0, 120.0);
}

uint64_t Player::frame_ticks() const { return engine_ ? engine_->ticks() : 0; }

int Player::Tick(double seconds) {
  if (!engine_ || !(seconds > 0)) return 0;
  const double period = frame_period();
  pending_time_ = std::min(pending_time_ + seconds, period * kMaxFramesPerTick);
  int stepped = 0;
  // A host that waits time_to_next_frame() finds the frame due, though the sums round.
  constexpr double kRounding = 1e-9;
  while (pending_time_ + kRounding >= period) {
    pending_time_ -= period;
    engine_->Step();
    ++stepped;
  }
  return stepped;
}

double Player::TimeToNextFrame() const { return std::max(0.0, frame_period() - pending_time_); }

void Player::StepFrame() {
  if (engine_) engine_->Step();
}

void Player::SetViewport(double width, double height) {
  if (width != viewport_w_ || height != viewport_h_) {
    drawn_.reset();
    changes_.reset();
  }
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
  fit().ToStage(x, y, x_twips, y_twips);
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

const Picture& Player::CurrentPicture() {
  // The plain can't-show (or empty) area: a flat light grey, as a browser shows.
  constexpr swf::Rgba kPlainArea{240, 240, 240, 255};
  if (!walked_) {
    walked_ = std::make_shared<const Picture>(engine_ ? engine_->CurrentPicture()
                                                      : Picture{kPlainArea, {}});
  }
  return *walked_;
}

void Player::Render() {
  const swf::StageFit fit = this->fit();
  double width = viewport_w_, height = viewport_h_;
  if (!(width > 0) || !(height > 0)) {  // the stage at its own size
    width = (fit.frame.x_max - fit.frame.x_min) / double{swf::kTwipsPerPixel};
    height = (fit.frame.y_max - fit.frame.y_min) / double{swf::kTwipsPerPixel};
  }
  artist_.Paint(CurrentPicture(), Changes(), fit, std::max(1, static_cast<int>(std::ceil(width))),
                std::max(1, static_cast<int>(std::ceil(height))));
  drawn_ = walked_;
  changes_ = PictureDiff{};
}

const PictureDiff& Player::Changes() {
  if (!changes_) changes_ = Compare(drawn_.get(), CurrentPicture());
  return *changes_;
}

bool Player::PictureChanged() { return !Changes().empty(); }

// What hands out the display list or the scripts' world may change the picture: the kept
// walk is not trusted past it.
DisplayObject* Player::root() {
  Unwalk();
  return engine_ ? engine_->root() : nullptr;
}

DisplayObject* Player::Find(const std::string& path) {
  if (!engine_) return nullptr;
  return dynamic_cast<DisplayObject*>(GetVariable(path).as_object());
}

Value Player::GetVariable(const std::string& name) {
  Unwalk();
  if (!engine_) return Value();
  return engine_->vm().GetVariableOn(engine_->root(), name);
}

void Player::CallMethod(const std::string& path, const std::string& method,
                        const std::vector<Value>& args) {
  if (!engine_) return;
  if (Object* object = GetVariable(path).as_object()) engine_->CallMethod(object, method, args);
}

Interpreter* Player::interpreter() {
  Unwalk();
  return engine_ ? &engine_->vm() : nullptr;
}
std::size_t Player::heap_size() const { return engine_ ? engine_->heap_size() : 0; }
double Player::bytes_loaded() const { return engine_ ? engine_->BytesLoaded() : 0; }
double Player::bytes_total() const { return engine_ ? engine_->BytesTotal() : 0; }
const swf::Movie* Player::movie() const { return engine_ ? &engine_->movie() : nullptr; }

}  // namespace velmora::player
