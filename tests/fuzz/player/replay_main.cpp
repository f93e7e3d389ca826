// Runs the script fuzz target without libFuzzer: over the files named on the command line,
// or, with none, over a fixed-seed series of generated inputs (written movies with bytes
// changed, random byte code and random events). Bounded and deterministic, for CI under
// the sanitizers of the normal debug build.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "stage/swf/actions.h"
#include "stage/swf/movie.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

namespace {

using namespace velmora;

std::vector<uint8_t> SeedMovie() {
  swf::Movie m;
  m.frame_rect = swf::Rect{0, 11000, 0, 8000};
  m.frame_count = 2;
  swf::PlaceObject2 place;
  place.depth = 1;
  place.character_id = 2;
  place.name = "s";
  swf::DefineSprite sprite;
  sprite.id = 2;
  sprite.frame_count = 1;
  sprite.tags = {swf::ShowFrame{}, swf::EndTag{}};
  swf::DoAction script;
  script.actions = {
      swf::Action{swf::ActionCode::kPush, swf::PushOp{{std::string("s"), std::string("x")}}, 0},
      swf::Action{swf::ActionCode::kSetVariable, {}, 0},
      swf::Action{swf::ActionCode::kPlay, {}, 0}};
  m.tags = {sprite,           place,        script, swf::ShowFrame{}, swf::RemoveObject2{1},
            swf::ShowFrame{}, swf::EndTag{}};
  auto bytes = swf::WriteMovie(m);
  return bytes ? bytes.value() : std::vector<uint8_t>{};
}

void Play(uint8_t mode, const std::vector<uint8_t>& payload, const std::vector<uint8_t>& events) {
  std::vector<uint8_t> input{mode, static_cast<uint8_t>(payload.size() & 0xFF),
                             static_cast<uint8_t>((payload.size() >> 8) & 0xFF),
                             static_cast<uint8_t>(payload.size() >> 16)};
  input.insert(input.end(), payload.begin(), payload.end());
  input.insert(input.end(), events.begin(), events.end());
  LLVMFuzzerTestOneInput(input.data(), input.size());
}

// Byte code made of real records (random codes, pushes of names scripts use, short
// branches, small functions), so that most of it reaches the interpreter.
std::vector<uint8_t> RandomCode(std::mt19937& rng, int depth = 0) {
  static const char* const kNames[] = {
      "a",      "s",       "_root",     "this",        "Key",         "isDown",
      "Object", "onPress", "onKeyDown", "addListener", "gotoAndStop", "play",
      "s.x",    "/s:x",    "_parent",   "Math",        "abs",         "f"};
  std::vector<swf::Action> actions;
  const auto count = rng() % 24;
  for (unsigned i = 0; i < count; ++i) {
    const auto pick = rng() % 10;
    if (pick < 4) {
      swf::PushOp push;
      const auto n = 1 + rng() % 3;
      for (unsigned k = 0; k < n; ++k) {
        switch (rng() % 4) {
          case 0: push.values.emplace_back(std::string(kNames[rng() % std::size(kNames)])); break;
          case 1: push.values.emplace_back(static_cast<int32_t>(rng() % 7) - 1); break;
          case 2:
            push.values.emplace_back(swf::PushRegister{static_cast<uint8_t>(rng() % 5)});
            break;
          default: push.values.emplace_back(static_cast<double>(rng() % 1000) / 7.0); break;
        }
      }
      actions.push_back({swf::ActionCode::kPush, push, 0});
    } else if (pick < 5) {
      const auto code = rng() % 2 ? swf::ActionCode::kJump : swf::ActionCode::kIf;
      actions.push_back(
          {code, swf::BranchOp{static_cast<int16_t>(static_cast<int>(rng() % 21) - 10)}, 0});
    } else if (pick < 6 && depth < 2) {
      auto body = swf::ReadActions(RandomCode(rng, depth + 1), true);
      if (body) {
        actions.push_back(
            {swf::ActionCode::kDefineFunction,
             swf::DefineFunctionOp{rng() % 2 ? "f" : "", {"a"}, std::move(body).value()}, 0});
      }
    } else {
      // Records without operands: the codes below 0x80.
      actions.push_back({static_cast<swf::ActionCode>(1 + rng() % 0x6A), {}, 0});
    }
  }
  auto bytes = swf::WriteActions(actions, true);
  return bytes ? bytes.value() : std::vector<uint8_t>{};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    for (int i = 1; i < argc; ++i) {
      std::ifstream in(argv[i], std::ios::binary);
      std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), {});
      LLVMFuzzerTestOneInput(data.data(), data.size());
    }
    return 0;
  }
  std::mt19937 rng(20261220);
  auto byte = [&rng] { return static_cast<uint8_t>(rng() & 0xFF); };
  const std::vector<uint8_t> seed = SeedMovie();
  if (seed.empty()) return 1;
  constexpr int kRuns = 120;
  for (int run = 0; run < kRuns; ++run) {
    std::vector<uint8_t> events(rng() % 200);
    for (auto& e : events) e = byte();
    if (run % 3 == 2) {
      Play(1, RandomCode(rng), events);
    } else if (run % 3 == 0) {
      std::vector<uint8_t> movie = seed;
      const auto changes = 1 + rng() % 8;
      for (unsigned i = 0; i < changes; ++i) movie[rng() % movie.size()] = byte();
      Play(0, movie, events);
    } else {
      std::vector<uint8_t> code(rng() % 64);
      for (auto& c : code) c = byte();
      Play(1, code, events);
    }
  }
  std::printf("player fuzz replay: %d inputs, no fault\n", kRuns);
  return 0;
}
