#include "songbook/score_follower.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "songbook/catalogue.h"

namespace velmora::songbook {
namespace {

struct Note {
  char key;
  std::uint32_t at;
};

// The keys one every `gap` ms from `from` on; a blank is a rest of one gap.
std::vector<Note> Tune(std::string_view keys, std::uint32_t from, std::uint32_t gap = 400) {
  std::vector<Note> notes;
  std::uint32_t at = from;
  for (const char key : keys) {
    if (key != ' ') notes.push_back({key, at});
    at += gap;
  }
  return notes;
}

std::vector<Note> operator+(std::vector<Note> a, const std::vector<Note>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The score with the played stretch in [ ] and the next step in < >, lines joined by '/'.
std::string Shown(std::string_view score, const ScoreMarks& marks) {
  std::string out;
  for (std::size_t i = 0; i <= score.size(); ++i) {
    if (marks.played && i == marks.played->end) out += ']';
    if (marks.next && i == marks.next->end) out += '>';
    if (marks.played && i == marks.played->begin) out += '[';
    if (marks.next && i == marks.next->begin) out += '<';
    if (i == score.size()) break;
    if (score.substr(i, 2) == "\r\n") {
      out += '/';
      ++i;
    } else {
      out += score[i];
    }
  }
  return out;
}

std::string_view Score(int position) { return ShownScore(*FindSong(position)); }

TEST(ScoreFollower, MarksWhereThePlayerIs) {
  constexpr std::string_view kTwinkle = "OOSSTTS RRQQPPO\r\nSSRRQQP SSRRQQP\r\nOOSSTTS RRQQPPO";
  constexpr std::string_view kTigers = "ABCA ABCA\r\nCDE CDE";
  struct Case {
    const char* what;
    std::string_view score;
    std::vector<Note> notes;
    std::string_view shown;
  };
  const Case cases[] = {
      {"nothing before the first two steps", kTwinkle, Tune("O", 0),
       "OOSSTTS RRQQPPO/SSRRQQP SSRRQQP/OOSSTTS RRQQPPO"},
      {"the first two steps start the run", kTwinkle, Tune("OO", 0),
       "[OO]<S>STTS RRQQPPO/SSRRQQP SSRRQQP/OOSSTTS RRQQPPO"},
      {"a plain run through a blank", kTwinkle, Tune("OOSSTTSR", 0),
       "[OOSSTTS R]<R>QQPPO/SSRRQQP SSRRQQP/OOSSTTS RRQQPPO"},
      {"over a line break", kTwinkle, Tune("OOSSTTSRRQQPPOS", 0),
       "[OOSSTTS RRQQPPO/S]<S>RRQQP SSRRQQP/OOSSTTS RRQQPPO"},
      {"a start at a later line", kTwinkle, Tune("SSR", 0),
       "OOSSTTS RRQQPPO/[SSR]<R>QQP SSRRQQP/OOSSTTS RRQQPPO"},
      {"a line that opens as an earlier one", "AB CD\r\nAB EF", Tune("ABE", 0), "AB CD/[AB E]<F>"},
      {"a line's first two at any place of it do not start", kTwinkle, Tune("RR", 0),
       "OOSSTTS RRQQPPO/SSRRQQP SSRRQQP/OOSSTTS RRQQPPO"},
      {"wrong notes leave the mark", kTwinkle, Tune("OOSAZ", 0),
       "[OOS]<S>TTS RRQQPPO/SSRRQQP SSRRQQP/OOSSTTS RRQQPPO"},
      {"the right note after a wrong one goes on", kTwinkle, Tune("OOSAS", 0),
       "[OOSS]<T>TS RRQQPPO/SSRRQQP SSRRQQP/OOSSTTS RRQQPPO"},
      {"a repeated key is one step each time", kTigers, Tune("ABCAA", 0), "[ABCA A]<B>CA/CDE CDE"},
      {"a key struck once more than written moves no further", kTigers, Tune("ABBB", 0),
       "[AB]<C>A ABCA/CDE CDE"},
      {"a jump to a later phrase", kTwinkle, Tune("OOSS", 0) + Tune("RRQQ", 5000),
       "OOSSTTS [RRQQ]<P>PO/SSRRQQP SSRRQQP/OOSSTTS RRQQPPO"},
      {"a jump searches from the mark on first", kTwinkle,
       Tune("OOSSTTSRRQQ", 0) + Tune("OO", 9000),
       "OOSSTTS RRQQPPO/SSRRQQP SSRRQQP/[OO]<S>STTS RRQQPPO"},
      {"then from the top", kTwinkle, Tune("SSRRQQPSSRRQQPOOSSTTSRRQ", 0) + Tune("SS", 20000),
       "OOSSTTS RRQQPPO/[SS]<R>RQQP SSRRQQP/OOSSTTS RRQQPPO"},
      {"a jump needs a phrase's first two steps", kTwinkle, Tune("OOSS", 0) + Tune("QP", 5000),
       "[OOSS]<T>TS RRQQPPO/SSRRQQP SSRRQQP/OOSSTTS RRQQPPO"},
      {"a chord in order", "AB(CE)D", Tune("AB", 0) + std::vector<Note>{{'C', 900}, {'E', 950}},
       "[AB(CE)]<D>"},
      {"a chord the other way round", "AB(CE)D",
       Tune("AB", 0) + std::vector<Note>{{'E', 900}, {'C', 1150}}, "[AB(CE)]<D>"},
      {"a chord's letters too far apart", "AB(CE)D",
       Tune("AB", 0) + std::vector<Note>{{'C', 900}, {'E', 1151}}, "[AB]<(CE)>D"},
      {"one letter of a chord is not the chord", "AB(CE)D",
       Tune("AB", 0) + std::vector<Note>{{'E', 900}}, "[AB]<(CE)>D"},
      {"a chord's letter used once counts for no second chord", "AB(CE)(CE)",
       Tune("AB", 0) + std::vector<Note>{{'C', 900}, {'E', 920}, {'C', 1000}}, "[AB(CE)]<(CE)>"},
      {"the instruction line is passed over",
       Score(5),
       {{'A', 0}, {'H', 10}, {'H', 400}, {'A', 420}, {'E', 800}, {'L', 810}},
       "括号里面的一起按/[(AH)(AH)(EL)]<(EL)>(CM)(CM)(EL)/(AK)(AK)(EJ)(EJ)(CI)(CI)(EH)/"
       "(AL)(AL)(EK)(EK)(CJ)(CJ)(EI)/(AL)(AL)(EK)(EK)(CJ)(CJ)(EI)/(AH)(AH)(EL)(EL)(CM)(CM)(EL)/"
       "(AK)(AK)(EJ)(EJ)(CI)(CI)(EH)"},
      {"a line of text is passed over, key letters in it too", "先弹 AB 再弹\r\nAB CD",
       Tune("AB", 0), "先弹 AB 再弹/[AB] <C>D"},
      {"empty lines are passed over", Score(4), Tune("EELJHGF KKJHIH", 0) + Tune("L", 9000),
       "EEFEHG EEFEIH/[EELJHGF KKJHIH//L]<L>MLON LLMLPO/LLSQONM RRQOPO//SSTSVU SSTSWV/"
       "SSZXVUT YYXVWV"},
      {"a song without a score never follows", Score(10), Tune("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0),
       "（本曲乐谱暂缺）"},
  };
  for (const Case& c : cases) {
    ScoreFollower follower(c.score);
    for (const Note& note : c.notes) follower.NoteStarted(note.key, note.at);
    EXPECT_EQ(Shown(c.score, follower.marks()), c.shown) << c.what;
  }
}

TEST(ScoreFollower, ShowsTheEndForTwoSecondsThenWaitsForTheNextRun) {
  constexpr std::string_view kScore = "ABC DE";
  // Near the wrap of the tick count, which the end's timing goes across.
  constexpr std::uint32_t kStart = 0xFFFFF000u;
  ScoreFollower follower(kScore);
  for (const Note& note : Tune("ABCD", kStart)) follower.NoteStarted(note.key, note.at);
  EXPECT_EQ(follower.MillisecondsToNextChange(kStart + 2000), -1) << "nothing is timed yet";
  const std::uint32_t end = kStart + 2000;
  EXPECT_TRUE(follower.NoteStarted('E', end));
  EXPECT_EQ(Shown(kScore, follower.marks()), "[ABC DE]");
  EXPECT_EQ(follower.MillisecondsToNextChange(end + 500), 1500);
  EXPECT_FALSE(follower.Advance(end + 1999));
  EXPECT_FALSE(follower.NoteStarted('C', end + 1999)) << "a note that starts no run";
  EXPECT_EQ(Shown(kScore, follower.marks()), "[ABC DE]");
  EXPECT_TRUE(follower.Advance(end + 2000));
  EXPECT_EQ(Shown(kScore, follower.marks()), "ABC DE") << "as at the start";
  EXPECT_EQ(follower.MillisecondsToNextChange(end + 2000), -1);

  // Another run, and one begun while the end still shows.
  for (const Note& note : Tune("ABC", end + 3000)) follower.NoteStarted(note.key, note.at);
  EXPECT_EQ(Shown(kScore, follower.marks()), "[ABC] <D>E");
  for (const Note& note : Tune("DE", end + 5000)) follower.NoteStarted(note.key, note.at);
  EXPECT_EQ(Shown(kScore, follower.marks()), "[ABC DE]");
  for (const Note& note : Tune("AB", end + 6000)) follower.NoteStarted(note.key, note.at);
  EXPECT_EQ(Shown(kScore, follower.marks()), "[AB]<C> DE");
  EXPECT_EQ(follower.MillisecondsToNextChange(end + 9000), -1) << "the end's timing went with it";
}

}  // namespace
}  // namespace velmora::songbook
