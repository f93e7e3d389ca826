// The interpreter, through frame scripts of small movies.
#include <gtest/gtest.h>

#include "stage/swf/assembler.h"
#include "tests/unit/player/test_movie.h"

namespace velmora::player {
namespace {

using namespace testing;
using Strings = std::vector<std::string>;
using P = swf::PushValue;

// Plays a one-frame movie whose script is `actions` and returns its traces.
Strings RunScript(std::vector<swf::Action> actions, Recorder* out = nullptr) {
  Fixture f(MakeMovie({Script(std::move(actions)), Show()}));
  if (out != nullptr) *out = f.rec;
  return f.rec.traces;
}

swf::Action Pushes(std::vector<P> v) { return Push(std::move(v)); }

// Every code the format knows reaches exactly one handler: a code left out of every family
// would be skipped without a word, a code in two would run whichever bound it last.
TEST(Dispatch, EveryKnownCodeHasExactlyOneHandler) {
  for (int byte = 0; byte < 256; ++byte) {
    const auto code = static_cast<swf::ActionCode>(byte);
    const swf::ActionInfo info = swf::Describe(code);
    EXPECT_EQ(Interpreter::HandlerCount(code), info.Known() ? 1 : 0)
        << "0x" << std::hex << byte << " " << info.name;
  }
}

TEST(Operators, ArithmeticComparisonAndConversion) {
  const struct {
    const char* what;
    std::vector<swf::Action> actions;  // leave one value on the stack
    const char* trace;
  } cases[] = {
      {"string + number concatenates",
       {Pushes({std::string("3"), 4}), Op(ActionCode::kAdd2)},
       "34"},
      {"number + number adds", {Pushes({3, 4.5}), Op(ActionCode::kAdd2)}, "7.5"},
      {"int() truncates", {Pushes({99.9}), Op(ActionCode::kToInteger)}, "99"},
      {"int() of a negative", {Pushes({-2.5}), Op(ActionCode::kToInteger)}, "-2"},
      {"sums print at 15 digits", {Pushes({0.1, 0.2}), Op(ActionCode::kAdd2)}, "0.3"},
      {"percent text", {Pushes({100, std::string("%")}), Op(ActionCode::kAdd2)}, "100%"},
      {"strings compare as strings",
       {Pushes({std::string("10"), std::string("9")}), Op(ActionCode::kLess2)},
       "true"},
      {"numbers compare as numbers", {Pushes({10, 9}), Op(ActionCode::kLess2)}, "false"},
      {"undefined compares to undefined",
       {Pushes({swf::PushUndefined{}, 1}), Op(ActionCode::kLess2)},
       "undefined"},
      {"greater", {Pushes({5, 3}), Op(ActionCode::kGreater)}, "true"},
      {"loose equality converts",
       {Pushes({std::string("1"), 1}), Op(ActionCode::kEquals2)},
       "true"},
      {"strict equality does not",
       {Pushes({std::string("1"), 1}), Op(ActionCode::kStrictEquals)},
       "false"},
      {"modulo", {Pushes({7, 3}), Op(ActionCode::kModulo)}, "1"},
      {"division by zero", {Pushes({1, 0}), Op(ActionCode::kDivide)}, "Infinity"},
      {"undefined is NaN in sums",
       {Pushes({swf::PushUndefined{}, 1}), Op(ActionCode::kAdd2)},
       "NaN"},
      {"typeof null is its own type", {Pushes({swf::PushNull{}}), Op(ActionCode::kTypeOf)}, "null"},
      {"not", {Pushes({std::string("")}), Op(ActionCode::kNot)}, "true"},
      {"bit or", {Pushes({5, 2}), Op(ActionCode::kBitOr)}, "7"},
      {"shift right keeps sign", {Pushes({-8, 1}), Op(ActionCode::kBitRShift)}, "-4"},
      {"xx / yy * 100 truncated",
       {Pushes({999, 1000}), Op(ActionCode::kDivide), Pushes({100}), Op(ActionCode::kMultiply),
        Op(ActionCode::kToInteger)},
       "99"},
  };
  for (const auto& c : cases) {
    auto actions = c.actions;
    actions.push_back(Op(ActionCode::kTrace));
    EXPECT_EQ(RunScript(actions), Strings{c.trace}) << c.what;
  }
}

TEST(Variables, TimelinePathsAndConstantPool) {
  const auto traces = RunScript(Cat({
      Set("n", 5),
      Set("_root.m", 6),
      Set("/:k", 7),
      TraceVariable("n"),
      TraceVariable("_root.m"),
      TraceVariable("k"),
      TraceVariable("missing"),
      {swf::Action{ActionCode::kConstantPool, swf::ConstantPoolOp{{"pooled", "n"}}, 0},
       Push({swf::PushConstant{0}}), Op(ActionCode::kTrace), Push({swf::PushConstant{1}}),
       Op(ActionCode::kGetVariable), Op(ActionCode::kTrace)},
  }));
  EXPECT_EQ(traces, (Strings{"5", "6", "7", "undefined", "pooled", "5"}));
}

TEST(Functions, DefineFunctionCallsWithArgumentsAndReturn) {
  // function add(a, b) { return a + b; }  trace(add(2, 3));
  const auto traces = RunScript({
      Function(
          "add", {"a", "b"},
          {Pushes({std::string("a")}), Op(ActionCode::kGetVariable), Pushes({std::string("b")}),
           Op(ActionCode::kGetVariable), Op(ActionCode::kAdd2), Op(ActionCode::kReturn)}),
      Pushes({3, 2, 2, std::string("add")}),
      Op(ActionCode::kCallFunction),
      Op(ActionCode::kTrace),
  });
  EXPECT_EQ(traces, Strings{"5"});
}

TEST(Functions, DefineFunction2RegistersAndPreloads) {
  // o = new Object(); o.v = "seen"; o.f = function2(r2:x) preloading this into r1
  // { return this.v + x; };  trace(o.f("!"));
  swf::Function2Flags flags;
  flags.preload_this = true;
  flags.suppress_arguments = true;
  const auto traces = RunScript(Cat({
      {Pushes({std::string("o"), 0, std::string("Object")}), Op(ActionCode::kNewObject),
       Op(ActionCode::kSetVariable)},
      {Pushes({std::string("o")}), Op(ActionCode::kGetVariable),
       Pushes({std::string("v"), std::string("seen")}), Op(ActionCode::kSetMember)},
      {Pushes({std::string("o")}), Op(ActionCode::kGetVariable), Pushes({std::string("f")}),
       Function2("", 3, flags, {{2, "x"}},
                 {Pushes({swf::PushRegister{1}, std::string("v")}), Op(ActionCode::kGetMember),
                  Pushes({swf::PushRegister{2}}), Op(ActionCode::kAdd2), Op(ActionCode::kReturn)}),
       Op(ActionCode::kSetMember)},
      {Pushes({std::string("!"), 1, std::string("o")}), Op(ActionCode::kGetVariable),
       Pushes({std::string("f")}), Op(ActionCode::kCallMethod), Op(ActionCode::kTrace)},
  }));
  EXPECT_EQ(traces, Strings{"seen!"});
}

TEST(Functions, UndeclaredAssignmentInAFunctionLandsOnItsTimeline) {
  // function g() { var local = 1; shared = 2; }  g();  trace(shared); trace(local);
  const auto traces = RunScript(Cat({
      {Function("g", {},
                {Pushes({std::string("local"), 1}), Op(ActionCode::kDefineLocal),
                 Pushes({std::string("shared"), 2}), Op(ActionCode::kSetVariable)}),
       Pushes({0, std::string("g")}), Op(ActionCode::kCallFunction), Op(ActionCode::kPop)},
      TraceVariable("shared"),
      TraceVariable("local"),
  }));
  EXPECT_EQ(traces, (Strings{"2", "undefined"}));
}

TEST(Limits, InstructionBudgetEndsAnEndlessLoopAndPlayGoesOn) {
  Recorder rec;
  PlayerHost host = rec.Host();
  host.limits.instruction_budget = 20000;
  BoundsArtist artist;
  Player player(artist, host);
  ASSERT_TRUE(player.OpenBytes(Bytes(MakeMovie({
      Script(Cat({Trace("before"), {Jump(-5)}})),  // loops on itself forever
      Script(Trace("second script of the frame")),
      Show(),
      Script(Cat({Trace("next frame"), CallMethod("_root", "stop")})),
      Show(),
  }))));
  player.StepFrame();
  EXPECT_EQ(rec.traces, (Strings{"before", "second script of the frame", "next frame"}));
  ASSERT_FALSE(rec.log.empty());
  EXPECT_NE(rec.log[0].find("instruction budget"), std::string::npos) << rec.log[0];
}

TEST(Limits, CallDepthEndsRunawayRecursion) {
  // function f() { f(); }  f();  then the next frame still plays.
  Recorder rec;
  BoundsArtist artist;
  Player player(artist, rec.Host());
  ASSERT_TRUE(player.OpenBytes(Bytes(MakeMovie({
      Script({Function("f", {}, {Pushes({0, std::string("f")}), Op(ActionCode::kCallFunction)}),
              Pushes({0, std::string("f")}), Op(ActionCode::kCallFunction),
              Pushes({std::string("not reached")}), Op(ActionCode::kTrace)}),
      Show(),
      Script(Cat({Trace("next frame"), CallMethod("_root", "stop")})),
      Show(),
  }))));
  player.StepFrame();
  EXPECT_EQ(rec.traces, Strings{"next frame"});
  ASSERT_FALSE(rec.log.empty());
  EXPECT_NE(rec.log[0].find("call depth"), std::string::npos) << rec.log[0];
}

// Scripts that grow memory without end: each is ended by the memory budget as the
// instruction budget ends a loop (one line, the event goes on), and the next frame's script
// still runs.
TEST(Budgets, AScriptThatGrowsMemoryEndsAndTheMovieGoesOn) {
  // s = "x" doubled 19 times: 512 KB.
  const std::string half_megabyte = DoublingSource("s", "x", 19);
  const struct {
    const char* what;
    std::string source;  // empty: the raw case below
    const char* reason;
  } cases[] = {
      // The fuzzer's 18-byte case: push "x"; loop { duplicate; add }.
      {"a string doubled on the stack", "", "string length budget"},
      {"a string doubled in a variable", R"(
          push "s", "x"
          set_variable
        again:
          push "s", "s"
          get_variable
          push "s"
          get_variable
          add2
          set_variable
          jump again
       )",
       "string length budget"},
      {"copies of a long string on the stack", half_megabyte + R"(
          push "s"
          get_variable
        again:
          push_duplicate
          jump again
       )",
       "memory budget"},
      {"copies of a long string in an array, a function's local", half_megabyte + R"(
          function fill() {
            push "a", 0, "Array"
            new_object
            define_local
          again:
            push "s"
            get_variable
            push 1, "a"
            get_variable
            push "push"
            call_method
            pop
            jump again
          }
          push 0, "fill"
          call_function
          pop
       )",
       "memory budget"},
      {"a long array joined", half_megabyte + R"(
          push "s"
          get_variable
          push "s"
          get_variable
          push "s"
          get_variable
          push 3
          init_array
          store_register 1
          pop
          push 0, r:1, "join"
          call_method
          trace
       )",
       "string length budget"},
  };
  const std::vector<std::uint8_t> doubling = {0x96, 0x03, 0x00, 0x00, 0x78, 0x00, 0x4c,
                                              0x47, 0x99, 0x02, 0x00, 0xf9, 0xff, 0x00};
  for (const auto& c : cases) {
    std::vector<swf::Action> actions;
    if (c.source.empty()) {
      auto read = swf::ReadActions(doubling, true);
      ASSERT_TRUE(read.ok()) << read.error().message();
      actions = std::move(read).value();
    } else {
      auto assembled = swf::Assemble(c.source);
      ASSERT_TRUE(assembled.ok()) << c.what << ": " << assembled.error().message();
      actions = std::move(assembled).value();
    }
    Fixture f(MakeMovie({Script(actions), Show(),
                         Script(Cat({Trace("frame 2"), CallMethod("_root", "stop")})), Show()}));
    ASSERT_EQ(f.rec.log.size(), 1u) << c.what;
    EXPECT_EQ(f.rec.log[0], std::string("script ended: ") + c.reason + " in a frame script")
        << c.what;
    f.player.StepFrame();
    EXPECT_EQ(f.rec.traces, Strings{"frame 2"}) << c.what << ": the movie goes on";
    EXPECT_LE(f.player.interpreter()->held_bytes(), 64u << 20) << c.what;
  }
}

