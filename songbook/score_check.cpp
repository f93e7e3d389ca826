#include "songbook/score_check.h"

#include <algorithm>
#include <string>
#include <utility>

namespace velmora::songbook {
namespace {

constexpr std::string_view kLineBreak = "\r\n";

bool IsKeyLetter(char c) { return c >= 'A' && c <= 'Z'; }

// Length in bytes of the UTF-8 sequence starting at s[i], or 1 for a byte that starts none.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  std::size_t length = 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return 1;
  }
  if (i + length > s.size()) return 1;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

int CountCharacters(std::string_view s) {
  int count = 0;
  for (std::size_t i = 0; i < s.size(); i += Utf8Length(s, i)) ++count;
  return count;
}

// Splits at CR LF only; a lone CR or LF stays inside its line, where the character check
// reports it.
std::vector<std::string_view> SplitLines(std::string_view score) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = score.find(kLineBreak, start);
    if (end == std::string_view::npos) {
      lines.push_back(score.substr(start));
      return lines;
    }
    lines.push_back(score.substr(start, end - start));
    start = end + kLineBreak.size();
  }
}

std::string Describe(std::string_view text, std::size_t i) {
  const char c = text[i];
  if (c == '\r') return "a carriage return without line feed";
  if (c == '\n') return "a line feed without carriage return";
  if (c == '\t') return "a tab";
  // Built by appending: GCC 12's -Wrestrict takes "'" + std::string(...) at -O2 for an
  // overlapping copy, a false warning that a first release build would print.
  std::string quoted = "'";
  quoted.append(text.substr(i, Utf8Length(text, i)));
  quoted += '\'';
  return quoted;
}

class NotationChecker {
 public:
  explicit NotationChecker(std::vector<std::string>& faults) : faults_(faults) {}

  // Checks one line of key letters, blanks and chord groups; `line` is 1-based.
  void CheckLine(std::string_view text, int line, bool is_last) {
    line_ = line;
    if (text.front() == ' ') Fault(1, "blank at the start of a line");
    if (text.back() == ' ' && !is_last)
      Fault(Column(text, text.size() - 1), "blank at the end of a line");
    for (std::size_t i = 0; i < text.size();) {
      const char c = text[i];
      if (IsKeyLetter(c)) {
        ++i;
      } else if (c == ' ') {
        if (i + 1 < text.size() && text[i + 1] == ' ')
          Fault(Column(text, i), "two blanks in a row");
        while (i < text.size() && text[i] == ' ') ++i;
      } else if (c == '(') {
        i = CheckChordGroup(text, i);
      } else if (c == ')') {
        Fault(Column(text, i), "')' without '('");
        ++i;
      } else {
        Fault(Column(text, i), Describe(text, i) + " is not part of the notation");
        i += Utf8Length(text, i);
      }
    }
  }

  void Fault(int column, const std::string& what) {
    faults_.push_back("line " + std::to_string(line_) + ", column " + std::to_string(column) +
                      ": " + what);
  }
  void Fault(const std::string& what) {
    faults_.push_back("line " + std::to_string(line_) + ": " + what);
  }
  void SetLine(int line) { line_ = line; }

 private:
  static int Column(std::string_view text, std::size_t i) {
    return CountCharacters(text.substr(0, i)) + 1;
  }

  // A chord group is "(" two key letters ")". Returns the index after the group, or after
  // what was read of it when it is broken.
  std::size_t CheckChordGroup(std::string_view text, std::size_t open) {
    std::size_t i = open + 1;
    while (i < text.size() && IsKeyLetter(text[i])) ++i;
    const std::size_t letters = i - open - 1;
    if (i >= text.size() || text[i] != ')') {
      Fault(Column(text, open), "chord group without ')'");
      return i;
    }
    if (letters != 2) {
      Fault(Column(text, open),
            "chord group of " + std::to_string(letters) + " letters (two are pressed together)");
    }
    return i + 1;
  }

  std::vector<std::string>& faults_;
  int line_ = 0;
};

