#include "tools/score-wav/score_timing.h"

#include <algorithm>

namespace velmora::score_wav {
namespace {

bool IsKey(char c) { return c >= 'A' && c <= 'Z'; }

bool IsNotation(std::string_view line) {
  return std::all_of(line.begin(), line.end(),
                     [](char c) { return IsKey(c) || c == ' ' || c == '(' || c == ')'; });
}

// The next line of `rest`, which then starts after its line break.
std::string_view NextLine(std::string_view& rest) {
  const std::size_t end = rest.find_first_of("\r\n");
  const std::string_view line = rest.substr(0, end);
  if (end == std::string_view::npos) {
    rest = {};
  } else {
    const std::size_t skip = rest.compare(end, 2, "\r\n") == 0 ? 2 : 1;
    rest.remove_prefix(end + skip);
  }
  return line;
}

class Placer {
 public:
  void Sound(std::vector<int> keys) {
    if (keys.empty()) return;
    if (!placed_.empty()) beat_ += rest_;
    rest_ = 0;
    placed_.push_back({beat_, std::move(keys)});
    ++beat_;
  }
  void Rest(int beats) { rest_ = std::max(rest_, beats); }
  std::vector<Placement> Take() { return std::move(placed_); }

 private:
  int beat_ = 0;
  int rest_ = 0;  // owed before the next note
  std::vector<Placement> placed_;
};

}  // namespace

std::vector<Placement> PlaceNotes(std::string_view score, Pacing pacing) {
  Placer placer;
  std::string_view rest = score;
  while (!rest.empty()) {
    const std::string_view line = NextLine(rest);
    if (line.empty()) {
      placer.Rest(pacing.phrase_rest + pacing.section_rest);
      continue;
    }
    if (!IsNotation(line)) continue;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (IsKey(c)) {
        placer.Sound({c - 'A'});
      } else if (c == ' ') {
        placer.Rest(pacing.phrase_rest);
      } else if (c == '(') {
        // A group left open closes at the end of its line.
        std::vector<int> chord;
        for (++i; i < line.size() && line[i] != ')'; ++i) {
          if (IsKey(line[i])) chord.push_back(line[i] - 'A');
        }
        placer.Sound(std::move(chord));
      }
    }
    placer.Rest(pacing.phrase_rest);
  }
  return placer.Take();
}

}  // namespace velmora::score_wav