// A frame script is no click of the user's: its links are dropped, each with a line.
TEST(Builtins, GetUrlOutsideAClickIsIgnoredWithALineAndBytesAreAllLoaded) {
  Recorder rec;
  const auto traces = RunScript(
      Cat({
          {GetUrl("http://example.test/a", "_blank")},
          {Pushes({std::string("http://example.test/b"), std::string("_self")}),
           swf::Action{ActionCode::kGetUrl2, swf::GetUrl2Op{}, 0}},
          {Pushes({0, std::string("_root")}), Op(ActionCode::kGetVariable),
           Pushes({std::string("getBytesLoaded")}), Op(ActionCode::kCallMethod),
           Pushes({0, std::string("_root")}), Op(ActionCode::kGetVariable),
           Pushes({std::string("getBytesTotal")}), Op(ActionCode::kCallMethod),
           Op(ActionCode::kStrictEquals), Op(ActionCode::kTrace)},
          {Pushes({-3.5, 1, std::string("Math")}), Op(ActionCode::kGetVariable),
           Pushes({std::string("abs")}), Op(ActionCode::kCallMethod), Op(ActionCode::kTrace)},
      }),
      &rec);
  EXPECT_EQ(traces, (Strings{"true", "3.5"}));
  EXPECT_TRUE(rec.urls.empty());
  EXPECT_EQ(rec.log,
            (Strings{"getURL ignored, not in a click of the user's: http://example.test/a",
                     "getURL ignored, not in a click of the user's: http://example.test/b"}));
}

}  // namespace
}  // namespace velmora::player

