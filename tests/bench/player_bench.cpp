// Prints what the player engine costs on a stage-like movie: 26 key sprites of four
// frames with a 7.6 KB note each in a keyboard group, a start-up script that stops them and
// installs a key listener testing all 26 letters: the open time of the ~200 KB file's bytes, an
// idle frame tick, and the key-down (one key pressed) and key-up (all released) events.
//
//   player_bench [ITERATIONS]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "stage/player/player.h"
#include "stage/render/cairo_artist.h"
#include "stage/swf/assembler.h"
#include "stage/swf/movie.h"

using namespace velmora;

namespace {

swf::Tag Box(uint16_t id, int32_t w, int32_t h) {
  swf::DefineShape shape;
  shape.id = id;
  shape.bounds = swf::Rect{0, w, 0, h};
  shape.shape.styles.fills.push_back(swf::SolidFill{swf::Rgba{240, 240, 230, 255}});
  swf::StyleChange start;
  start.move_to = swf::Point{0, 0};
  start.fill_style1 = 1;
  shape.shape.records = {start, swf::StraightEdge{w, 0}, swf::StraightEdge{0, h},
                         swf::StraightEdge{-w, 0}, swf::StraightEdge{0, -h}};
  return shape;
}

std::string StartUpScript() {
  std::string s;
  auto key = [](int k) { return std::string(1, static_cast<char>('a' + k)); };
  for (int k = 0; k < 26; ++k) {
    s += "push 0, \"qing\"\nget_variable\npush \"" + key(k) +
         "\"\nget_member\n"
         "push \"stop\"\ncall_method\npop\n";
  }
  s += "push \"myan\", 0, \"Object\"\nnew_object\nset_variable\n";
  s += "push \"myan\"\nget_variable\npush \"onKeyDown\"\nfunction () {\n";
  for (int k = 0; k < 26; ++k) {
    s += "push " + std::to_string(65 + k) +
         ", 1, \"Key\"\nget_variable\npush \"isDown\"\n"
         "call_method\nnot\nif skip" +
         key(k) + "\npush 3, 1, \"qing\"\nget_variable\npush \"" + key(k) +
         "\"\nget_member\npush \"gotoAndStop\"\ncall_method\npop\nskip" + key(k) + ":\n";
  }
  s += "}\nset_member\n";
  s += "push \"myan\"\nget_variable\npush \"onKeyUp\"\nfunction () {\n";
  for (int k = 0; k < 26; ++k) {
    s += "push 1, 1, \"qing\"\nget_variable\npush \"" + key(k) +
         "\"\nget_member\npush \"gotoAndStop\"\ncall_method\npop\n";
  }
  s += "}\nset_member\n";
  s += "push \"myan\"\nget_variable\npush 1, \"Key\"\nget_variable\npush \"addListener\"\n"
       "call_method\npop\nstop\n";
  return s;
}

swf::Movie StageLike() {
  std::mt19937 random(5);
  swf::Movie m;
  m.compressed = true;
  m.frame_rect = swf::Rect{0, 11000, 0, 8000};
  m.frame_count = 1;
  m.tags.push_back(swf::FileAttributes{});
  m.tags.push_back(swf::SetBackgroundColor{swf::Rgba{255, 255, 255, 255}});
  swf::DefineSprite qing;
  qing.id = 200;
  qing.frame_count = 1;
  for (int k = 0; k < 26; ++k) {
    const auto base = static_cast<uint16_t>(10 + 4 * k);
    m.tags.push_back(Box(base, 400, 880));
    m.tags.push_back(Box(static_cast<uint16_t>(base + 1), 400, 1040));
    swf::DefineSound note;
    note.id = static_cast<uint16_t>(base + 2);
    note.sample_count = 30000;
    note.data.resize(7600);
    for (auto& b : note.data) b = static_cast<uint8_t>(random());  // compresses like MP3
    m.tags.push_back(note);
    swf::DefineSprite key;
    key.id = static_cast<uint16_t>(base + 3);
    key.frame_count = 4;
    swf::PlaceObject2 up;
    up.depth = 1, up.character_id = base;
    swf::PlaceObject2 down;
    down.depth = 1, down.move = true, down.character_id = static_cast<uint16_t>(base + 1);
    swf::PlaceObject2 back = up;
    back.move = true;
    key.tags = {up,
                swf::ShowFrame{},
                swf::ShowFrame{},
                down,
                swf::StartSound{static_cast<uint16_t>(base + 2), {}},
                swf::ShowFrame{},
                back,
                swf::ShowFrame{},
                swf::EndTag{}};
    m.tags.push_back(key);
    swf::PlaceObject2 place;
    place.depth = static_cast<uint16_t>(18 + 2 * k);
    place.character_id = key.id;
    place.name = std::string(1, static_cast<char>('a' + k));
    place.matrix = swf::Matrix{.translate_x = 400 * k};
    qing.tags.push_back(place);
  }
  qing.tags.push_back(swf::ShowFrame{});
  qing.tags.push_back(swf::EndTag{});
  m.tags.push_back(qing);
  swf::PlaceObject2 place_qing;
  place_qing.depth = 2, place_qing.character_id = 200, place_qing.name = "qing";
  m.tags.push_back(place_qing);
  auto script = swf::Assemble(StartUpScript());
  if (!script) {
    std::fprintf(stderr, "script: %s\n", script.error().message().c_str());
    std::exit(1);
  }
  m.tags.push_back(swf::DoAction{script.value()});
  m.tags.push_back(swf::ShowFrame{});
  m.tags.push_back(swf::EndTag{});
  return m;
}

double MedianMicros(int n, const std::function<void()>& f) {
  std::vector<double> t;
  for (int i = 0; i < n; ++i) {
    const auto start = std::chrono::steady_clock::now();
    f();
    t.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

struct CountingSink : player::SoundSink {
  int starts = 0;
  void StartSound(const player::SoundStart&) override { ++starts; }
};

}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  auto bytes = swf::WriteMovie(StageLike());
  if (!bytes) return 1;

  CountingSink sink;
  render::CairoArtist artist;
  player::PlayerHost host;
  host.sound = &sink;
  player::Player p(artist, host);
  const double open_us = MedianMicros(n, [&] { p.OpenBytes(bytes.value()); });
  if (p.state() != player::PlayerState::kPlaying) return 1;
  p.SetFocus(true);
  const double tick_us = MedianMicros(n * 10, [&] { p.StepFrame(); });
  const int before = sink.starts;
  double down_us = 0, up_us = 0;
  std::vector<double> downs, ups;
  for (int i = 0; i < n * 10; ++i) {
    const int vk = 65 + i % 26;
    downs.push_back(MedianMicros(1, [&] { p.KeyDown(vk); }));
    ups.push_back(MedianMicros(1, [&] { p.KeyUp(vk); }));
  }
  std::sort(downs.begin(), downs.end());
  std::sort(ups.begin(), ups.end());
  down_us = downs[downs.size() / 2];
  up_us = ups[ups.size() / 2];
  std::printf("movie: %zu bytes (compressed), 26 keys, 26 notes\n", bytes.value().size());
  std::printf("open (inflate, parse, frame 1 with its start-up script): median %.0f us\n", open_us);
  std::printf("idle frame tick: median %.1f us\n", tick_us);
  std::printf("key down (26 held tests, one key pressed, one note): median %.1f us\n", down_us);
  std::printf("key up (26 keys released): median %.1f us\n", up_us);
  std::printf("notes started: %d for %d key-downs\n", sink.starts - before, n * 10);
  std::printf("script heap after the run: %zu objects\n", p.heap_size());
  return 0;
}
