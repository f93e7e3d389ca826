#include "stage/swf/assembler.h"

#include <gtest/gtest.h>

#include <map>
#include <string_view>

namespace velmora::swf {
namespace {

Action Op(ActionCode code, ActionOperands operands = {}) {
  return Action{code, std::move(operands)};
}

std::vector<Action> Assembled(std::string_view source) {
  auto actions = Assemble(source);
  EXPECT_TRUE(actions.ok()) << actions.error().what << " on line " << actions.error().offset;
  return actions.ok() ? *actions : std::vector<Action>{};
}

TEST(Assembler, LabelsBecomeBranchOffsetsFromTheEndOfTheBranch) {
  auto actions = Assembled(R"(
    push "n", 0        ; 11 bytes
    set_variable
  again:
    push "n"
    get_variable
    push 3
    less2
    not
    if done            ; at 29, ends at 34
    jump again         ; ends at 39
  label done:
    stop
  )");
  ASSERT_EQ(actions.size(), 10u);
  EXPECT_EQ(actions[7], Op(ActionCode::kIf, BranchOp{5}));
  EXPECT_EQ(actions[8], Op(ActionCode::kJump, BranchOp{12 - 39}));
  EXPECT_EQ(actions[9].offset, 39u);
  auto bytes = WriteActions(actions, false);
  ASSERT_TRUE(bytes.ok());
  std::vector<uint8_t> tail = {0x9D, 0x02, 0x00, 0x05, 0x00, 0x99, 0x02, 0x00, 0xE5, 0xFF, 0x07};
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes->end() - 11));
}

TEST(Assembler, OperandsOfEveryKind) {
  auto actions = Assembled(R"(
    constants "xx", "yy"
    push c:0, r:1, "a\"b\n", 1.5f, 2.5, -7, true, null, undefined
    goto_frame 3
    goto_frame2 play 2
    get_url "http://example.org/", "_blank"
    get_url2 2 target
    store_register 1
    wait_for_frame 5 1
    set_target "/a"
    GO_TO_LABEL "x"
    function2 onKeyDown(r1:code, other) regs 3 preload_this suppress_arguments {
      push r:1
      if skip
      push r:2
    skip:
      return
    }
    function (a) {
      with {
        pop
      }
    }
  )");
  ASSERT_EQ(actions.size(), 12u);
  EXPECT_EQ(actions[0], Op(ActionCode::kConstantPool, ConstantPoolOp{{"xx", "yy"}}));
  EXPECT_EQ(actions[1], Op(ActionCode::kPush,
                           PushOp{{PushConstant{0}, PushRegister{1}, std::string("a\"b\n"), 1.5f,
                                   2.5, int32_t{-7}, true, PushNull{}, PushUndefined{}}}));
  EXPECT_EQ(actions[3], Op(ActionCode::kGotoFrame2, GotoFrame2Op{true, 2}));
  EXPECT_EQ(actions[5], Op(ActionCode::kGetUrl2, GetUrl2Op{2, true, false}));
  EXPECT_EQ(actions[7], Op(ActionCode::kWaitForFrame, WaitForFrameOp{5, 1}));
  EXPECT_EQ(actions[9], Op(ActionCode::kGoToLabel, StringOp{"x"}));
  const auto& fn = std::get<DefineFunction2Op>(actions[10].operands);
  EXPECT_EQ(fn.name, "onKeyDown");
  EXPECT_EQ(fn.register_count, 3);
  EXPECT_TRUE(fn.flags.preload_this);
  EXPECT_TRUE(fn.flags.suppress_arguments);
  EXPECT_FALSE(fn.flags.preload_root);
  ASSERT_EQ(fn.params.size(), 2u);
  EXPECT_EQ(fn.params[0], (RegisterParam{1, "code"}));
  EXPECT_EQ(fn.params[1], (RegisterParam{0, "other"}));
  ASSERT_EQ(fn.body.size(), 4u);
  EXPECT_EQ(fn.body[1], Op(ActionCode::kIf, BranchOp{5})) << "labels count within the body";
  const auto& lit = std::get<DefineFunctionOp>(actions[11].operands);
  EXPECT_EQ(lit.name, "");
  EXPECT_EQ(lit.body, (std::vector<Action>{Op(ActionCode::kWith, WithOp{{Op(ActionCode::kPop)}})}));
}

TEST(Assembler, ErrorsNameTheLine) {
  struct Bad {
    const char* source;
    const char* what;
    std::size_t line;
  };
  const Bad cases[] = {
      {"stop\nfly 3\n", "unknown instruction 'fly'", 2},
      {"jump nowhere\n", "unknown label 'nowhere'", 1},
      {"a:\nstop\na:\n", "defined twice", 3},
      {"push \"open\n", "unterminated string", 1},
      {"push \"\\q\"\n", "unknown escape", 1},
      {"function f() {\n  stop\n", "not closed", 2},
      {"stop\n}\n", "without an open block", 2},
      {"goto_frame 70000\n", "out of range", 1},
      {"push\n", "at least one value", 1},
      {"stop 1\n", "unexpected '1'", 1},
      {"push r:256\n", "out of range", 1},
      {"stop\npush \"a\\x00b\"\n", "NUL", 2},
      {"push 1e40f\n", "range of a float", 1},
      {"try {\n}\n", "catch variable", 1},
  };
  for (const auto& c : cases) {
    auto actions = Assemble(c.source);
    ASSERT_FALSE(actions.ok()) << c.source;
    EXPECT_NE(actions.error().what.find(c.what), std::string::npos)
        << c.source << ": " << actions.error().what;
    EXPECT_EQ(actions.error().offset, c.line) << c.source;
  }
}