namespace velmora::player {
namespace {

using namespace testing;

TEST(Timeline, LabelsSetTargetAndFrameStrings) {
  swf::Movie movie = MakeMovie({
      Sprite(2, {Script(CallMethod("this", "stop")), Show(), swf::FrameLabel{"Down", false},
                 Script(Trace("clip at down")), Show()}),
      Place(1, 2, "k"),
      Script({
          // tellTarget("k") { gotoAndStop("down"); }  (labels ignore case)
          swf::Action{ActionCode::kSetTarget, swf::StringOp{"k"}, 0},
          swf::Action{ActionCode::kGoToLabel, swf::StringOp{"down"}, 0},
          swf::Action{ActionCode::kSetTarget, swf::StringOp{""}, 0},
          // _root: gotoAndStop(1) by a frame expression, then "k:1" back on the clip
          Push({1}),
          swf::Action{ActionCode::kGotoFrame2, swf::GotoFrame2Op{}, 0},
          Push({std::string("k:1")}),
          swf::Action{ActionCode::kGotoFrame2, swf::GotoFrame2Op{}, 0},
      }),
      Show(),
      Script(Trace("root frame 2")),
      Show(),
  });
  Fixture f(movie);
  EXPECT_EQ(f.rec.traces, std::vector<std::string>{"clip at down"});
  EXPECT_EQ(f.player.Find("k")->current_frame(), 1);
  EXPECT_FALSE(f.player.root()->playing);
  f.player.StepFrame();
  EXPECT_EQ(f.player.root()->current_frame(), 1);
}

}  // namespace
}  // namespace velmora::player

