#pragma once
// Small movies for the player tests and the comparison with an independent player,
// built with the SWF library. Scripts are written as action lists with the helpers below.

#include <string>
#include <utility>
#include <vector>

#include "stage/player/player.h"
#include "stage/swf/movie.h"

namespace velmora::player::testing {

using swf::ActionCode;

inline swf::Action Op(ActionCode code) { return swf::Action{code, std::monostate{}, 0}; }
inline swf::Action Push(std::vector<swf::PushValue> values) {
  return swf::Action{ActionCode::kPush, swf::PushOp{std::move(values)}, 0};
}
inline swf::Action Jump(int16_t offset) {
  return swf::Action{ActionCode::kJump, swf::BranchOp{offset}, 0};
}
inline swf::Action If(int16_t offset) {
  return swf::Action{ActionCode::kIf, swf::BranchOp{offset}, 0};
}
inline swf::Action GetUrl(std::string url, std::string target) {
  return swf::Action{ActionCode::kGetUrl, swf::GetUrlOp{std::move(url), std::move(target)}, 0};
}
inline swf::Action GotoFrame(uint16_t zero_based) {
  return swf::Action{ActionCode::kGotoFrame, swf::GotoFrameOp{zero_based}, 0};
}
inline swf::Action Function(std::string name, std::vector<std::string> params,
                            std::vector<swf::Action> body) {
  return swf::Action{ActionCode::kDefineFunction,
                     swf::DefineFunctionOp{std::move(name), std::move(params), std::move(body)}, 0};
}
inline swf::Action Function2(std::string name, uint8_t registers, swf::Function2Flags flags,
                             std::vector<swf::RegisterParam> params,
                             std::vector<swf::Action> body) {
  return swf::Action{
      ActionCode::kDefineFunction2,
      swf::DefineFunction2Op{std::move(name), registers, flags, std::move(params), std::move(body)},
      0};
}

// trace(text)
inline std::vector<swf::Action> Trace(std::string text) {
  return {Push({std::move(text)}), Op(ActionCode::kTrace)};
}
// name = value (a literal)
inline std::vector<swf::Action> Set(std::string name, swf::PushValue value) {
  return {Push({std::move(name), std::move(value)}), Op(ActionCode::kSetVariable)};
}
// trace(expression held in variable `name`)
inline std::vector<swf::Action> TraceVariable(std::string name) {
  return {Push({std::move(name)}), Op(ActionCode::kGetVariable), Op(ActionCode::kTrace)};
}
// object.method(args...) with literal args, result dropped
inline std::vector<swf::Action> CallMethod(std::string object, std::string method,
                                           std::vector<swf::PushValue> args = {}) {
  std::vector<swf::PushValue> values(args.rbegin(), args.rend());
  values.emplace_back(static_cast<int32_t>(args.size()));
  values.emplace_back(std::move(object));
  std::vector<swf::Action> out{Push(std::move(values)), Op(ActionCode::kGetVariable),
                               Push({std::move(method)}), Op(ActionCode::kCallMethod),
                               Op(ActionCode::kPop)};
  return out;
}

inline std::vector<swf::Action> Cat(std::initializer_list<std::vector<swf::Action>> parts) {
  std::vector<swf::Action> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A solid rectangle shape, in pixels.
inline swf::Tag Rectangle(uint16_t id, int x, int y, int w, int h) {
  swf::DefineShape shape;
  shape.id = id;
  const int32_t x0 = x * 20, y0 = y * 20, x1 = (x + w) * 20, y1 = (y + h) * 20;
  shape.bounds = swf::Rect{x0, x1, y0, y1};
  shape.shape.styles.fills.push_back(swf::SolidFill{swf::Rgba{200, 40, 40, 255}});
  swf::StyleChange start;
  start.move_to = swf::Point{x0, y0};
  start.fill_style1 = 1;
  shape.shape.records = {start, swf::StraightEdge{x1 - x0, 0}, swf::StraightEdge{0, y1 - y0},
                         swf::StraightEdge{x0 - x1, 0}, swf::StraightEdge{0, y0 - y1}};
  return shape;
}

// Assembler source that sets the variable `name` to `seed` doubled `times` times, as a
// script that grows a long string does.
inline std::string DoublingSource(const std::string& name, const std::string& seed, int times) {
  return "push \"" + name + "\", \"" + seed + R"("
      set_variable
      push "n", 0
      set_variable
    grow:
      push ")" +
         name + "\", \"" + name + R"("
      get_variable
      push_duplicate
      add2
      set_variable
      push "n", "n"
      get_variable
      increment
      set_variable
      push "n"
      get_variable
      push )" +
         std::to_string(times) + R"(
      less2
      if grow
  )";
}

inline swf::Tag Place(uint16_t depth, uint16_t id, std::string name = "", int x = 0, int y = 0) {
  swf::PlaceObject2 p;
  p.depth = depth;
  p.character_id = id;
  if (x != 0 || y != 0) p.matrix = swf::Matrix{.translate_x = x * 20, .translate_y = y * 20};
  if (!name.empty()) p.name = std::move(name);
  return p;
}
inline swf::Tag Remove(uint16_t depth) { return swf::RemoveObject2{depth}; }
inline swf::Tag Script(std::vector<swf::Action> actions) {
  return swf::DoAction{std::move(actions)};
}
inline swf::Tag Show() { return swf::ShowFrame{}; }
inline swf::Tag Sound(uint16_t id) {
  swf::DefineSound s;
  s.id = id;
  s.format = swf::SoundFormat::kUncompressedLittleEndian;
  s.rate = 1;
  s.sample_count = 4;
  s.data = std::vector<uint8_t>(8, 0);
  return s;
}
inline swf::Tag StartSound(uint16_t id) { return swf::StartSound{id, {}}; }

