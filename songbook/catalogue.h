// The song book: 37 built-in songs as constant data, in menu order.
#pragma once

#include <span>
#include <string_view>

namespace velmora::songbook {

// One built-in song. The menu text is what the song menu lists; the title is what the score
// panel's title label shows (the two differ for one song only).
struct SongEntry {
  int position;  // 1..37, the song's place in the menu
  std::string_view menu_text;
  std::string_view title;
  // Key letters in playing order: blanks between phrases, CR LF between lines, empty lines
  // between sections, "(XY)" for two keys pressed together. Shown as is; the score follower
  // reads it to mark the player's place.
  // Empty while the song is not transcribed: no trustworthy source of its melody has been
  // found, and a made-up tune would be worse than none.
  std::string_view score;

  bool transcribed() const { return !score.empty(); }
};

// What the score label shows for a song that is not transcribed, in place of a score.
inline constexpr std::string_view kScoreMissingLine = "（本曲乐谱暂缺）";

// The text the score label shows for a song: its letter score, or the line above.
inline std::string_view ShownScore(const SongEntry& song) {
  return song.transcribed() ? song.score : kScoreMissingLine;
}

inline constexpr int kSongCount = 37;

// All entries, position 1 first.
std::span<const SongEntry> Catalogue();

// The entry at a menu position, or nullptr outside 1..37.
const SongEntry* FindSong(int position);

}  // namespace velmora::songbook
