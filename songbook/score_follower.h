// Follows a player through a letter score: the notes the stage starts go in, and out come
// the stretch of the score already played and the key letter (or chord group) to play next,
// as byte ranges of the score's text. It keeps no clock: every input carries its time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::songbook {

// A stretch of a score's text in bytes, [begin, end).
struct ScoreRange {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool operator==(const ScoreRange&) const = default;
};

// What the score shows of the player's place; nothing at all until the player is found in
// the score.
struct ScoreMarks {
  std::optional<ScoreRange> played;  // the key letters played in this run, blanks between
  std::optional<ScoreRange> next;    // the key letter or chord group to play next
  bool operator==(const ScoreMarks&) const = default;
};

class ScoreFollower {
 public:
  // A chord group counts once all its letters have sounded within this time, in any order.
  static constexpr std::uint32_t kChordWindowMs = 250;
  // At the score's end the whole score shows played this long, then the marks go.
  static constexpr std::uint32_t kEndShownMs = 2000;

  // Follows `score` from the start: nothing marked until the player plays its first two
  // steps (a step is a key letter or a chord group), or the first two of any line. Lines
  // that are not key letters (an instruction line, the line of a song without a score),
  // blanks, line breaks and empty lines are passed over.
  explicit ScoreFollower(std::string_view score = {});

  // The note of a key ('A'..'Z') started at `now_ms`, a millisecond tick count that may
  // wrap. The next step moves the mark on; where the run so far stands elsewhere too, a note
  // that goes on there moves it there; two steps in a row that open a later phrase move it
  // there (searched from the mark on, then from the top); any other note leaves it.
  // True when the marks changed.
  bool NoteStarted(char key, std::uint32_t now_ms);
  // The time has come to `now_ms`: after the end's showing, the marks go and the score
  // waits for the next run. True when the marks changed.
  bool Advance(std::uint32_t now_ms);
  // Milliseconds from `now_ms` until Advance has work to do; negative when nothing is timed.
  int MillisecondsToNextChange(std::uint32_t now_ms) const;

  const ScoreMarks& marks() const { return marks_; }

 private:
  // A key letter, or a chord group with its parentheses.
  struct Step {
    ScoreRange range;
    std::string keys;  // sorted: a chord's letters are pressed together
    bool opens_line = false;
    bool opens_phrase = false;
  };
  struct Heard {
    char key;
    std::uint32_t at;
    bool used;  // it sounded a step already and counts for no other
  };
  enum class State { kWaiting, kFollowing, kEnded };

  void Parse(std::string_view score);
  // Whether the newest unused notes, ending with the last one heard, sound the `count`
  // steps from `first` in order; if so they are used up.
  bool TakeSteps(std::size_t first, std::size_t count);
  // The first step of a run the newest notes open: from `from` to the end, then from the
  // top; only steps that open a line, or also those that open a phrase.
  std::optional<std::size_t> FindOpening(std::size_t from, bool phrases);
  // Where else the run so far stands in the score, followed by the step the newest notes
  // sound: many lines open alike, and the player's next note tells which one they are at.
  // Searched from the mark on, then from the top.
  std::optional<std::size_t> FindSameRun();
  // The mark goes to step `next`; past the last step the score has ended at `now_ms`.
  void MoveTo(std::size_t next, std::uint32_t now_ms);

  std::vector<Step> steps_;
  State state_ = State::kWaiting;
  std::size_t run_start_ = 0;  // the step this run began at
  std::size_t next_ = 0;       // the step to play next
  std::uint32_t ended_at_ = 0;
  std::deque<Heard> heard_;  // the newest last
  ScoreMarks marks_;
};

}  // namespace velmora::songbook