inline swf::Tag Sprite(uint16_t id, std::vector<swf::Tag> tags) {
  swf::DefineSprite s;
  s.id = id;
  uint16_t frames = 0;
  for (const auto& t : tags)
    frames = static_cast<uint16_t>(frames + (t.Get<swf::ShowFrame>() ? 1 : 0));
  s.frame_count = frames;
  s.tags = std::move(tags);
  s.tags.push_back(swf::EndTag{});
  return s;
}

inline swf::Movie MakeMovie(std::vector<swf::Tag> tags) {
  swf::Movie m;
  m.version = 8;
  m.frame_rect = swf::Rect{0, 550 * 20, 0, 400 * 20};
  m.frame_rate = 12 << 8;
  uint16_t frames = 0;
  for (const auto& t : tags)
    frames = static_cast<uint16_t>(frames + (t.Get<swf::ShowFrame>() ? 1 : 0));
  m.frame_count = frames;
  m.tags.push_back(swf::FileAttributes{});
  m.tags.push_back(swf::SetBackgroundColor{swf::Rgba{255, 255, 255, 255}});
  for (auto& t : tags) m.tags.push_back(std::move(t));
  m.tags.push_back(swf::EndTag{});
  return m;
}

// object.name = function() { trace(text); }
inline std::vector<swf::Action> Handler(const std::string& object, const std::string& name,
                                        const std::string& text) {
  return {Push({object}), Op(ActionCode::kGetVariable), Push({name}), Function("", {}, Trace(text)),
          Op(ActionCode::kSetMember)};
}

// trace(Key.isDown(code))
inline std::vector<swf::Action> TraceKeyDown(int code) {
  return {Push({code, 1, std::string("Key")}), Op(ActionCode::kGetVariable),
          Push({std::string("isDown")}), Op(ActionCode::kCallMethod), Op(ActionCode::kTrace)};
}

// A key listener: onKeyDown traces Key.isDown for G (71) and E (69), onKeyUp traces
// "up"; the root stops.
inline swf::Movie KeyListenerMovie() {
  // myan = new Object(); myan.onKeyDown = function () { trace(Key.isDown(71));
  // trace(Key.isDown(69)); }; myan.onKeyUp = ...; Key.addListener(myan); stop();
  return MakeMovie({
      Script(Cat({
          {Push({std::string("myan"), 0, std::string("Object")}), Op(ActionCode::kNewObject),
           Op(ActionCode::kSetVariable)},
          {Push({std::string("myan")}), Op(ActionCode::kGetVariable),
           Push({std::string("onKeyDown")}),
           Function("", {}, Cat({TraceKeyDown(71), TraceKeyDown(69)})), Op(ActionCode::kSetMember)},
          Handler("myan", "onKeyUp", "up"),
          {Push({std::string("myan")}), Op(ActionCode::kGetVariable), Push({1, std::string("Key")}),
           Op(ActionCode::kGetVariable), Push({std::string("addListener")}),
           Op(ActionCode::kCallMethod), Op(ActionCode::kPop)},
          CallMethod("_root", "stop"),
      })),
      Show(),
  });
}

// Two clips overlapping at x 50..100, the lower `lo` (depth 1) and the upper `hi`
// (depth 2), under plain artwork covering the whole stage (depth 10).
inline swf::Movie OverlapMovie() {
  return MakeMovie({
      Rectangle(1, 0, 0, 100, 100),
      Rectangle(2, 50, 0, 100, 100),
      Rectangle(3, 0, 0, 550, 400),
      Sprite(11, {Place(1, 1), Show()}),
      Sprite(12, {Place(1, 2), Show()}),
      Place(1, 11, "lo"),
      Place(2, 12, "hi"),
      Place(10, 3),
      Script(Cat({Handler("lo", "onPress", "lo press"), Handler("lo", "onRelease", "lo release"),
                  Handler("lo", "onReleaseOutside", "lo outside"),
                  Handler("hi", "onPress", "hi press"), Handler("hi", "onRelease", "hi release"),
                  Handler("hi", "onReleaseOutside", "hi outside"), CallMethod("_root", "stop")})),
      Show(),
  });
}

// Records what a player hands to its host: traces, log lines, URLs and sound starts.
struct Recorder : SoundSink {
  std::vector<std::string> traces;
  std::vector<std::string> log;
  std::vector<std::pair<std::string, std::string>> urls;
  std::vector<SoundStart> sounds;
  std::vector<std::string> events;  // traces and sounds in one ordered list

  void StartSound(const SoundStart& start) override {
    sounds.push_back(start);
    events.push_back("sound " + std::to_string(start.sound_id));
  }

  PlayerHost Host() {
    PlayerHost host;
    host.log = [this](const std::string& s) { log.push_back(s); };
    host.trace = [this](const std::string& s) {
      traces.push_back(s);
      events.push_back(s);
    };
    host.open_url = [this](const std::string& u, const std::string& t) { urls.emplace_back(u, t); };
    host.sound = this;
    return host;
  }
};

}  // namespace velmora::player::testing
