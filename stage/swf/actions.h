#pragma once
// AVM1 action records: the byte code of DoAction, button condition actions and function
// bodies. `ReadActions` splits a stream into records; `WriteActions` encodes them.
// Branch offsets (Jump, If) stay as stored: signed byte offsets from the end of the
// branching record. Each record read carries its byte offset in its own stream (function
// bodies, With and Try blocks count from their own start), so an interpreter can resolve
// a branch target as record.offset + encoded size + branch offset.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "stage/swf/result.h"

namespace velmora::swf {

enum class ActionCode : uint8_t {
  kEnd = 0x00,
  kNextFrame = 0x04,
  kPreviousFrame = 0x05,
  kPlay = 0x06,
  kStop = 0x07,
  kToggleQuality = 0x08,
  kStopSounds = 0x09,
  kAdd = 0x0A,
  kSubtract = 0x0B,
  kMultiply = 0x0C,
  kDivide = 0x0D,
  kEquals = 0x0E,
  kLess = 0x0F,
  kAnd = 0x10,
  kOr = 0x11,
  kNot = 0x12,
  kStringEquals = 0x13,
  kStringLength = 0x14,
  kStringExtract = 0x15,
  kPop = 0x17,
  kToInteger = 0x18,
  kGetVariable = 0x1C,
  kSetVariable = 0x1D,
  kSetTarget2 = 0x20,
  kStringAdd = 0x21,
  kGetProperty = 0x22,
  kSetProperty = 0x23,
  kCloneSprite = 0x24,
  kRemoveSprite = 0x25,
  kTrace = 0x26,
  kStartDrag = 0x27,
  kEndDrag = 0x28,
  kStringLess = 0x29,
  kThrow = 0x2A,
  kCastOp = 0x2B,
  kImplementsOp = 0x2C,
  kRandomNumber = 0x30,
  kMbStringLength = 0x31,
  kCharToAscii = 0x32,
  kAsciiToChar = 0x33,
  kGetTime = 0x34,
  kMbStringExtract = 0x35,
  kMbCharToAscii = 0x36,
  kMbAsciiToChar = 0x37,
  kDelete = 0x3A,
  kDelete2 = 0x3B,
  kDefineLocal = 0x3C,
  kCallFunction = 0x3D,
  kReturn = 0x3E,
  kModulo = 0x3F,
  kNewObject = 0x40,
  kDefineLocal2 = 0x41,
  kInitArray = 0x42,
  kInitObject = 0x43,
  kTypeOf = 0x44,
  kTargetPath = 0x45,
  kEnumerate = 0x46,
  kAdd2 = 0x47,
  kLess2 = 0x48,
  kEquals2 = 0x49,
  kToNumber = 0x4A,
  kToString = 0x4B,
  kPushDuplicate = 0x4C,
  kStackSwap = 0x4D,
  kGetMember = 0x4E,
  kSetMember = 0x4F,
  kIncrement = 0x50,
  kDecrement = 0x51,
  kCallMethod = 0x52,
  kNewMethod = 0x53,
  kInstanceOf = 0x54,
  kEnumerate2 = 0x55,
  kBitAnd = 0x60,
  kBitOr = 0x61,
  kBitXor = 0x62,
  kBitLShift = 0x63,
  kBitRShift = 0x64,
  kBitUrShift = 0x65,
  kStrictEquals = 0x66,
  kGreater = 0x67,
  kStringGreater = 0x68,
  kExtends = 0x69,
  kGotoFrame = 0x81,
  kGetUrl = 0x83,
  kStoreRegister = 0x87,
  kConstantPool = 0x88,
  kWaitForFrame = 0x8A,
  kSetTarget = 0x8B,
  kGoToLabel = 0x8C,
  kWaitForFrame2 = 0x8D,
  kDefineFunction2 = 0x8E,
  kTry = 0x8F,
  kWith = 0x94,
  kPush = 0x96,
  kJump = 0x99,
  kGetUrl2 = 0x9A,
  kDefineFunction = 0x9B,
  kIf = 0x9D,
  kCall = 0x9E,
  kGotoFrame2 = 0x9F,
};

// How an action's operands are stored: what the reader reads after the record's header,
// the writer writes and the assembler's notation shows after the action's name.
enum class OperandForm : uint8_t {
  kNone,             // no payload
  kGotoFrame,        // GotoFrameOp
  kGetUrl,           // GetUrlOp
  kStoreRegister,    // StoreRegisterOp
  kConstantPool,     // ConstantPoolOp
  kWaitForFrame,     // WaitForFrameOp
  kString,           // StringOp
  kWaitForFrame2,    // WaitForFrame2Op
  kPush,             // PushOp
  kBranch,           // BranchOp
  kGetUrl2,          // GetUrl2Op
  kGotoFrame2,       // GotoFrame2Op
  kDefineFunction,   // DefineFunctionOp
  kDefineFunction2,  // DefineFunction2Op
  kWith,             // WithOp
  kTry,              // TryOp
  kUnknown,          // a code this library does not know: its payload as stored
};

// What this library knows of one action code: its name in the assembler's notation (empty
// for a code it does not know) and the form of its operands. The one description of each
// code, read by the reader, the writer, the assembler and the disassembler; the player's
// interpreter binds one handler to each code that has a name.
struct ActionInfo {
  std::string_view name;
  OperandForm form = OperandForm::kUnknown;
  bool Known() const { return !name.empty(); }
};
ActionInfo Describe(ActionCode code);

struct Action;

// Push operand values, one alternative per stored type.
struct PushUndefined {
  bool operator==(const PushUndefined&) const = default;
};
struct PushNull {
  bool operator==(const PushNull&) const = default;
};
struct PushRegister {
  uint8_t index = 0;
  bool operator==(const PushRegister&) const = default;
};
// An index into the current constant pool; stored in 8 bits when it fits, else 16.
struct PushConstant {
  uint16_t index = 0;
  bool operator==(const PushConstant&) const = default;
};
using PushValue = std::variant<std::string, float, PushNull, PushUndefined, PushRegister, bool,
                               double, int32_t, PushConstant>;

struct GotoFrameOp {  // 0-based frame
  uint16_t frame = 0;
  bool operator==(const GotoFrameOp&) const = default;
};
struct GetUrlOp {
  std::string url;
  std::string target;
  bool operator==(const GetUrlOp&) const = default;
};
struct StoreRegisterOp {
  uint8_t index = 0;
  bool operator==(const StoreRegisterOp&) const = default;
};
struct ConstantPoolOp {
  std::vector<std::string> constants;
  bool operator==(const ConstantPoolOp&) const = default;
};
struct WaitForFrameOp {  // skip_count counts the following records
  uint16_t frame = 0;
  uint8_t skip_count = 0;
  bool operator==(const WaitForFrameOp&) const = default;
};
struct StringOp {  // SetTarget, GoToLabel
  std::string value;
  bool operator==(const StringOp&) const = default;
};
struct WaitForFrame2Op {
  uint8_t skip_count = 0;
  bool operator==(const WaitForFrame2Op&) const = default;
};
struct PushOp {
  std::vector<PushValue> values;
  bool operator==(const PushOp&) const = default;
};
struct BranchOp {  // Jump, If: bytes from the end of this record
  int16_t offset = 0;
  bool operator==(const BranchOp&) const = default;
};
struct GetUrl2Op {
  uint8_t send_vars_method = 0;  // 0 none, 1 GET, 2 POST
  bool load_target = false;      // target is a sprite path, not a browser window
  bool load_variables = false;
  bool operator==(const GetUrl2Op&) const = default;
};
struct GotoFrame2Op {
  bool play = false;
  std::optional<uint16_t> scene_bias;
  bool operator==(const GotoFrame2Op&) const = default;
};
struct DefineFunctionOp {
  std::string name;  // empty for a function literal
  std::vector<std::string> params;
  std::vector<Action> body;
  bool operator==(const DefineFunctionOp&) const;
};
struct RegisterParam {
  uint8_t reg = 0;  // 0: the parameter lives in a variable, not a register
  std::string name;
  bool operator==(const RegisterParam&) const = default;
};
// DefineFunction2 flags, in stored bit order from the high bit of the first byte.
struct Function2Flags {
  bool preload_parent = false;
  bool preload_root = false;
  bool suppress_super = false;
  bool preload_super = false;
  bool suppress_arguments = false;
  bool preload_arguments = false;
  bool suppress_this = false;
  bool preload_this = false;
  bool preload_global = false;
  bool operator==(const Function2Flags&) const = default;
};
struct DefineFunction2Op {
  std::string name;
  uint8_t register_count = 0;
  Function2Flags flags;
  std::vector<RegisterParam> params;
  std::vector<Action> body;
  bool operator==(const DefineFunction2Op&) const;
};
struct WithOp {
  std::vector<Action> body;
  bool operator==(const WithOp&) const;
};
struct TryOp {
  std::variant<std::string, uint8_t> catch_target;  // variable name or register
  std::vector<Action> try_body;
  std::optional<std::vector<Action>> catch_body;
  std::optional<std::vector<Action>> finally_body;
  bool operator==(const TryOp&) const;
};
// A record with a code this library does not know: its payload as stored.
struct UnknownActionOp {
  std::vector<uint8_t> payload;
  bool operator==(const UnknownActionOp&) const = default;
};

using ActionOperands =
    std::variant<std::monostate, GotoFrameOp, GetUrlOp, StoreRegisterOp, ConstantPoolOp,
                 WaitForFrameOp, StringOp, WaitForFrame2Op, PushOp, BranchOp, GetUrl2Op,
                 GotoFrame2Op, DefineFunctionOp, DefineFunction2Op, WithOp, TryOp, UnknownActionOp>;

struct Action {
  ActionCode code = ActionCode::kEnd;
  ActionOperands operands;  // std::monostate for records without a payload
  uint32_t offset = 0;      // set by the reader; ignored by the writer and by ==

  bool operator==(const Action& other) const {
    return code == other.code && operands == other.operands;
  }
};

inline constexpr int kMaxActionNesting = 32;  // function bodies, With and Try blocks

// Reads records until the bytes are used up. With `stop_at_end`, the first End record
// ends the stream (it is consumed, not returned, and anything after it is ignored), as in
// DoAction. `base_offset` is added to error offsets so that they point into the file.
Result<std::vector<Action>> ReadActions(std::span<const uint8_t> bytes, bool stop_at_end,
                                        std::size_t base_offset = 0);

// Encodes the records; with `append_end`, an End record follows them.
Result<std::vector<uint8_t>> WriteActions(const std::vector<Action>& actions, bool append_end);

// The encoded size of one record (header and payload, nested bodies included).
Result<std::size_t> EncodedSize(const Action& action);

}  // namespace velmora::swf