// A record of each form, with operands the notation and the format both carry.
ActionOperands SampleOperands(OperandForm form) {
  switch (form) {
    case OperandForm::kNone:
    case OperandForm::kUnknown: return {};
    case OperandForm::kGotoFrame: return GotoFrameOp{7};
    case OperandForm::kGetUrl: return GetUrlOp{"http://example.com/", "_blank"};
    case OperandForm::kStoreRegister: return StoreRegisterOp{2};
    case OperandForm::kConstantPool: return ConstantPoolOp{{"a", "b"}};
    case OperandForm::kWaitForFrame: return WaitForFrameOp{3, 1};
    case OperandForm::kString: return StringOp{"/a"};
    case OperandForm::kWaitForFrame2: return WaitForFrame2Op{1};
    case OperandForm::kPush: return PushOp{{std::string("x"), 1}};
    case OperandForm::kBranch: return BranchOp{0};
    case OperandForm::kGetUrl2: return GetUrl2Op{1, true, false};
    case OperandForm::kGotoFrame2: return GotoFrame2Op{true, 2};
    case OperandForm::kDefineFunction: return DefineFunctionOp{"f", {"a"}, {Op(ActionCode::kPop)}};
    case OperandForm::kDefineFunction2:
      return DefineFunction2Op{"g", 3, {}, {{1, "a"}}, {Op(ActionCode::kPop)}};
    case OperandForm::kWith: return WithOp{{Op(ActionCode::kPop)}};
    case OperandForm::kTry: return TryOp{"e", {Op(ActionCode::kPop)}, std::nullopt, std::nullopt};
  }
  return {};
}

// Each code the format knows has one name, the name's instruction is that code, and its
// record goes through the writer and the reader, the disassembler and the assembler as
// the form its description gives.
TEST(Assembler, EveryKnownCodeHasOneNameAndGoesBothWays) {
  std::map<std::string_view, int> codes_of_name;
  for (int byte = 0; byte < 256; ++byte) {
    const auto code = static_cast<ActionCode>(byte);
    const ActionInfo info = Describe(code);
    if (!info.Known()) {
      EXPECT_TRUE(ActionName(code).empty()) << byte;
      continue;
    }
    EXPECT_EQ(ActionName(code), info.name);
    EXPECT_EQ(++codes_of_name[info.name], 1) << info.name << " names two codes";
    EXPECT_EQ(info.form == OperandForm::kNone, byte < 0x80 || code == ActionCode::kCall)
        << info.name << ": only codes from 0x80 carry operands";
    const std::vector<Action> record = {Op(code, SampleOperands(info.form))};
    if (code == ActionCode::kEnd) continue;  // the reader ends a DoAction stream there
    auto bytes = WriteActions(record, false);
    ASSERT_TRUE(bytes.ok()) << info.name << ": " << bytes.error().what;
    auto read = ReadActions(*bytes, false);
    ASSERT_TRUE(read.ok()) << info.name << ": " << read.error().what;
    EXPECT_EQ(*read, record) << info.name;
    EXPECT_EQ(Assembled(Disassemble(record)), record) << info.name;
  }
}

TEST(Assembler, DisassemblyReadsBackAsTheSameRecords) {
  auto original = Assembled(R"(
    constants "a"
    push c:0, 0.1, 3.0e300, nan, 1.25f, inff, nanf, -2147483648, "tab\there"
  top:
    push "x"
    get_variable
    if top
    function2 f(r1:a) regs 2 preload_global {
    loop:
      increment
      jump loop
    }
    goto_frame2 stop
    try r:2 {
      throw
    } catch {
      pop
    } finally {
      stop
    }
    try "e" {
      push 1
    } finally {
    }
    jump 3
  )");
  ASSERT_FALSE(original.empty());
  std::string text = Disassemble(original);
  auto again = Assemble(text);
  ASSERT_TRUE(again.ok()) << again.error().what << " on line " << again.error().offset << "\n"
                          << text;
  auto a = WriteActions(original, false);
  auto b = WriteActions(*again, false);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(*a, *b) << text;  // bytes, so that nan compares equal to nan
}

}  // namespace
}  // namespace velmora::swf

namespace velmora::swf {
namespace {

TEST(Assembler, TryBlocksWithCatchAndFinally) {
  auto actions = Assemble("try r:3 {\n  throw\n} catch {\n  pop\n}\nstop\n");
  ASSERT_TRUE(actions.ok()) << actions.error().what << " on line " << actions.error().offset;
  ASSERT_EQ(actions->size(), 2u);
  const auto& t = std::get<TryOp>((*actions)[0].operands);
  EXPECT_EQ(std::get<uint8_t>(t.catch_target), 3);
  EXPECT_EQ(t.try_body.size(), 1u);
  ASSERT_TRUE(t.catch_body.has_value());
  EXPECT_EQ(t.catch_body->size(), 1u);
  EXPECT_FALSE(t.finally_body.has_value());
  // The same bytes as the record written by hand in the action table.
  auto bytes = WriteActions({(*actions)[0]}, false);
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(*bytes, (std::vector<uint8_t>{0x8F, 0x08, 0x00, 0x05, 0x01, 0x00, 0x01, 0x00, 0x00,
                                          0x00, 0x03, 0x2A, 0x17}));
}

}  // namespace
}  // namespace velmora::swf
