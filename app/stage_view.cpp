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

void StageView::KeyNotes::MovieOpened(const swf::Movie& movie) {
  if (sound_ != nullptr) sound_->MovieOpened(movie);
}

void StageView::KeyNotes::StartSound(const player::SoundStart& start) {
  if (sound_ != nullptr) sound_->StartSound(start);
  if (!started) return;
  if (const char key = KeyOfClip(start.clip); key != 0) started(key);
}

StageView::StageView(std::function<void(const std::string&)> log, player::SoundSink* sound,
                     std::span<const std::uint8_t> carried)
    // The stage's device fonts are found as the labels' faces are.
    : log_(std::move(log)),
      carried_(carried),
      artist_(toolkit::FaceFamilies),
      key_notes_(sound),
      player_(artist_, MakeHost(&key_notes_)) {}

player::PlayerHost StageView::MakeHost(player::SoundSink* sound) {
  player::PlayerHost host;
  host.log = [this](const std::string& line) { Report(line); };
  host.sound = sound;
  // A getURL opens in the desktop's browser, whatever window the movie names.
  host.open_url = [this](const std::string& url, const std::string&) {
    if (host_ != nullptr) host_->OpenWebAddress(url);
  };
  return host;
}

void StageView::Attach(toolkit::ViewHost& host) {
  host_ = &host;
  // A frame that draws long gives way to the user's keys and clicks (DrawBudget).
  render::DrawBudget budget;
  budget.input_waiting = [this] { return host_->InputWaiting(); };
  artist_.set_draw_budget(std::move(budget));
}

bool StageView::Open(const std::string& path) {
  next_frame_ms_.reset();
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
  if (host_ != nullptr) host_->RequestRedraw();
  return opened;
}

std::string StageView::OpenOwnFile(const std::string& path) {
  // Read once, through the descriptor the checks were made on; the player opens bytes.
  std::vector<uint8_t> bytes;
  std::string why = "can't be read: no box hosts the stage";
  if (host_ == nullptr || !host_->ReadOwnFile(path, player::Player::kMaxFileSize, bytes, why)) {
    return why;
  }
  return player_.OpenBytes(bytes) ? std::string() : player_.cant_show_reason();
}

bool StageView::OpenCarried() {
  if (player_.OpenBytes({carried_.begin(), carried_.end()})) return true;
  Report("can't show the movie the program carries: " + player_.cant_show_reason());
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
    player_.SetViewport(area.width, area.height);
  }
  player_.Render(cr);
  if (frame_reached_) {
    const player::DisplayObject* root = player_.root();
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
  key_notes_.started = std::move(started);
}

void StageView::Changed() {
  if (host_ == nullptr) return;
  if (area_.width > 0 && area_.height > 0 && player_.state() == player::PlayerState::kPlaying) {
    if (!player_.PictureChanged()) return;
  }
  host_->RequestRedraw();
}

// Every key reaches the movie, whatever it is: any key-down tests the letters held, any
// key-up lets the keys up.
void StageView::KeyDown(const platform::KeyEvent& key) {
  player_.KeyDown(key.virtual_key, key.repeat, key.held_letters);
  Changed();
}

void StageView::KeyUp(const platform::KeyEvent& key) {
  player_.KeyUp(key.virtual_key, key.held_letters);
  Changed();
}

void StageView::MouseDown(toolkit::ViewPoint at, platform::MouseButton button) {
  player_.MouseDown(at.x, at.y, button == platform::MouseButton::kLeft);
  Changed();
}

void StageView::MouseUp(toolkit::ViewPoint at, platform::MouseButton button) {
  player_.MouseUp(at.x, at.y, button == platform::MouseButton::kLeft);
  Changed();
}

void StageView::MouseMove(toolkit::ViewPoint at, bool /*left_down*/) {
  player_.MouseMove(at.x, at.y);
  Changed();
}

void StageView::MouseLeave() {
  player_.MouseLeave();
  Changed();
}

void StageView::FocusChanged(bool focused) {
  player_.SetFocus(focused);
  Changed();
}

platform::Cursor StageView::CurrentCursor() const {
  return player_.cursor() == player::CursorShape::kHand ? platform::Cursor::kHand
                                                        : platform::Cursor::kArrow;
}

int StageView::Tick(std::uint32_t now_ms) {
  if (player_.movie() == nullptr) return -1;
  const double period_ms = player_.frame_period() * 1000.0;
  const double now = now_ms;
  if (!next_frame_ms_) next_frame_ms_ = now + period_ms;
  // A host that stalled catches up a few frames at most, so the movie does not race.
  constexpr int kMaxFramesPerTick = 4;
  int stepped = 0;
  while (now >= *next_frame_ms_) {
    player_.StepFrame();
    *next_frame_ms_ += period_ms;
    if (++stepped == kMaxFramesPerTick && now >= *next_frame_ms_) next_frame_ms_ = now + period_ms;
  }
  if (stepped > 0) {
    // A frame the time cut short is drawn again at the next frame, though the picture
    // stayed the same (at the clock's pace, not at every event).
    if (artist_.last_frame_unfinished() && host_ != nullptr) {
      host_->RequestRedraw();
    } else {
      Changed();
    }
  }
  return std::max(1, static_cast<int>(std::ceil(*next_frame_ms_ - now)));
}

}  // namespace velmora::app
