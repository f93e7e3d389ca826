#pragma once
// The stored stage movie, read back with the SWF library and played by the player with a
// recorder for its sounds.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stage/movie/stored_movie.h"
#include "stage/player/player.h"
#include "stage/render/cairo_artist.h"
#include "stage/swf/movie.h"
#include "tests/support/movie_kit.h"

namespace velmora::movie::testing {

inline std::vector<uint8_t> StoredBytes() {
  auto span = StoredStageMovie();
  return {span.begin(), span.end()};
}

inline swf::Movie StoredMovie() {
  auto movie = swf::ReadMovie(StoredStageMovie());
  EXPECT_TRUE(movie.ok()) << (movie.ok() ? "" : movie.error().message());
  return movie.ok() ? *movie : swf::Movie{};
}

// A box measured on the stage (twips) lies within a pixel of the tabled one (pixels).
inline void ExpectWithinAPixel(const swf::Bounds& box, double x0, double x1, double y0, double y1) {
  EXPECT_NEAR(box.x_min / 20, x0, 1.0);
  EXPECT_NEAR(box.x_max / 20, x1, 1.0);
  EXPECT_NEAR(box.y_min / 20, y0, 1.0);
  EXPECT_NEAR(box.y_max / 20, y1, 1.0);
}

// A player on the stored movie, with the stage shown at its own size and keyboard focus.
struct Stage {
  player::testing::Recorder rec;
  render::CairoArtist artist;
  player::Player player{artist, rec.Host()};

  Stage() {
    EXPECT_TRUE(player.OpenBytes(StoredBytes())) << player.cant_show_reason();
    player.SetViewport(550, 400);
    player.SetFocus(true);
  }

  // Frames 2 and 3 pass, frame 4 shows the keyboard.
  void ReachKeyboard() {
    player.StepFrame();
    player.StepFrame();
  }

  // Sound ids started since the last call.
  std::vector<int> TakeSounds() {
    std::vector<int> ids;
    for (const auto& s : rec.sounds) ids.push_back(s.sound_id);
    rec.sounds.clear();
    return ids;
  }

  int KeyFrame(char letter) {
    auto* key = player.Find(std::string("qing.") + letter);
    return key ? key->current_frame() : -1;
  }

  // The frames of keys a..z as a string: 'u' up, 'd' down.
  std::string Looks() {
    std::string looks;
    for (char l = 'a'; l <= 'z'; ++l)
      looks += KeyFrame(l) == 3 ? 'd' : KeyFrame(l) == 1 ? 'u' : '?';
    return looks;
  }
};

}  // namespace velmora::movie::testing
