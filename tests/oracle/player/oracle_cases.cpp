// Writes the player's comparison cases: small movies, the input steps to play them with,
// and the traces our player gives for them. compare.mjs beside it plays the same
// movies and steps in an independent player and compares the traces.
//
//   player_oracle_cases OUT_FOLDER

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "stage/render/cairo_artist.h"
#include "tests/support/movie_kit.h"

namespace {

using namespace velmora;
using namespace velmora::player::testing;

struct Case {
  const char* name;
  swf::Movie movie;
  const char* steps;
};

// trace(prefix + typeof(name))
std::vector<swf::Action> TraceTypeOf(const std::string& prefix, const std::string& name) {
  return {Push({prefix, name}), Op(ActionCode::kGetVariable), Op(ActionCode::kTypeOf),
          Op(ActionCode::kAdd2), Op(ActionCode::kTrace)};
}

// The movie with trace("ready") last in its first frame. The independent player runs that
// frame some time after loading, longer on a busy machine: a case with input waits for the
// trace first ("ready" step), so that no key reaches the movie before its listeners exist.
swf::Movie WithReady(swf::Movie movie) {
  auto show = std::find_if(movie.tags.begin(), movie.tags.end(),
                           [](const swf::Tag& t) { return t.Get<swf::ShowFrame>() != nullptr; });
  movie.tags.insert(show, Script(Trace("ready")));
  return movie;
}

std::vector<Case> Cases() {
  std::vector<Case> cases;
  cases.push_back({"arrival_order",
                   MakeMovie({
                       Rectangle(1, 0, 0, 10, 10),
                       Sprite(4, {Script(Trace("child frame 1")), Show()}),
                       Script(Trace("root frame 1")),
                       Place(2, 4, "first"),
                       Show(),
                       Script(Cat({TraceTypeOf("box is a ", "box"), CallMethod("_root", "stop")})),
                       Place(1, 4, "box"),
                       Show(),
                   }),
                   "wait 4\n"});
  cases.push_back({"same_frame_goto",
                   MakeMovie({
                       Show(),
                       Script(Cat({Trace("frame 2"),
                                   {GotoFrame(1)},
                                   CallMethod("_root", "gotoAndPlay", {2}),
                                   CallMethod("_root", "gotoAndStop", {2})})),
                       Show(),
                       Show(),
                   }),
                   "wait 4\n"});
  cases.push_back({"going_back_rebuilds",
                   MakeMovie({
                       Rectangle(1, 0, 0, 10, 10),
                       Sprite(2, {Show()}),
                       Place(1, 1, "first"),
                       Place(2, 2, "keeper"),
                       Script(Cat({TraceTypeOf("keeper.mark is ", "keeper.mark"),
                                   TraceTypeOf("late is ", "late")})),
                       Show(),
                       Remove(1),
                       Place(5, 2, "late"),
                       Show(),
                       Script(Cat({Set("keeper.mark", 1), TraceTypeOf("late is ", "late"),
                                   CallMethod("_root", "gotoAndStop", {1})})),
                       Show(),
                   }),
                   "wait 5\n"});
  cases.push_back({"key_listener_is_down", WithReady(KeyListenerMovie()),
                   "ready\nclick 500 390\nkeydown g\nkeydown e\nkeyup g\nkeyup e\n"});
  cases.push_back(
      {"release_outside_topmost", WithReady(OverlapMovie()),
       "ready\nclick 500 390\ndown 120 50\nmove 20 50\nup 20 50\nclick 75 50\nclick 20 50\n"});
  return cases;
}

int KeyCode(const std::string& name) {
  if (name.size() == 1) return std::toupper(static_cast<unsigned char>(name[0]));
  if (name == "Space") return 32;
  return 0;
}

std::vector<std::string> PlayOurs(const swf::Movie& movie, const std::string& steps) {
  std::vector<std::string> traces;
  render::CairoArtist artist;
  player::PlayerHost host;
  host.trace = [&traces](const std::string& t) { traces.push_back(t); };
  player::Player p(artist, host);
  p.SetViewport(550, 400);
  auto bytes = swf::WriteMovie(movie);
  if (!bytes || !p.OpenBytes(bytes.value())) return {"<cannot open>"};
  std::istringstream in(steps);
  std::string what;
  while (in >> what) {
    if (what == "ready") {
      // Ours runs the first frame when the movie opens.
    } else if (what == "wait") {
      int n = 0;
      in >> n;
      for (int i = 0; i < n; ++i) p.StepFrame();
    } else if (what == "keydown" || what == "keyup") {
      std::string key;
      in >> key;
      if (what == "keydown") p.KeyDown(KeyCode(key));
      else p.KeyUp(KeyCode(key));
    } else {
      double x = 0, y = 0;
      in >> x >> y;
      if (what == "move") p.MouseMove(x, y);
      if (what == "down" || what == "click") p.MouseDown(x, y);
      if (what == "up" || what == "click") p.MouseUp(x, y);
    }
  }
  return traces;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: player_oracle_cases OUT_FOLDER\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out);
  for (const Case& c : Cases()) {
    auto bytes = swf::WriteMovie(c.movie);
    if (!bytes) {
      std::fprintf(stderr, "%s: %s\n", c.name, bytes.error().message().c_str());
      return 1;
    }
    std::ofstream(out / (std::string(c.name) + ".swf"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.value().data()),
               static_cast<std::streamsize>(bytes.value().size()));
    std::ofstream(out / (std::string(c.name) + ".steps")) << c.steps;
    std::ofstream expected(out / (std::string(c.name) + ".expected"));
    for (const auto& t : PlayOurs(c.movie, c.steps)) expected << t << "\n";
  }
  return 0;
}
