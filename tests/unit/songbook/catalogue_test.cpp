#include "songbook/catalogue.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "songbook/score_check.h"

namespace velmora::songbook {
namespace {

// The catalogue as it must be: position, menu text, title shown, then lines, key letters,
// characters, whether the score ends with a blank, lowest and highest key; last the
// instruction line that opens the score, if any.
constexpr ExpectedSong kExpected[] = {
    {1, "小星星", "小星星", {3, 42, 49, false, 'O', 'T'}, ""},
    {2, "同桌的你", "同桌的你", {6, 90, 106, false, 'H', 'Q'}, ""},
    {3, "世上只有妈妈好", "世上只有妈妈好", {2, 34, 38, false, 'E', 'O'}, ""},
    {4, "生日快乐", "生日快乐", {8, 75, 95, false, 'E', 'Z'}, ""},
    {5, "一闪一闪亮菁菁", "一闪一闪亮菁菁", {7, 84, 188, false, 'A', 'M'}, "括号里面的一起按"},
    {6, "两只老虎", "两只老虎", {5, 32, 45, false, 'A', 'F'}, ""},
    {7, "月亮代表我的心", "月亮代表我的心", {10, 124, 151, false, 'L', 'V'}, ""},
    {8, "童话", "童话", {12, 132, 166, false, 'L', 'V'}, ""},
    {9, "菊花台", "菊花台", {11, 122, 155, true, 'E', 'Q'}, ""},
    {10, "心语心愿", "心语心愿", {5, 69, 82, true, 'Q', 'X'}, ""},
    {11, "痴心绝对", "痴心绝对", {4, 99, 109, false, 'L', 'S'}, ""},
    {12, "会呼吸的痛", "会呼吸的痛", {4, 81, 92, true, 'R', 'Y'}, ""},
    {13, "千千阙歌", "千千阙歌", {11, 130, 165, true, 'H', 'T'}, ""},
    {14, "北京欢迎你", "北京欢迎你", {7, 96, 127, false, 'M', 'X'}, ""},
    {15, "青花瓷", "青花瓷", {13, 84, 120, false, 'E', 'M'}, ""},
    {16, "夜曲", "夜曲", {5, 54, 66, false, 'M', 'T'}, ""},
    {17, "暗香", "暗香", {6, 89, 106, true, 'G', 'S'}, ""},
    {18, "遇见", "遇见", {13, 203, 240, false, 'E', 'Q'}, ""},
    {19, "约定", "约定", {11, 164, 196, true, 'J', 'T'}, ""},
    {20, "美丽的神话", "美丽的神话", {9, 128, 153, false, 'L', 'T'}, ""},
    {21, "有没有人告诉你", "有没有人告诉你", {6, 139, 155, false, 'I', 'U'}, ""},
    {22, "梁祝", "梁祝", {7, 111, 131, false, 'C', 'O'}, ""},
    {23, "死了都要爱", "死了都要爱", {5, 46, 58, false, 'I', 'P'}, ""},
    {24, "下一站天後", "下一站天後", {9, 144, 172, false, 'M', 'V'}, ""},
    {25, "一二三木頭人", "123木頭人", {8, 63, 86, false, 'H', 'P'}, ""},
    {26, "该死的温柔", "该死的温柔", {5, 61, 75, false, 'E', 'M'}, ""},
    {27, "歌唱祖国", "歌唱祖国", {9, 120, 152, false, 'E', 'O'}, ""},
    {28, "男儿当自强", "男儿当自强", {11, 143, 176, false, 'L', 'U'}, ""},
    {29, "唯一", "唯一", {9, 144, 174, false, 'H', 'R'}, ""},
    {30, "不想懂得", "不想懂得", {8, 143, 171, false, 'O', 'Z'}, ""},
    {31, "知足", "知足", {9, 109, 140, false, 'H', 'W'}, ""},
    {32, "城里的月光", "城里的月光", {11, 130, 161, false, 'L', 'W'}, ""},
    {33, "同一首歌", "同一首歌", {8, 105, 120, false, 'E', 'O'}, ""},
    {34, "哆啦A梦", "哆啦A梦", {5, 85, 98, false, 'E', 'N'}, ""},
    {35, "大海", "大海", {8, 124, 146, false, 'E', 'O'}, ""},
    {36, "想唱就唱", "想唱就唱", {9, 182, 224, false, 'J', 'V'}, ""},
    {37, "女人花", "女人花", {10, 106, 134, false, 'F', 'Q'}, ""},
};

// One case per song, so that a song not transcribed yet is reported as skipped, by name,
// rather than passed or hidden.
class CatalogueSong : public ::testing::TestWithParam<int> {};

TEST_P(CatalogueSong, MatchesItsRowAndKeepsTheNotation) {
  const SongEntry& song = *FindSong(GetParam());
  const ExpectedSong& row = kExpected[GetParam() - 1];
  if (!song.transcribed()) {
    // Its menu item and title stay as the row has them, all the same.
    EXPECT_EQ(song.menu_text, row.menu_text);
    EXPECT_EQ(song.title, row.title);
    GTEST_SKIP() << "not transcribed: position " << row.position << " " << row.title;
  }
  std::string all;
  for (const std::string& fault : CheckSong(song, row)) all += fault + "\n";
  EXPECT_EQ(all, "");
}

INSTANTIATE_TEST_SUITE_P(Positions, CatalogueSong, ::testing::Range(1, kSongCount + 1),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return "Position" + std::to_string(param.param);
                         });

// The README lists the songs still without a score, so that a user who has a melody can send
// it; the list must name exactly the songs the catalogue has not transcribed.
TEST(Catalogue, TheReadmeListsExactlyTheSongsNotTranscribed) {
  std::ifstream file(VELMORA_SOURCE_DIR "/README.md");
  ASSERT_TRUE(file) << "cannot read README.md";
  std::string line;
  while (std::getline(file, line) && line != "Songs still without a score:") {
  }
  ASSERT_TRUE(file) << "README.md has no list of the songs still without a score";
  std::vector<std::string> listed;
  bool in_table = false;
  while (std::getline(file, line)) {
    if (line.starts_with("| Position") || line.starts_with("|---")) {
      in_table = true;
      continue;
    }
    if (!line.starts_with("|")) {
      if (in_table) break;
      continue;
    }
    listed.push_back(line);
  }
  std::vector<std::string> expected;
  for (const SongEntry& song : Catalogue()) {
    if (!song.transcribed()) {
      expected.push_back("| " + std::to_string(song.position) + " | " +
                         std::string(song.menu_text) + " |");
    }
  }
  EXPECT_EQ(listed, expected);
}

TEST(Catalogue, FindsExactlyPositionsOneToThirtySeven) {
  EXPECT_EQ(Catalogue().size(), 37u);
  EXPECT_EQ(FindSong(0), nullptr);
  EXPECT_EQ(FindSong(38), nullptr);
  EXPECT_EQ(FindSong(-1), nullptr);
  for (int p = 1; p <= kSongCount; ++p) {
    const SongEntry* song = FindSong(p);
    ASSERT_NE(song, nullptr) << p;
    EXPECT_EQ(song->position, p);
    EXPECT_EQ(song, &Catalogue()[static_cast<std::size_t>(p - 1)]);
  }
}

TEST(Catalogue, OnlyPositionTwentyFiveShowsATitleOtherThanItsMenuText) {
  for (const SongEntry& song : Catalogue()) {
    if (song.position == 25) {
      EXPECT_EQ(song.menu_text, "一二三木頭人");
      EXPECT_EQ(song.title, "123木頭人");
    } else {
      EXPECT_EQ(song.title, song.menu_text) << song.position;
    }
  }
}

TEST(Catalogue, TheExtremeKeysOccurWhereExpected) {
  std::set<int> with_a;
  std::set<int> with_z;
  for (const SongEntry& song : Catalogue()) {
    if (song.score.find('A') != std::string_view::npos) with_a.insert(song.position);
    if (song.score.find('Z') != std::string_view::npos) with_z.insert(song.position);
  }
  EXPECT_EQ(with_a, (std::set<int>{5, 6}));
  std::set<int> expect_z{4};
  if (FindSong(30)->transcribed()) expect_z.insert(30);
  EXPECT_EQ(with_z, expect_z);
}

TEST(Catalogue, KeepsTheFourFixedScoresToTheCharacter) {
  struct Case {
    int position;
    std::string_view score;
  };
  const Case cases[] = {
      {1, "OOSSTTS RRQQPPO\r\nSSRRQQP SSRRQQP\r\nOOSSTTS RRQQPPO"},
      {4,
       "EEFEHG EEFEIH\r\nEELJHGF KKJHIH\r\n\r\nLLMLON LLMLPO\r\nLLSQONM RRQOPO\r\n\r\n"
       "SSTSVU SSTSWV\r\nSSZXVUT YYXVWV"},
      {5,
       "括号里面的一起按\r\n(AH)(AH)(EL)(EL)(CM)(CM)(EL)\r\n(AK)(AK)(EJ)(EJ)(CI)(CI)(EH)\r\n"
       "(AL)(AL)(EK)(EK)(CJ)(CJ)(EI)\r\n(AL)(AL)(EK)(EK)(CJ)(CJ)(EI)\r\n"
       "(AH)(AH)(EL)(EL)(CM)(CM)(EL)\r\n(AK)(AK)(EJ)(EJ)(CI)(CI)(EH)"},
      {6, "ABCA ABCA\r\nCDE CDE\r\nEFED CA\r\nEFED CA\r\nBEA BEA"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindSong(c.position)->score, c.score) << c.position;
  }
}

TEST(Catalogue, TheSixScoresThatEndWithABlankKeepIt) {
  for (const SongEntry& song : Catalogue()) {
    const bool blank = song.position == 9 || song.position == 10 || song.position == 12 ||
                       song.position == 13 || song.position == 17 || song.position == 19;
    if (!song.transcribed()) continue;
    EXPECT_EQ(song.score.back() == ' ', blank) << song.position;
  }
}

}  // namespace
}  // namespace velmora::songbook
