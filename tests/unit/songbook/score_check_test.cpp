#include "songbook/score_check.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace velmora::songbook {
namespace {

std::string Joined(const std::vector<std::string>& faults) {
  std::string all;
  for (const std::string& f : faults) all += f + "\n";
  return all;
}

TEST(MeasureScore, CountsLinesLettersAndCharacters) {
  struct Case {
    std::string_view score;
    ScoreFigures figures;
  };
  const Case cases[] = {
      {"OOSSTTS RRQQPPO", {1, 14, 15, false, 'O', 'T'}},
      // CR LF counts two characters; empty lines count as lines.
      {"AB\r\n\r\nZ", {3, 3, 7, false, 'A', 'Z'}},
      // A Chinese character counts one; parentheses count but are no key letters.
      {"括号里面的一起按\r\n(AH)(EL)", {2, 4, 18, false, 'A', 'L'}},
      {"LM NO ", {1, 4, 6, true, 'L', 'O'}},
      {"", {0, 0, 0, false, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MeasureScore(c.score), c.figures) << c.score;
  }
}

TEST(CheckNotation, AcceptsWhatTheNotationAllows) {
  struct Case {
    std::string_view score;
    std::string_view instruction;
  };
  const Case cases[] = {
      {"ABCA ABCA\r\nCDE CDE", ""},
      {"EEFEHG EEFEIH\r\n\r\nLLMLON LLMLPO", ""},  // an empty line between sections
      {"AB CD ", ""},                              // the last line may end with a blank
      {"(AH)(AH)(EL) (CM)E", ""},
      {"括号里面的一起按\r\n(AH)(EL)", "括号里面的一起按"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Joined(CheckNotation(c.score, c.instruction)), "") << c.score;
  }
}

TEST(CheckNotation, ReportsEachKindOfFault) {
  struct Case {
    std::string_view score;
    std::string_view instruction;
    std::string_view fault;
  };
  const Case cases[] = {
      {"AB  CD", "", "line 1, column 3: two blanks in a row"},
      {"AB\r\n CD", "", "line 2, column 1: blank at the start of a line"},
      {"AB \r\nCD", "", "line 1, column 3: blank at the end of a line"},
      {"ABc", "", "line 1, column 3: 'c' is not part of the notation"},
      {"AB1C", "", "'1' is not part of the notation"},
      {"AB,CD", "", "',' is not part of the notation"},
      {"AB\tCD", "", "a tab is not part of the notation"},
      {"AB\nCD", "", "a line feed without carriage return"},
      {"AB\rCD", "", "a carriage return without line feed"},
      {"AB\r\nCD　EF", "", "line 2, column 3: '　' is not part of the notation"},
      {"(ABC)", "", "chord group of 3 letters"},
      {"AB(C)", "", "line 1, column 3: chord group of 1 letters"},
      {"()", "", "chord group of 0 letters"},
      {"(AB", "", "chord group without ')'"},
      {"(A B)", "", "chord group without ')'"},
      {"AB)", "", "')' without '('"},
      {"\r\nAB", "", "line 1: empty line before the first section"},
      {"AB\r\n", "", "line 2: empty line after the last section"},
      {"AB\r\n\r\n\r\nCD", "", "line 3: two empty lines in a row"},
      {"", "", "the score is empty"},
      {"括号AB", "", "'括' is not part of the notation"},
      {"括号\r\nAB", "括号里面的一起按", "line 1: the first line is not the instruction"},
      // The instruction line is read as text, the rest still as notation.
      {"括号里面的一起按\r\n(AH) ", "括号里面的一起按", ""},
      {"括号里面的一起按\r\n(AH)a", "括号里面的一起按", "line 2, column 5: 'a'"},
  };
  for (const Case& c : cases) {
    const std::string got = Joined(CheckNotation(c.score, c.instruction));
    if (c.fault.empty()) {
      EXPECT_EQ(got, "") << c.score;
    } else {
      EXPECT_NE(got.find(c.fault), std::string::npos) << "score: " << c.score << "\ngot: " << got;
    }
  }
}

TEST(CheckNotation, ReportsEveryFaultNotOnlyTheFirst) {
  const std::vector<std::string> faults = CheckNotation(" AB  c\r\n\r\n\r\n(A)", "");
  EXPECT_EQ(faults.size(), 5u) << Joined(faults);
}

// A small song that keeps every rule, and its row; each case spoils one thing.
constexpr SongEntry kSong{3, "歌", "歌", "ABC DE\r\nFG "};
constexpr ExpectedSong kRow{3, "歌", "歌", {2, 7, 11, true, 'A', 'G'}, ""};

TEST(CheckSong, AcceptsAnEntryThatMatchesItsRow) { EXPECT_EQ(Joined(CheckSong(kSong, kRow)), ""); }

TEST(CheckSong, ReportsEachFigureThatDiffers) {
  struct Case {
    SongEntry song;
    std::string_view fault;
  };
  const Case cases[] = {
      {{4, "歌", "歌", kSong.score}, "position 3: entry has position 4"},
      {{3, "曲", "歌", kSong.score}, "position 3: menu text \"曲\", expected \"歌\""},
      {{3, "歌", "曲", kSong.score}, "position 3: title \"曲\", expected \"歌\""},
      {{3, "歌", "歌", "ABC DE\r\nFGA "}, "key letters 8, expected 7"},
      {{3, "歌", "歌", "ABC DE FG "}, "lines 1, expected 2"},
      {{3, "歌", "歌", "ABC DE\r\nFG"}, "does not end with a blank"},
      {{3, "歌", "歌", "ABC DE\r\nFGH "}, "keys A to H, expected A to G"},
      {{3, "歌", "歌", "ABCD E\r\nFG "}, ""},  // same figures, phrases split elsewhere
      {{3, "歌", "歌", "ABC  DE\r\nFG "}, "two blanks in a row"},
  };
  for (const Case& c : cases) {
    const std::string got = Joined(CheckSong(c.song, kRow));
    if (c.fault.empty()) {
      EXPECT_EQ(got, "") << c.song.score;
    } else {
      EXPECT_NE(got.find(c.fault), std::string::npos)
          << "score: " << c.song.score << "\ngot: " << got;
    }
  }
  // The character count and the final blank are told apart.
  const ExpectedSong no_blank{3, "歌", "歌", {2, 7, 10, false, 'A', 'G'}, ""};
  const std::string got = Joined(CheckSong(kSong, no_blank));
  EXPECT_NE(got.find("characters 11, expected 10"), std::string::npos) << got;
  EXPECT_NE(got.find("ends with a blank"), std::string::npos) << got;
}

TEST(CheckCatalogue, ReportsAMissingEntryAndChecksTheRest) {
  const SongEntry songs[] = {kSong};
  const ExpectedSong rows[] = {kRow, kRow};
  EXPECT_EQ(Joined(CheckCatalogue(songs, rows)), "1 entries, expected 2\n");
  const SongEntry bad[] = {{3, "歌", "歌", "ABC DE\r\nFG"}};
  EXPECT_NE(Joined(CheckCatalogue(bad, std::span(rows, 1))).find("does not end with a blank"),
            std::string::npos);
}

}  // namespace
}  // namespace velmora::songbook