std::string Letter(char c) { return c == 0 ? std::string("none") : std::string(1, c); }

}  // namespace

ScoreFigures MeasureScore(std::string_view score) {
  ScoreFigures f;
  if (score.empty()) return f;
  f.lines = static_cast<int>(SplitLines(score).size());
  f.characters = CountCharacters(score);
  f.ends_with_blank = score.back() == ' ';
  for (const char c : score) {
    if (!IsKeyLetter(c)) continue;
    ++f.key_letters;
    if (f.lowest == 0 || c < f.lowest) f.lowest = c;
    if (f.highest == 0 || c > f.highest) f.highest = c;
  }
  return f;
}

std::vector<std::string> CheckNotation(std::string_view score, std::string_view instruction_line) {
  std::vector<std::string> faults;
  NotationChecker checker(faults);
  if (score.empty()) {
    faults.emplace_back("the score is empty");
    return faults;
  }
  const std::vector<std::string_view> lines = SplitLines(score);
  std::size_t first = 0;
  if (!instruction_line.empty()) {
    checker.SetLine(1);
    if (lines.front() != instruction_line) {
      checker.Fault("the first line is not the instruction \"" + std::string(instruction_line) +
                    "\"");
    }
    first = 1;
  }
  for (std::size_t n = first; n < lines.size(); ++n) {
    const int line = static_cast<int>(n) + 1;
    const bool is_last = n + 1 == lines.size();
    if (lines[n].empty()) {
      checker.SetLine(line);
      if (n == first) checker.Fault("empty line before the first section");
      else if (is_last) checker.Fault("empty line after the last section");
      else if (lines[n - 1].empty()) checker.Fault("two empty lines in a row");
      continue;
    }
    checker.CheckLine(lines[n], line, is_last);
  }
  return faults;
}

std::vector<std::string> CheckSong(const SongEntry& song, const ExpectedSong& expected) {
  std::vector<std::string> faults;
  const std::string where = "position " + std::to_string(expected.position) + ": ";
  auto fault = [&](const std::string& what) { faults.push_back(where + what); };

  if (song.position != expected.position)
    fault("entry has position " + std::to_string(song.position));
  if (song.menu_text != expected.menu_text) {
    fault("menu text \"" + std::string(song.menu_text) + "\", expected \"" +
          std::string(expected.menu_text) + "\"");
  }
  if (song.title != expected.title) {
    fault("title \"" + std::string(song.title) + "\", expected \"" + std::string(expected.title) +
          "\"");
  }
  for (const std::string& f : CheckNotation(song.score, expected.instruction_line)) fault(f);

  const ScoreFigures got = MeasureScore(song.score);
  const ScoreFigures& want = expected.figures;
  auto count = [&](const char* what, int g, int w) {
    if (g != w)
      fault(std::string(what) + " " + std::to_string(g) + ", expected " + std::to_string(w));
  };
  count("lines", got.lines, want.lines);
  count("key letters", got.key_letters, want.key_letters);
  count("characters", got.characters, want.characters);
  if (got.ends_with_blank != want.ends_with_blank) {
    fault(want.ends_with_blank ? "does not end with a blank" : "ends with a blank");
  }
  if (got.lowest != want.lowest || got.highest != want.highest) {
    fault("keys " + Letter(got.lowest) + " to " + Letter(got.highest) + ", expected " +
          Letter(want.lowest) + " to " + Letter(want.highest));
  }
  return faults;
}

std::vector<std::string> CheckCatalogue(std::span<const SongEntry> songs,
                                        std::span<const ExpectedSong> expected) {
  std::vector<std::string> faults;
  if (songs.size() != expected.size()) {
    faults.push_back(std::to_string(songs.size()) + " entries, expected " +
                     std::to_string(expected.size()));
  }
  const std::size_t n = std::min(songs.size(), expected.size());
  for (std::size_t i = 0; i < n; ++i) {
    for (std::string& f : CheckSong(songs[i], expected[i])) faults.push_back(std::move(f));
  }
  return faults;
}

}  // namespace velmora::songbook
