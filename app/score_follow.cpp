#include "app/score_follow.h"

#include <vector>

#include "app/window_record.h"

namespace velmora::app {

ScoreFollow::ScoreFollow(MainWindow& window)
    : window_(window.window()), label_(window.Find<toolkit::TransparentLabel>(kScoreLabel)) {
  if (label_ == nullptr) return;
  label_->on_text_set = [this] { Restart(); };
  window_.on_tick = [this](std::uint32_t now_ms) { return Tick(now_ms); };
  Restart();
}

ScoreFollow::~ScoreFollow() {
  if (label_ == nullptr) return;
  label_->on_text_set = nullptr;
  window_.on_tick = nullptr;
}

void ScoreFollow::Restart() {
  follower_ = songbook::ScoreFollower(label_->text());
  ShowMarks();
}

void ScoreFollow::KeyNoteStarted(char key) {
  if (label_ == nullptr) return;
  const std::uint32_t now = window_.platform().TickCount();
  if (!follower_.NoteStarted(key, now)) return;
  ShowMarks();
  // The end shows for a while: the window's clock takes it from here.
  if (follower_.MillisecondsToNextChange(now) >= 0) window_.WantTick();
}

int ScoreFollow::Tick(std::uint32_t now_ms) {
  if (follower_.Advance(now_ms)) ShowMarks();
  return follower_.MillisecondsToNextChange(now_ms);
}

void ScoreFollow::ShowMarks() {
  const songbook::ScoreMarks& marks = follower_.marks();
  std::vector<toolkit::TextMark> shown;
  if (marks.played) shown.push_back({marks.played->begin, marks.played->end, kPlayedInk, false});
  if (marks.next) shown.push_back({marks.next->begin, marks.next->end, kNextInk, true});
  label_->SetMarks(std::move(shown));
}

}  // namespace velmora::app
