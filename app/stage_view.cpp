#include "app/stage_view.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "app/toolkit/fonts.h"

namespace velmora::app {

namespace {

// The stage's key objects are `a` to `z` in its keyboard group `qing`.
constexpr std::string_view kKeyObjectPrefix = "_level0.qing.";

// The letter of the key object at a clip's target path; 0 for any other clip.
char KeyOfClip(std::string_view path) {
  if (path.size() != kKeyObjectPrefix.size() + 1 || !path.starts_with(kKeyObjectPrefix)) return 0;
  const char name = path.back();
  return name >= 'a' && name <= 'z' ? static_cast<char>(name - 'a' + 'A') : 0;
}

}  // namespace

StageView::StageView(std::function<void(const std::string&)> log, sound::MakeNoteOutput make_output,
                     std::span<const std::uint8_t> carried)
    : log_(std::move(log)), carried_(carried), stage_(Settings(std::move(make_output))) {}

assembly::StageSettings StageView::Settings(sound::MakeNoteOutput make_output) {
  assembly::StageSettings settings;
  settings.host.log = [this](const std::string& line) { Report(line); };
  // A getURL opens in the desktop's browser, whatever window the movie names.
  settings.host.open_url = [this](const std::string& url, const std::string&) {
    if (host_ != nullptr) host_->OpenWebAddress(url);
  };
  settings.make_output = std::move(make_output);
  // The sound's own lines are not the movie's errors: they go out from a silent box too.
  settings.sound_log = log_;
  // The stage's device fonts are found as the labels' faces are.
  settings.font_families = toolkit::FaceFamilies;
  // A sound start that a key object's frame made is told to the listener as its key's
  // letter, once the sound output has it: what counts is what is heard.
  settings.sound_started = [this](const player::SoundStart& start) {
    if (!key_note_started_) return;
    if (const char key = KeyOfClip(start.clip); key != 0) key_note_started_(key);
  };
  return settings;
}

void StageView::Attach(toolkit::ViewHost& host) {
  host_ = &host;
  // A frame that draws long gives way to the user's keys and clicks (DrawBudget).
  render::DrawBudget budget;
  budget.input_waiting = [this] { return host_->InputWaiting(); };
  stage_.Artist().SetDrawBudget(std::move(budget));
}

bool StageView::Open(const std::string& path) {
  last_tick_ms_.reset();
  bool opened = false;
  if (path == toolkit::kCarriedDocument) {
    opened = OpenCarried();
  } else if (const std::string why = OpenOwnFile(path); why.empty()) {
    opened = true;
  } else if (carried_.empty()) {
    Report("can't show the movie: " + path + " " + why);
  } else {
    Report(path + " " + why + ": the stage plays the movie the program carries");
    opened = OpenCarried();
  }
  RequestRedraw();
  return opened;
}

std::string StageView::OpenOwnFile(const std::string& path) {
  // Read once, through the descriptor the checks were made on; the player opens bytes.
  std::vector<uint8_t> bytes;
  std::string why = "can't be read: no box hosts the stage";
  if (host_ == nullptr || !host_->ReadOwnFile(path, player::Player::kMaxFileSize, bytes, why)) {
    return why;
  }
  return player().OpenBytes(bytes) ? std::string() : player().cant_show_reason();
}

bool StageView::OpenCarried() {
  if (player().OpenBytes({carried_.begin(), carried_.end()})) return true;
  Report("can't show the movie the program carries: " + player().cant_show_reason());
  return false;
}

// What the player and the view report goes out only while the box that hosts them is not
// silent.
void StageView::Report(const std::string& line) {
  if (log_ && (host_ == nullptr || !host_->silent())) log_(line);
}

void StageView::Draw(cairo_t* cr, platform::Size area) {
  // The player fits the stage into the area itself; pointer input goes through the same fit.
  if (!(area == area_)) {
    area_ = area;
    player().SetViewport(area.width, area.height);
  }
  redraw_requested_ = false;
  player().Render();
  stage_.Artist().ShowFrame(cr);
  if (frame_reached_) {
    const player::DisplayObject* root = player().root();
    if (root != nullptr && root->current_frame() >= traced_frame_) {
      std::function<void()> reached = std::move(frame_reached_);
      frame_reached_ = nullptr;
      reached();
    }
  }
}

void StageView::TraceFrameDrawn(int frame, std::function<void()> reached) {
  traced_frame_ = frame;
  frame_reached_ = std::move(reached);
}

void StageView::SetKeyNoteListener(std::function<void(char key)> started) {
  key_note_started_ = std::move(started);
}

void StageView::Changed() {
  if (host_ == nullptr || redraw_requested_) return;
  if (area_.width > 0 && area_.height > 0 && player().state() == player::PlayerState::kPlaying) {
    if (!player().PictureChanged()) return;
  }
  RequestRedraw();
}

void StageView::RequestRedraw() {
  if (host_ == nullptr) return;
  redraw_requested_ = true;
  host_->RequestRedraw();
}

// Every key reaches the movie, whatever it is: any key-down tests the letters held, any
// key-up lets the keys up.
void StageView::KeyDown(const platform::KeyEvent& key) {
  player().KeyDown(key.virtual_key, key.repeat, key.held_letters);
  Changed();
}

void StageView::KeyUp(const platform::KeyEvent& key) {
  player().KeyUp(key.virtual_key, key.held_letters);
  Changed();
}

void StageView::MouseDown(toolkit::ViewPoint at, platform::MouseButton button) {
  player().MouseDown(at.x, at.y, button == platform::MouseButton::kLeft);
  Changed();
}

void StageView::MouseUp(toolkit::ViewPoint at, platform::MouseButton button) {
  player().MouseUp(at.x, at.y, button == platform::MouseButton::kLeft);
  Changed();
}

void StageView::MouseMove(toolkit::ViewPoint at, bool /*left_down*/) {
  player().MouseMove(at.x, at.y);
  Changed();
}

void StageView::MouseLeave() {
  player().MouseLeave();
  Changed();
}

void StageView::FocusChanged(bool focused) {
  player().SetFocus(focused);
  Changed();
}

platform::Cursor StageView::CurrentCursor() const {
  return player().cursor() == player::CursorShape::kHand ? platform::Cursor::kHand
                                                         : platform::Cursor::kArrow;
}

int StageView::Tick(std::uint32_t now_ms) {
  if (player().movie() == nullptr) return -1;
  // The player keeps the clock; the view hands it the time since the last tick (in the
  // platform's 32-bit milliseconds, which wrap).
  const std::uint32_t elapsed_ms = last_tick_ms_ ? now_ms - *last_tick_ms_ : 0;
  last_tick_ms_ = now_ms;
  const int stepped = player().Tick(elapsed_ms / 1000.0);
  if (stepped > 0) {
    // A frame the time cut short is drawn again at the next frame, though the picture
    // stayed the same (at the clock's pace, not at every event).
    if (stage_.Artist().last_frame_unfinished()) {
      RequestRedraw();
    } else {
      Changed();
    }
  }
  return std::max(1, static_cast<int>(std::ceil(player().TimeToNextFrame() * 1000.0)));
}

}  // namespace velmora::app
