#pragma once
// The player tests' fixture: a recorder host and a player opened on the written bytes of
// a movie, so every test also goes through the reader.

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/movie_kit.h"

namespace velmora::player::testing {

inline std::vector<uint8_t> Bytes(const swf::Movie& movie) {
  auto bytes = swf::WriteMovie(movie);
  EXPECT_TRUE(bytes.ok()) << (bytes.ok() ? "" : bytes.error().message());
  return bytes.ok() ? bytes.value() : std::vector<uint8_t>{};
}

// A player with a recorder, opened on the written bytes of a movie. `Artist` paints and
// hit-tests: character boxes unless a test that links the renderer asks for its artist.
template <typename Artist = BoundsArtist>
struct Fixture {
  Recorder rec;
  Artist artist;
  Player player{artist, rec.Host()};

  explicit Fixture(const swf::Movie& movie) {
    EXPECT_TRUE(player.OpenBytes(Bytes(movie)));
    EXPECT_EQ(player.state(), PlayerState::kPlaying) << player.cant_show_reason();
  }
};

}  // namespace velmora::player::testing
