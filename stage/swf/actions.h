#pragma once
// AVM1 action records: the byte code of DoAction, button condition actions and function
// bodies. `read_actions` splits a stream into records; `write_actions` encodes them.
// Branch offsets (Jump, If) stay as stored: signed byte offsets from the end of the
// branching record. Each record read carries its byte offset in its own stream (function
// bodies, With and Try blocks count from their own start), so an interpreter can resolve
// a branch target as record.offset + encoded size + branch offset.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "stage/swf/result.h"

namespace velmora::swf {

enum class ActionCode : uint8_t {
  End = 0x00,
  NextFrame = 0x04,
  PreviousFrame = 0x05,
  Play = 0x06,
  Stop = 0x07,
  ToggleQuality = 0x08,
  StopSounds = 0x09,
  Add = 0x0A,
  Subtract = 0x0B,
  Multiply = 0x0C,
  Divide = 0x0D,
  Equals = 0x0E,
  Less = 0x0F,
  And = 0x10,
  Or = 0x11,
  Not = 0x12,
  StringEquals = 0x13,
  StringLength = 0x14,
  StringExtract = 0x15,
  Pop = 0x17,
  ToInteger = 0x18,
  GetVariable = 0x1C,
  SetVariable = 0x1D,
  SetTarget2 = 0x20,
  StringAdd = 0x21,
  GetProperty = 0x22,
  SetProperty = 0x23,
  CloneSprite = 0x24,
  RemoveSprite = 0x25,
  Trace = 0x26,
  StartDrag = 0x27,
  EndDrag = 0x28,
  StringLess = 0x29,
  Throw = 0x2A,
  CastOp = 0x2B,
  ImplementsOp = 0x2C,
  RandomNumber = 0x30,
  MBStringLength = 0x31,
  CharToAscii = 0x32,
  AsciiToChar = 0x33,
  GetTime = 0x34,
  MBStringExtract = 0x35,
  MBCharToAscii = 0x36,
  MBAsciiToChar = 0x37,
  Delete = 0x3A,
  Delete2 = 0x3B,
  DefineLocal = 0x3C,
  CallFunction = 0x3D,
  Return = 0x3E,
  Modulo = 0x3F,
  NewObject = 0x40,
  DefineLocal2 = 0x41,
  InitArray = 0x42,
  InitObject = 0x43,
  TypeOf = 0x44,
  TargetPath = 0x45,
  Enumerate = 0x46,
  Add2 = 0x47,
  Less2 = 0x48,
  Equals2 = 0x49,
  ToNumber = 0x4A,
  ToString = 0x4B,
  PushDuplicate = 0x4C,
  StackSwap = 0x4D,
  GetMember = 0x4E,
  SetMember = 0x4F,
  Increment = 0x50,
  Decrement = 0x51,
  CallMethod = 0x52,
  NewMethod = 0x53,
  InstanceOf = 0x54,
  Enumerate2 = 0x55,
  BitAnd = 0x60,
  BitOr = 0x61,
  BitXor = 0x62,
  BitLShift = 0x63,
  BitRShift = 0x64,
  BitURShift = 0x65,
  StrictEquals = 0x66,
  Greater = 0x67,
  StringGreater = 0x68,
  Extends = 0x69,
  GotoFrame = 0x81,
  GetUrl = 0x83,
  StoreRegister = 0x87,
  ConstantPool = 0x88,
  WaitForFrame = 0x8A,
  SetTarget = 0x8B,
  GoToLabel = 0x8C,
  WaitForFrame2 = 0x8D,
  DefineFunction2 = 0x8E,
  Try = 0x8F,
  With = 0x94,
  Push = 0x96,
  Jump = 0x99,
  GetUrl2 = 0x9A,
  DefineFunction = 0x9B,
  If = 0x9D,
  Call = 0x9E,
  GotoFrame2 = 0x9F,
};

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
  ActionCode code = ActionCode::End;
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
Result<std::vector<Action>> read_actions(std::span<const uint8_t> bytes, bool stop_at_end,
                                         std::size_t base_offset = 0);

// Encodes the records; with `append_end`, an End record follows them.
Result<std::vector<uint8_t>> write_actions(const std::vector<Action>& actions, bool append_end);

// The encoded size of one record (header and payload, nested bodies included).
Result<std::size_t> encoded_size(const Action& action);

}  // namespace velmora::swf
