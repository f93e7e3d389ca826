// Action records: one table of (records, exact bytes) for the reader and the writer.

#include "stage/swf/actions.h"

#include <gtest/gtest.h>

namespace velmora::swf {
namespace {

// Checks ReadActions and WriteActions against one table, where each entry pairs a list of records
// with its exact encoding. The parameterised tests run every entry both ways, so a change to
// either side of the codec shows up against fixed bytes and not merely as a failed round trip. The
// remaining tests cover what the table cannot: record offsets, the End record, malformed or too
// deeply nested input, and operands the writer must refuse.
struct ActionCase {
  std::string name;
  std::vector<Action> actions;
  std::vector<uint8_t> bytes;
};

Action Op(ActionCode code, ActionOperands operands = {}) {
  return Action{code, std::move(operands)};
}

std::vector<ActionCase> ActionCases() {
  DefineFunctionOp f;
  f.name = "f";
  f.params = {"a"};
  // This body takes 9 bytes, 8 for the push and 1 for the return. The encoding stores that 9 as
  // the code size, while the record's own length of 8 covers only the header: the body follows
  // outside it.
  f.body = {Op(ActionCode::kPush, PushOp{{int32_t{1}}}), Op(ActionCode::kReturn)};
  DefineFunction2Op g;
  g.name = "g";
  g.register_count = 2;
  // These three flags encode as 09 01: 08 for suppress_arguments plus 01 for preload_this in the
  // first byte, and preload_global as the lowest bit of the second.
  g.flags.suppress_arguments = true;
  g.flags.preload_this = true;
  g.flags.preload_global = true;
  g.params = {{1, "x"}};
  g.body = {Op(ActionCode::kPush, PushOp{{PushRegister{1}}}), Op(ActionCode::kReturn)};
  TryOp t;
  // A uint8_t target means a register. It gives the flags byte 05, 01 for having a catch block
  // plus 04 for catching in a register, and the single byte 03 after the three block sizes.
  t.catch_target = uint8_t{3};
  t.try_body = {Op(ActionCode::kThrow)};
  t.catch_body = std::vector<Action>{Op(ActionCode::kPop)};
  // Codes from 0x80 up carry a 16-bit little-endian length, even when it is zero as for kCall;
  // lower codes are a single byte. In the push case, the double 2.5 is stored with its high 32-bit
  // word first, each word little-endian: 00 00 04 40, then four zeros. Constant 3 fits the
  // one-byte form (type 08), but 300 needs the two-byte form (type 09, 2C 01). An unknown code
  // keeps its payload as raw bytes, so it can be written back unchanged.
  return {
      {"push_every_type",
       {Op(ActionCode::kPush,
           PushOp{{std::string("a"), 1.5f, PushNull{}, PushUndefined{}, PushRegister{2}, true, 2.5,
                   int32_t{-1}, PushConstant{3}, PushConstant{300}}})},
       {0x96, 0x21, 0x00, 0x00, 0x61, 0x00, 0x01, 0x00, 0x00, 0xC0, 0x3F, 0x02,
        0x03, 0x04, 0x02, 0x05, 0x01, 0x06, 0x00, 0x00, 0x04, 0x40, 0x00, 0x00,
        0x00, 0x00, 0x07, 0xFF, 0xFF, 0xFF, 0xFF, 0x08, 0x03, 0x09, 0x2C, 0x01}},
      {"constant_pool",
       {Op(ActionCode::kConstantPool, ConstantPoolOp{{"x", "y"}})},
       {0x88, 0x06, 0x00, 0x02, 0x00, 0x78, 0x00, 0x79, 0x00}},
      {"branches",
       {Op(ActionCode::kIf, BranchOp{5}), Op(ActionCode::kJump, BranchOp{-10})},
       {0x9D, 0x02, 0x00, 0x05, 0x00, 0x99, 0x02, 0x00, 0xF6, 0xFF}},
      {"frames",
       {Op(ActionCode::kGotoFrame, GotoFrameOp{3}),
        Op(ActionCode::kGotoFrame2, GotoFrame2Op{true, 2}),
        Op(ActionCode::kGotoFrame2, GotoFrame2Op{false, std::nullopt}),
        Op(ActionCode::kWaitForFrame, WaitForFrameOp{5, 1}),
        Op(ActionCode::kWaitForFrame2, WaitForFrame2Op{2})},
       {0x81, 0x02, 0x00, 0x03, 0x00, 0x9F, 0x03, 0x00, 0x03, 0x02, 0x00, 0x9F, 0x01,
        0x00, 0x00, 0x8A, 0x03, 0x00, 0x05, 0x00, 0x01, 0x8D, 0x01, 0x00, 0x02}},
      {"urls_targets_registers",
       {Op(ActionCode::kGetUrl, GetUrlOp{"u", "_self"}),
        Op(ActionCode::kGetUrl2, GetUrl2Op{2, true, false}),
        Op(ActionCode::kSetTarget, StringOp{"/a"}), Op(ActionCode::kGoToLabel, StringOp{"k"}),
        Op(ActionCode::kStoreRegister, StoreRegisterOp{1})},
       {0x83, 0x08, 0x00, 0x75, 0x00, 0x5F, 0x73, 0x65, 0x6C, 0x66, 0x00, 0x9A, 0x01, 0x00, 0x82,
        0x8B, 0x03, 0x00, 0x2F, 0x61, 0x00, 0x8C, 0x02, 0x00, 0x6B, 0x00, 0x87, 0x01, 0x00, 0x01}},
      {"define_function",
       {Op(ActionCode::kDefineFunction, f)},
       {0x9B, 0x08, 0x00, 0x66, 0x00, 0x01, 0x00, 0x61, 0x00, 0x09,
        0x00, 0x96, 0x05, 0x00, 0x07, 0x01, 0x00, 0x00, 0x00, 0x3E}},
      {"define_function2",
       {Op(ActionCode::kDefineFunction2, g)},
       {0x8E, 0x0C, 0x00, 0x67, 0x00, 0x01, 0x00, 0x02, 0x09, 0x01, 0x01,
        0x78, 0x00, 0x06, 0x00, 0x96, 0x02, 0x00, 0x04, 0x01, 0x3E}},
      {"with_block",
       {Op(ActionCode::kWith, WithOp{{Op(ActionCode::kPop)}})},
       {0x94, 0x02, 0x00, 0x01, 0x00, 0x17}},
      {"try_catch_in_register",
       {Op(ActionCode::kTry, t)},
       {0x8F, 0x08, 0x00, 0x05, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x2A, 0x17}},
      {"plain_and_unknown",
       {Op(ActionCode::kStop), Op(ActionCode::kCall), Op(ActionCode{0xC0}, UnknownActionOp{{0xAB}}),
        Op(ActionCode{0x77})},
       {0x07, 0x9E, 0x00, 0x00, 0xC0, 0x01, 0x00, 0xAB, 0x77}},
  };
}

class Actions : public testing::TestWithParam<ActionCase> {};

TEST_P(Actions, ReaderGivesTheRecords) {
  auto actions = ReadActions(GetParam().bytes, false);
  ASSERT_TRUE(actions.ok()) << actions.error().message();
  // Equality has to leave offsets out: records built by Op share one default offset, while those
  // read from the bytes each have their own.
  EXPECT_TRUE(*actions == GetParam().actions);
}

TEST_P(Actions, WriterGivesTheBytes) {
  auto bytes = WriteActions(GetParam().actions, false);
  ASSERT_TRUE(bytes.ok()) << bytes.error().message();
  EXPECT_EQ(*bytes, GetParam().bytes);
}

// GoogleTest builds test names from these, so each entry needs a unique name of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Table, Actions, testing::ValuesIn(ActionCases()),
                         [](const auto& param_info) { return param_info.param.name; });

TEST(ActionReader, RecordsKnowTheirOffsetsAndStopAtEnd) {
  // The branch fills bytes 0 to 4, the plain records stand at 5 and 6, and End is at 7. The 06 at
  // 8 would be a fourth record if reading went on.
  std::vector<uint8_t> bytes = {0x9D, 0x02, 0x00, 0x01, 0x00, 0x07, 0x06, 0x00, 0x06};
  auto actions = ReadActions(bytes, true);
  ASSERT_TRUE(actions.ok());
  ASSERT_EQ(actions->size(), 3u) << "the End record and what follows it are not records";
  EXPECT_EQ((*actions)[1].offset, 5u);
  EXPECT_EQ((*actions)[2].offset, 6u);
  // The branch's target: its own offset, its size (5) and its offset (1) give record 2.
  EXPECT_EQ((*actions)[0].offset + 5u + 1u, (*actions)[2].offset);
}

TEST(ActionReader, MalformedStreamsSayWhatAndWhere) {
  struct Bad {
    std::vector<uint8_t> bytes;
    std::string what;
    std::size_t offset;
  };
  // Offsets tell where reading stopped. The unknown type is reported just past its byte at 4, the
  // short record at the start of its body, the oversized code block where its body would begin,
  // and the unterminated string at its first character.
  std::vector<Bad> cases = {
      {{0x07, 0x96, 0x02, 0x00, 0x0A, 0x00}, "unknown push value type 10", 1000 + 5},
      {{0x96, 0x05, 0x00, 0x00}, "unexpected end", 1000 + 3},
      {{0x9B, 0x05, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00}, "code block of 16 bytes", 1000 + 8},
      {{0x96, 0x02, 0x00, 0x00, 0x61}, "string without terminator", 1000 + 4},
  };
  for (const auto& c : cases) {
    // The third argument is added to reported positions, so errors can point into an enclosing
    // file.
    auto actions = ReadActions(c.bytes, false, 1000);
    ASSERT_FALSE(actions.ok()) << c.what;
    EXPECT_NE(actions.error().what.find(c.what), std::string::npos) << actions.error().message();
    EXPECT_EQ(actions.error().offset, c.offset) << actions.error().message();
  }
}

TEST(ActionReader, NestingBeyondTheLimitIsRefused) {
  std::vector<uint8_t> bytes = {0x17};
  // Wraps a single pop in one kWith after another, from the inside out. Each round adds a 5-byte
  // header holding the size of what it encloses: 1 at first, then 6, then 11.
  for (int i = 0; i < kMaxActionNesting + 2; ++i) {
    auto n = bytes.size();
    std::vector<uint8_t> outer = {0x94, 0x02, 0x00, static_cast<uint8_t>(n),
                                  static_cast<uint8_t>(n >> 8)};
    outer.insert(outer.end(), bytes.begin(), bytes.end());
    bytes = outer;
  }
  auto actions = ReadActions(bytes, false);
  ASSERT_FALSE(actions.ok());
  EXPECT_NE(actions.error().what.find("nested too deeply"), std::string::npos);
}

TEST(ActionWriter, RefusesOperandsThatDoNotMatchTheCode) {
  // Three kinds of mismatch: the wrong operand type, an operand on a code that takes none, and a
  // missing operand.
  EXPECT_FALSE(WriteActions({Op(ActionCode::kPush, BranchOp{1})}, false).ok());
  EXPECT_FALSE(WriteActions({Op(ActionCode::kStop, BranchOp{1})}, false).ok());
  EXPECT_FALSE(WriteActions({Op(ActionCode::kIf)}, false).ok());
}

}  // namespace
}  // namespace velmora::swf
