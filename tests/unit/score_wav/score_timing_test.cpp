#include "tools/score-wav/score_timing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::score_wav {
namespace {

// Placements written compactly: "beat:keys" one per note, keys as letters.
std::string Show(const std::vector<Placement>& placed) {
  std::string out;
  for (const Placement& p : placed) {
    if (!out.empty()) out += ' ';
    out += std::to_string(p.beat) + ':';
    for (int key : p.keys) out += static_cast<char>('A' + key);
  }
  return out;
}

TEST(PlaceNotes, PutsLettersBreaksAndChordsOnTheBeat) {
  struct Case {
    const char* score;
    const char* placed;
  };
  const Case cases[] = {
      {"", ""},
      {"A", "0:A"},
      {"AZ", "0:A 1:Z"},
      // A blank rests one beat; so does a line break; an empty line three.
      {"AB C", "0:A 1:B 3:C"},
      {"AB\r\nC", "0:A 1:B 3:C"},
      {"A\r\n\r\nB", "0:A 4:B"},
      {"A\r\n\r\n\r\nB", "0:A 4:B"},
      // Breaks in a row rest once; none before the first note; a final blank adds nothing.
      {"A  B", "0:A 2:B"},
      {"A \r\nB", "0:A 2:B"},
      {" A", "0:A"},
      {"\r\nA", "0:A"},
      {"AB ", "0:A 1:B"},
      // Lone LF and CR break lines too.
      {"A\nB\rC", "0:A 2:B 4:C"},
      // A chord group sounds its letters together on one beat.
      {"(AH)(EL)", "0:AH 1:EL"},
      {"C(AH) D", "0:C 1:AH 3:D"},
      {"(AH", "0:AH"},
      {"()A", "0:A"},
      // A line of text for the player takes no time.
      {"括号里面的一起按\r\n(AH)B", "0:AH 1:B"},
      {"abc\r\nA", "0:A"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(PlaceNotes(c.score)), c.placed) << '"' << c.score << '"';
  }
}

TEST(PlaceNotes, RestsFollowThePacing) {
  EXPECT_EQ(Show(PlaceNotes("A B\r\n\r\nC", {2, 3})), "0:A 3:B 9:C");
  EXPECT_EQ(Show(PlaceNotes("A B\r\n\r\nC", {0, 0})), "0:A 1:B 2:C");
}

}  // namespace
}  // namespace velmora::score_wav