namespace velmora::player {
namespace {

using namespace testing;

TEST(Limits, FramesThatGoToEachOtherForeverAreCutOff) {
  Recorder rec;
  BoundsArtist artist;
  Player player(artist, rec.Host());
  ASSERT_TRUE(player.OpenBytes(Bytes(MakeMovie({
      Show(),
      Script(CallMethod("_root", "gotoAndStop", {3})),
      Show(),
      Script(CallMethod("_root", "gotoAndStop", {2})),
      Show(),
  }))));
  player.StepFrame();  // returns: the chain of frame scripts is cut
  ASSERT_FALSE(rec.log.empty());
  EXPECT_NE(rec.log.back().find("too many frame scripts"), std::string::npos);
}

TEST(Limits, ManyLoopingListenersShareOneEventAllowance) {
  // Fifty listeners whose onKeyDown never ends: one key press costs the event's
  // allowance, not fifty budgets.
  std::vector<swf::Action> script;
  for (int i = 0; i < 50; ++i) {
    const std::string name = "l" + std::to_string(i);
    script.push_back(Push({name, 0, std::string("Object")}));
    script.push_back(Op(ActionCode::kNewObject));
    script.push_back(Op(ActionCode::kSetVariable));
    script.push_back(Push({name}));
    script.push_back(Op(ActionCode::kGetVariable));
    script.push_back(Push({std::string("onKeyDown")}));
    script.push_back(Function("", {}, {Jump(-5)}));
    script.push_back(Op(ActionCode::kSetMember));
    for (auto& a : std::vector<swf::Action>{
             Push({name}), Op(ActionCode::kGetVariable), Push({1, std::string("Key")}),
             Op(ActionCode::kGetVariable), Push({std::string("addListener")}),
             Op(ActionCode::kCallMethod), Op(ActionCode::kPop)}) {
      script.push_back(a);
    }
  }
  Recorder rec;
  PlayerHost host = rec.Host();
  host.limits.instruction_budget = 10000;
  host.limits.event_budget = 30000;
  BoundsArtist artist;
  Player player(artist, host);
  ASSERT_TRUE(player.OpenBytes(Bytes(MakeMovie({Script(script), Show()}))));
  player.SetFocus(true);
  rec.log.clear();
  player.KeyDown(65);
  EXPECT_EQ(rec.log.size(), 3u) << "three listeners used the allowance; the rest did not run";
  player.KeyUp(65);
  rec.log.clear();
  player.KeyDown(66);  // the next event has its own allowance
  EXPECT_EQ(rec.log.size(), 3u);
}

}  // namespace
}  // namespace velmora::player
