#include "songbook/score_follower.h"

#include <algorithm>

namespace velmora::songbook {
namespace {

// Enough for two chord groups in a row, the most that finding a run looks back over, and a
// few wrong notes between.
constexpr std::size_t kHeardKept = 8;

bool IsKeyLetter(char c) { return c >= 'A' && c <= 'Z'; }

struct Line {
  std::size_t offset;  // of its first byte in the score
  std::string_view text;
};

// The lines as the score label breaks them: at CR LF, and at a lone CR or LF.
std::vector<Line> SplitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back({start, text.substr(start, i - start)});
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.push_back({start, text.substr(start)});
  return lines;
}

// A line of key letters holds nothing but letters, blanks and parentheses; any other line
// (the instruction of how to read the score, the line of a song without one) is text.
bool IsLineOfKeys(std::string_view line) {
  bool letter = false;
  for (const char c : line) {
    if (IsKeyLetter(c)) {
      letter = true;
    } else if (c != ' ' && c != '(' && c != ')') {
      return false;
    }
  }
  return letter;
}

// Milliseconds from `earlier` to `later` on a tick count that wraps at 2^32.
std::uint32_t Since(std::uint32_t later, std::uint32_t earlier) { return later - earlier; }

}  // namespace

ScoreFollower::ScoreFollower(std::string_view score) { Parse(score); }

void ScoreFollower::Parse(std::string_view score) {
  for (const Line& split : SplitLines(score)) {
    const std::size_t offset = split.offset;
    const std::string_view line = split.text;
    if (!IsLineOfKeys(line)) continue;
    bool opens_line = true;
    bool after_blank = false;
    auto add = [&](std::size_t begin, std::size_t end, std::string keys) {
      std::sort(keys.begin(), keys.end());
      steps_.push_back(
          {{offset + begin, offset + end}, std::move(keys), opens_line, opens_line || after_blank});
      opens_line = false;
      after_blank = false;
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (c == ' ') {
        after_blank = true;
      } else if (IsKeyLetter(c)) {
        add(i, i + 1, std::string(1, c));
      } else if (c == '(') {
        // A group is its letters up to ')'; a '(' that closes nothing is passed over and the
        // letters after it count one by one.
        std::size_t close = i + 1;
        while (close < line.size() && IsKeyLetter(line[close])) ++close;
        if (close < line.size() && line[close] == ')' && close > i + 1) {
          add(i, close + 1, std::string(line.substr(i + 1, close - i - 1)));
          i = close;
        }
      }
    }
  }
}

bool ScoreFollower::TakeSteps(std::size_t first, std::size_t count) {
  if (first + count > steps_.size()) return false;
  // The unused notes, newest first; the newest of all must be among them.
  std::vector<Heard*> unused;
  for (auto it = heard_.rbegin(); it != heard_.rend(); ++it) {
    if (!it->used) unused.push_back(&*it);
  }
  if (unused.empty() || unused.front() != &heard_.back()) return false;
  // The last step takes the newest notes, the one before it those before them.
  std::size_t taken = 0;
  for (std::size_t k = count; k-- > 0;) {
    const Step& step = steps_[first + k];
    const std::size_t n = step.keys.size();
    if (taken + n > unused.size()) return false;
    std::string keys;
    std::uint32_t span = 0;
    for (std::size_t j = taken; j < taken + n; ++j) {
      keys += unused[j]->key;
      span = std::max(span, Since(unused[taken]->at, unused[j]->at));
    }
    std::sort(keys.begin(), keys.end());
    if (keys != step.keys || span > kChordWindowMs) return false;
    taken += n;
  }
  for (std::size_t j = 0; j < taken; ++j) unused[j]->used = true;
  return true;
}

std::optional<std::size_t> ScoreFollower::FindOpening(std::size_t from, bool phrases) {
  const std::size_t n = steps_.size();
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t at = (from + k) % n;
    const Step& step = steps_[at];
    if (!(step.opens_line || (phrases && step.opens_phrase))) continue;
    if (TakeSteps(at, 2)) return at;
  }
  return std::nullopt;
}

bool ScoreFollower::NoteStarted(char key, std::uint32_t now_ms) {
  if (!IsKeyLetter(key) || steps_.empty()) return false;
  heard_.push_back({key, now_ms, false});
  if (heard_.size() > kHeardKept) heard_.pop_front();

  if (state_ == State::kFollowing) {
    if (TakeSteps(next_, 1)) {
      MoveTo(next_ + 1, now_ms);
      return true;
    }
    if (const auto same = FindSameRun()) {
      const std::size_t length = next_ - run_start_;
      run_start_ = *same;
      MoveTo(*same + length + 1, now_ms);
      return true;
    }
  }
  // Following, the player may have gone on at a later phrase; waiting (or still showing the
  // end), a run begins at the top or at any line.
  const bool following = state_ == State::kFollowing;
  if (const auto opening = FindOpening(following ? next_ : 0, following)) {
    run_start_ = *opening;
    MoveTo(*opening + 2, now_ms);
    return true;
  }
  return false;
}

std::optional<std::size_t> ScoreFollower::FindSameRun() {
  const std::size_t n = steps_.size();
  const std::size_t length = next_ - run_start_;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t at = (next_ + k) % n;
    if (at == run_start_ || !steps_[at].opens_phrase || at + length >= n) continue;
    bool same = true;
    for (std::size_t j = 0; j < length && same; ++j) {
      same = steps_[at + j].keys == steps_[run_start_ + j].keys;
    }
    if (same && TakeSteps(at + length, 1)) return at;
  }
  return std::nullopt;
}

void ScoreFollower::MoveTo(std::size_t next, std::uint32_t now_ms) {
  next_ = next;
  if (next_ >= steps_.size()) {
    state_ = State::kEnded;
    ended_at_ = now_ms;
    marks_ = {ScoreRange{steps_.front().range.begin, steps_.back().range.end}, std::nullopt};
    return;
  }
  state_ = State::kFollowing;
  marks_ = {ScoreRange{steps_[run_start_].range.begin, steps_[next_ - 1].range.end},
            steps_[next_].range};
}

bool ScoreFollower::Advance(std::uint32_t now_ms) {
  if (state_ != State::kEnded || Since(now_ms, ended_at_) < kEndShownMs) return false;
  state_ = State::kWaiting;
  marks_ = {};
  return true;
}

int ScoreFollower::MillisecondsToNextChange(std::uint32_t now_ms) const {
  if (state_ != State::kEnded) return -1;
  const std::uint32_t shown = Since(now_ms, ended_at_);
  return shown >= kEndShownMs ? 0 : static_cast<int>(kEndShownMs - shown);
}

}  // namespace velmora::songbook
