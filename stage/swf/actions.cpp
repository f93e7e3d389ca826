#include "stage/swf/actions.h"

#include <limits>
#include <string>

#include "stage/swf/bits.h"

namespace velmora::swf {

bool DefineFunctionOp::operator==(const DefineFunctionOp&) const = default;
bool DefineFunction2Op::operator==(const DefineFunction2Op&) const = default;
bool WithOp::operator==(const WithOp&) const = default;
bool TryOp::operator==(const TryOp&) const = default;

ActionInfo Describe(ActionCode code) {
  using enum OperandForm;
  // Every code once, no default: a code added to ActionCode without its description does
  // not build (-Wswitch-enum).
  // clang-format off
  switch (code) {
    case ActionCode::kEnd:             return {"end", kNone};
    case ActionCode::kNextFrame:       return {"next_frame", kNone};
    case ActionCode::kPreviousFrame:   return {"previous_frame", kNone};
    case ActionCode::kPlay:            return {"play", kNone};
    case ActionCode::kStop:            return {"stop", kNone};
    case ActionCode::kToggleQuality:   return {"toggle_quality", kNone};
    case ActionCode::kStopSounds:      return {"stop_sounds", kNone};
    case ActionCode::kAdd:             return {"add", kNone};
    case ActionCode::kSubtract:        return {"subtract", kNone};
    case ActionCode::kMultiply:        return {"multiply", kNone};
    case ActionCode::kDivide:          return {"divide", kNone};
    case ActionCode::kEquals:          return {"equals", kNone};
    case ActionCode::kLess:            return {"less", kNone};
    case ActionCode::kAnd:             return {"and", kNone};
    case ActionCode::kOr:              return {"or", kNone};
    case ActionCode::kNot:             return {"not", kNone};
    case ActionCode::kStringEquals:    return {"string_equals", kNone};
    case ActionCode::kStringLength:    return {"string_length", kNone};
    case ActionCode::kStringExtract:   return {"string_extract", kNone};
    case ActionCode::kPop:             return {"pop", kNone};
    case ActionCode::kToInteger:       return {"to_integer", kNone};
    case ActionCode::kGetVariable:     return {"get_variable", kNone};
    case ActionCode::kSetVariable:     return {"set_variable", kNone};
    case ActionCode::kSetTarget2:      return {"set_target2", kNone};
    case ActionCode::kStringAdd:       return {"string_add", kNone};
    case ActionCode::kGetProperty:     return {"get_property", kNone};
    case ActionCode::kSetProperty:     return {"set_property", kNone};
    case ActionCode::kCloneSprite:     return {"clone_sprite", kNone};
    case ActionCode::kRemoveSprite:    return {"remove_sprite", kNone};
    case ActionCode::kTrace:           return {"trace", kNone};
    case ActionCode::kStartDrag:       return {"start_drag", kNone};
    case ActionCode::kEndDrag:         return {"end_drag", kNone};
    case ActionCode::kStringLess:      return {"string_less", kNone};
    case ActionCode::kThrow:           return {"throw", kNone};
    case ActionCode::kCastOp:          return {"cast_op", kNone};
    case ActionCode::kImplementsOp:    return {"implements_op", kNone};
    case ActionCode::kRandomNumber:    return {"random_number", kNone};
    case ActionCode::kMbStringLength:  return {"mb_string_length", kNone};
    case ActionCode::kCharToAscii:     return {"char_to_ascii", kNone};
    case ActionCode::kAsciiToChar:     return {"ascii_to_char", kNone};
    case ActionCode::kGetTime:         return {"get_time", kNone};
    case ActionCode::kMbStringExtract: return {"mb_string_extract", kNone};
    case ActionCode::kMbCharToAscii:   return {"mb_char_to_ascii", kNone};
    case ActionCode::kMbAsciiToChar:   return {"mb_ascii_to_char", kNone};
    case ActionCode::kDelete:          return {"delete", kNone};
    case ActionCode::kDelete2:         return {"delete2", kNone};
    case ActionCode::kDefineLocal:     return {"define_local", kNone};
    case ActionCode::kCallFunction:    return {"call_function", kNone};
    case ActionCode::kReturn:          return {"return", kNone};
    case ActionCode::kModulo:          return {"modulo", kNone};
    case ActionCode::kNewObject:       return {"new_object", kNone};
    case ActionCode::kDefineLocal2:    return {"define_local2", kNone};
    case ActionCode::kInitArray:       return {"init_array", kNone};
    case ActionCode::kInitObject:      return {"init_object", kNone};
    case ActionCode::kTypeOf:          return {"type_of", kNone};
    case ActionCode::kTargetPath:      return {"target_path", kNone};
    case ActionCode::kEnumerate:       return {"enumerate", kNone};
    case ActionCode::kAdd2:            return {"add2", kNone};
    case ActionCode::kLess2:           return {"less2", kNone};
    case ActionCode::kEquals2:         return {"equals2", kNone};
    case ActionCode::kToNumber:        return {"to_number", kNone};
    case ActionCode::kToString:        return {"to_string", kNone};
    case ActionCode::kPushDuplicate:   return {"push_duplicate", kNone};
    case ActionCode::kStackSwap:       return {"stack_swap", kNone};
    case ActionCode::kGetMember:       return {"get_member", kNone};
    case ActionCode::kSetMember:       return {"set_member", kNone};
    case ActionCode::kIncrement:       return {"increment", kNone};
    case ActionCode::kDecrement:       return {"decrement", kNone};
    case ActionCode::kCallMethod:      return {"call_method", kNone};
    case ActionCode::kNewMethod:       return {"new_method", kNone};
    case ActionCode::kInstanceOf:      return {"instance_of", kNone};
    case ActionCode::kEnumerate2:      return {"enumerate2", kNone};
    case ActionCode::kBitAnd:          return {"bit_and", kNone};
    case ActionCode::kBitOr:           return {"bit_or", kNone};
    case ActionCode::kBitXor:          return {"bit_xor", kNone};
    case ActionCode::kBitLShift:       return {"bit_lshift", kNone};
    case ActionCode::kBitRShift:       return {"bit_rshift", kNone};
    case ActionCode::kBitUrShift:      return {"bit_urshift", kNone};
    case ActionCode::kStrictEquals:    return {"strict_equals", kNone};
    case ActionCode::kGreater:         return {"greater", kNone};
    case ActionCode::kStringGreater:   return {"string_greater", kNone};
    case ActionCode::kExtends:         return {"extends", kNone};
    case ActionCode::kGotoFrame:       return {"goto_frame", kGotoFrame};
    case ActionCode::kGetUrl:          return {"get_url", kGetUrl};
    case ActionCode::kStoreRegister:   return {"store_register", kStoreRegister};
    case ActionCode::kConstantPool:    return {"constants", kConstantPool};
    case ActionCode::kWaitForFrame:    return {"wait_for_frame", kWaitForFrame};
    case ActionCode::kSetTarget:       return {"set_target", kString};
    case ActionCode::kGoToLabel:       return {"go_to_label", kString};
    case ActionCode::kWaitForFrame2:   return {"wait_for_frame2", kWaitForFrame2};
    case ActionCode::kDefineFunction2: return {"function2", kDefineFunction2};
    case ActionCode::kTry:             return {"try", kTry};
    case ActionCode::kWith:            return {"with", kWith};
    case ActionCode::kPush:            return {"push", kPush};
    case ActionCode::kJump:            return {"jump", kBranch};
    case ActionCode::kGetUrl2:         return {"get_url2", kGetUrl2};
    case ActionCode::kDefineFunction:  return {"function", kDefineFunction};
    case ActionCode::kIf:              return {"if", kBranch};
    case ActionCode::kCall:            return {"call", kNone};
    case ActionCode::kGotoFrame2:      return {"goto_frame2", kGotoFrame2};
  }
  // clang-format on
  return {};
}

namespace {

enum PushType : uint8_t {
  kString = 0,
  kFloat = 1,
  kNull = 2,
  kUndefined = 3,
  kRegister = 4,
  kBool = 5,
  kDouble = 6,
  kInt = 7,
  kConstant8 = 8,
  kConstant16 = 9,
};

class ActionReader {
 public:
  ActionReader(std::span<const uint8_t> bytes, std::size_t base, int depth)
      : in_(bytes, base), depth_(depth) {}

  Result<std::vector<Action>> Read(bool stop_at_end) {
    if (depth_ > kMaxActionNesting) return Error{"actions nested too deeply", in_.offset()};
    std::vector<Action> actions;
    while (in_.ok() && !in_.at_end()) {
      Action action;
      action.offset = static_cast<uint32_t>(in_.position());
      uint8_t code = in_.u8();
      action.code = static_cast<ActionCode>(code);
      if (code == 0 && stop_at_end) break;
      if (code >= 0x80) {
        std::size_t length = in_.u16();
        std::size_t payload_offset = in_.offset();
        auto payload = in_.Bytes(length);
        if (!in_.ok()) break;
        BitReader p(payload, payload_offset);
        if (!ReadOperands(action, p)) return p.error();
      }
      actions.push_back(std::move(action));
    }
    if (!in_.ok()) return in_.error();
    return actions;
  }

 private:
  // Reads a block that follows its record (function body, With, Try) of `size` bytes.
  bool ReadBlock(std::size_t size, std::vector<Action>& out, BitReader& p) {
    if (!in_.ok()) return false;
    if (size > in_.remaining()) {
      p.Fail("code block of " + std::to_string(size) + " bytes runs past the end of its actions");
      return false;
    }
    std::size_t base = in_.offset();
    auto body = in_.Bytes(size);
    auto result = ActionReader(body, base, depth_ + 1).Read(false);
    if (!result) {
      // Report the inner offset: it says where the fault is.
      p = BitReader({}, result.error().offset);
      p.Fail(result.error().what);
      return false;
    }
    out = std::move(result.value());
    return true;
  }

  bool ReadOperands(Action& action, BitReader& p) {
    switch (Describe(action.code).form) {
      case OperandForm::kGotoFrame: action.operands = GotoFrameOp{p.u16()}; break;
      case OperandForm::kGetUrl: {
        GetUrlOp op;
        op.url = p.String();
        op.target = p.String();
        action.operands = std::move(op);
        break;
      }
      case OperandForm::kStoreRegister: action.operands = StoreRegisterOp{p.u8()}; break;
      case OperandForm::kConstantPool: {
        ConstantPoolOp op;
        std::size_t count = p.u16();
        for (std::size_t i = 0; i < count && p.ok(); ++i) op.constants.push_back(p.String());
        action.operands = std::move(op);
        break;
      }
      case OperandForm::kWaitForFrame: {
        WaitForFrameOp op;
        op.frame = p.u16();
        op.skip_count = p.u8();
        action.operands = op;
        break;
      }
      case OperandForm::kString: action.operands = StringOp{p.String()}; break;
      case OperandForm::kWaitForFrame2: action.operands = WaitForFrame2Op{p.u8()}; break;
      case OperandForm::kPush: {
        PushOp op;
        while (p.ok() && !p.at_end()) {
          uint8_t type = p.u8();
          switch (type) {
            case kString: op.values.emplace_back(p.String()); break;
            case kFloat: op.values.emplace_back(p.f32()); break;
            case kNull: op.values.emplace_back(PushNull{}); break;
            case kUndefined: op.values.emplace_back(PushUndefined{}); break;
            case kRegister: op.values.emplace_back(PushRegister{p.u8()}); break;
            case kBool: op.values.emplace_back(p.u8() != 0); break;
            case kDouble: op.values.emplace_back(p.f64_swapped()); break;
            case kInt: op.values.emplace_back(p.s32()); break;
            case kConstant8: op.values.emplace_back(PushConstant{p.u8()}); break;
            case kConstant16: op.values.emplace_back(PushConstant{p.u16()}); break;
            default: p.Fail("unknown push value type " + std::to_string(type));
          }
        }
        action.operands = std::move(op);
        break;
      }
      case OperandForm::kBranch: action.operands = BranchOp{p.s16()}; break;
      case OperandForm::kGetUrl2: {
        uint8_t flags = p.u8();
        GetUrl2Op op;
        op.send_vars_method = static_cast<uint8_t>(flags >> 6);
        op.load_target = (flags & 2) != 0;
        op.load_variables = (flags & 1) != 0;
        action.operands = op;
        break;
      }
      case OperandForm::kGotoFrame2: {
        uint8_t flags = p.u8();
        GotoFrame2Op op;
        op.play = (flags & 1) != 0;
        if (flags & 2) op.scene_bias = p.u16();
        action.operands = op;
        break;
      }
      case OperandForm::kDefineFunction: {
        DefineFunctionOp op;
        op.name = p.String();
        std::size_t count = p.u16();
        for (std::size_t i = 0; i < count && p.ok(); ++i) op.params.push_back(p.String());
        std::size_t size = p.u16();
        if (!p.ok() || !ReadBlock(size, op.body, p)) return false;
        action.operands = std::move(op);
        break;
      }
      case OperandForm::kDefineFunction2: {
        DefineFunction2Op op;
        op.name = p.String();
        std::size_t count = p.u16();
        op.register_count = p.u8();
        uint8_t f1 = p.u8();
        uint8_t f2 = p.u8();
        auto& f = op.flags;
        f.preload_parent = f1 & 0x80;
        f.preload_root = f1 & 0x40;
        f.suppress_super = f1 & 0x20;
        f.preload_super = f1 & 0x10;
        f.suppress_arguments = f1 & 0x08;
        f.preload_arguments = f1 & 0x04;
        f.suppress_this = f1 & 0x02;
        f.preload_this = f1 & 0x01;
        f.preload_global = f2 & 0x01;
        for (std::size_t i = 0; i < count && p.ok(); ++i) {
          RegisterParam param;
          param.reg = p.u8();
          param.name = p.String();
          op.params.push_back(std::move(param));
        }
        std::size_t size = p.u16();
        if (!p.ok() || !ReadBlock(size, op.body, p)) return false;
        action.operands = std::move(op);
        break;
      }
      case OperandForm::kWith: {
        WithOp op;
        std::size_t size = p.u16();
        if (!p.ok() || !ReadBlock(size, op.body, p)) return false;
        action.operands = std::move(op);
        break;
      }
      case OperandForm::kTry: {
        TryOp op;
        uint8_t flags = p.u8();
        std::size_t try_size = p.u16();
        std::size_t catch_size = p.u16();
        std::size_t finally_size = p.u16();
        if (flags & 4) {
          op.catch_target = p.u8();
        } else {
          op.catch_target = p.String();
        }
        if (!p.ok() || !ReadBlock(try_size, op.try_body, p)) return false;
        if (flags & 1) {
          op.catch_body.emplace();
          if (!ReadBlock(catch_size, *op.catch_body, p)) return false;
        } else if (catch_size != 0) {
          p.Fail("catch block size without a catch block");
        }
        if (flags & 2) {
          op.finally_body.emplace();
          if (!ReadBlock(finally_size, *op.finally_body, p)) return false;
        } else if (finally_size != 0) {
          p.Fail("finally block size without a finally block");
        }
        action.operands = std::move(op);
        break;
      }
      case OperandForm::kNone:  // a payload there should be none of is kept as stored
      case OperandForm::kUnknown: {
        auto payload = p.Rest();
        if (!payload.empty()) action.operands = UnknownActionOp{{payload.begin(), payload.end()}};
        break;
      }
    }
    return p.ok();
  }

  BitReader in_;
  int depth_;
};

class ActionWriter {
 public:
  explicit ActionWriter(int depth) : depth_(depth) {}

  Status Write(const std::vector<Action>& actions) {
    if (depth_ > kMaxActionNesting) return Error{"actions nested too deeply", 0};
    for (const auto& a : actions)
      if (auto st = WriteOne(a); !st) return st;
    return Ok{};
  }

  std::vector<uint8_t> Take() { return out_.Take(); }

 private:
  Status WriteOne(const Action& a) {
    auto code = static_cast<uint8_t>(a.code);
    if (code < 0x80) {
      if (!std::holds_alternative<std::monostate>(a.operands))
        return Error{"operands on an action that takes none", 0};
      out_.u8(code);
      return Ok{};
    }
    BitWriter p;
    std::vector<std::vector<uint8_t>> blocks;
    if (auto st = payload(a, p, blocks); !st) return st;
    if (!p.failure().empty()) return Error{p.failure(), 0};
    auto bytes = p.Take();
    if (bytes.size() > std::numeric_limits<uint16_t>::max())
      return Error{"action record longer than 65535 bytes", 0};
    out_.u8(code);
    out_.u16(static_cast<uint16_t>(bytes.size()));
    out_.Bytes(bytes);
    for (const auto& block : blocks) out_.Bytes(block);
    return Ok{};
  }

  Status Block(const std::vector<Action>& body, std::vector<std::vector<uint8_t>>& blocks,
               uint16_t& size) {
    ActionWriter inner(depth_ + 1);
    if (auto st = inner.Write(body); !st) return st;
    blocks.push_back(inner.Take());
    if (blocks.back().size() > std::numeric_limits<uint16_t>::max())
      return Error{"code block longer than 65535 bytes", 0};
    size = static_cast<uint16_t>(blocks.back().size());
    return Ok{};
  }

  static bool Expects(ActionCode code, const ActionOperands& ops) {
    switch (Describe(code).form) {
      case OperandForm::kGotoFrame: return std::holds_alternative<GotoFrameOp>(ops);
      case OperandForm::kGetUrl: return std::holds_alternative<GetUrlOp>(ops);
      case OperandForm::kStoreRegister: return std::holds_alternative<StoreRegisterOp>(ops);
      case OperandForm::kConstantPool: return std::holds_alternative<ConstantPoolOp>(ops);
      case OperandForm::kWaitForFrame: return std::holds_alternative<WaitForFrameOp>(ops);
      case OperandForm::kString: return std::holds_alternative<StringOp>(ops);
      case OperandForm::kWaitForFrame2: return std::holds_alternative<WaitForFrame2Op>(ops);
      case OperandForm::kPush: return std::holds_alternative<PushOp>(ops);
      case OperandForm::kBranch: return std::holds_alternative<BranchOp>(ops);
      case OperandForm::kGetUrl2: return std::holds_alternative<GetUrl2Op>(ops);
      case OperandForm::kGotoFrame2: return std::holds_alternative<GotoFrame2Op>(ops);
      case OperandForm::kDefineFunction: return std::holds_alternative<DefineFunctionOp>(ops);
      case OperandForm::kDefineFunction2: return std::holds_alternative<DefineFunction2Op>(ops);
      case OperandForm::kWith: return std::holds_alternative<WithOp>(ops);
      case OperandForm::kTry: return std::holds_alternative<TryOp>(ops);
      case OperandForm::kNone:
      case OperandForm::kUnknown:
        return std::holds_alternative<std::monostate>(ops) ||
               std::holds_alternative<UnknownActionOp>(ops);
    }
    return false;
  }

  Status payload(const Action& a, BitWriter& p, std::vector<std::vector<uint8_t>>& blocks) {
    if (!Expects(a.code, a.operands))
      return Error{"operands do not match action 0x" + std::to_string(int(a.code)), 0};
    const auto& ops = a.operands;
    if (auto* op = std::get_if<GotoFrameOp>(&ops)) {
      p.u16(op->frame);
    } else if (auto* url = std::get_if<GetUrlOp>(&ops)) {
      p.String(url->url);
      p.String(url->target);
    } else if (auto* reg = std::get_if<StoreRegisterOp>(&ops)) {
      p.u8(reg->index);
    } else if (auto* pool = std::get_if<ConstantPoolOp>(&ops)) {
      if (pool->constants.size() > 65535) return Error{"constant pool too large", 0};
      p.u16(static_cast<uint16_t>(pool->constants.size()));
      for (const auto& s : pool->constants) p.String(s);
    } else if (auto* wait = std::get_if<WaitForFrameOp>(&ops)) {
      p.u16(wait->frame);
      p.u8(wait->skip_count);
    } else if (auto* str = std::get_if<StringOp>(&ops)) {
      p.String(str->value);
    } else if (auto* wait2 = std::get_if<WaitForFrame2Op>(&ops)) {
      p.u8(wait2->skip_count);
    } else if (auto* push = std::get_if<PushOp>(&ops)) {
      for (const auto& v : push->values) WritePush(p, v);
    } else if (auto* branch = std::get_if<BranchOp>(&ops)) {
      p.s16(branch->offset);
    } else if (auto* url2 = std::get_if<GetUrl2Op>(&ops)) {
      if (url2->send_vars_method > 3) return Error{"GetURL2 method out of range", 0};
      p.u8(static_cast<uint8_t>(url2->send_vars_method << 6 | (url2->load_target ? 2 : 0) |
                                (url2->load_variables ? 1 : 0)));
    } else if (auto* go = std::get_if<GotoFrame2Op>(&ops)) {
      p.u8(static_cast<uint8_t>((go->scene_bias ? 2 : 0) | (go->play ? 1 : 0)));
      if (go->scene_bias) p.u16(*go->scene_bias);
    } else if (auto* fn = std::get_if<DefineFunctionOp>(&ops)) {
      p.String(fn->name);
      if (fn->params.size() > 65535) return Error{"too many parameters", 0};
      p.u16(static_cast<uint16_t>(fn->params.size()));
      for (const auto& s : fn->params) p.String(s);
      uint16_t size = 0;
      if (auto st = Block(fn->body, blocks, size); !st) return st;
      p.u16(size);
    } else if (auto* fn2 = std::get_if<DefineFunction2Op>(&ops)) {
      p.String(fn2->name);
      if (fn2->params.size() > 65535) return Error{"too many parameters", 0};
      p.u16(static_cast<uint16_t>(fn2->params.size()));
      p.u8(fn2->register_count);
      const auto& f = fn2->flags;
      p.u8(static_cast<uint8_t>(f.preload_parent << 7 | f.preload_root << 6 |
                                f.suppress_super << 5 | f.preload_super << 4 |
                                f.suppress_arguments << 3 | f.preload_arguments << 2 |
                                f.suppress_this << 1 | f.preload_this << 0));
      p.u8(f.preload_global ? 1 : 0);
      for (const auto& param : fn2->params) {
        p.u8(param.reg);
        p.String(param.name);
      }
      uint16_t size = 0;
      if (auto st = Block(fn2->body, blocks, size); !st) return st;
      p.u16(size);
    } else if (auto* with = std::get_if<WithOp>(&ops)) {
      uint16_t size = 0;
      if (auto st = Block(with->body, blocks, size); !st) return st;
      p.u16(size);
    } else if (auto* t = std::get_if<TryOp>(&ops)) {
      uint16_t try_size = 0;
      uint16_t catch_size = 0;
      uint16_t finally_size = 0;
      if (auto st = Block(t->try_body, blocks, try_size); !st) return st;
      if (t->catch_body)
        if (auto st = Block(*t->catch_body, blocks, catch_size); !st) return st;
      if (t->finally_body)
        if (auto st = Block(*t->finally_body, blocks, finally_size); !st) return st;
      bool in_register = std::holds_alternative<uint8_t>(t->catch_target);
      p.u8(static_cast<uint8_t>((in_register ? 4 : 0) | (t->finally_body ? 2 : 0) |
                                (t->catch_body ? 1 : 0)));
      p.u16(try_size);
      p.u16(catch_size);
      p.u16(finally_size);
      if (in_register) {
        p.u8(std::get<uint8_t>(t->catch_target));
      } else {
        p.String(std::get<std::string>(t->catch_target));
      }
    } else if (auto* unknown = std::get_if<UnknownActionOp>(&ops)) {
      p.Bytes(unknown->payload);
    }
    return Ok{};
  }

  static void WritePush(BitWriter& p, const PushValue& v) {
    if (auto* s = std::get_if<std::string>(&v)) {
      p.u8(kString);
      p.String(*s);
    } else if (auto* f = std::get_if<float>(&v)) {
      p.u8(kFloat);
      p.f32(*f);
    } else if (std::holds_alternative<PushNull>(v)) {
      p.u8(kNull);
    } else if (std::holds_alternative<PushUndefined>(v)) {
      p.u8(kUndefined);
    } else if (auto* r = std::get_if<PushRegister>(&v)) {
      p.u8(kRegister);
      p.u8(r->index);
    } else if (auto* b = std::get_if<bool>(&v)) {
      p.u8(kBool);
      p.u8(*b ? 1 : 0);
    } else if (auto* d = std::get_if<double>(&v)) {
      p.u8(kDouble);
      p.f64_swapped(*d);
    } else if (auto* i = std::get_if<int32_t>(&v)) {
      p.u8(kInt);
      p.s32(*i);
    } else {
      auto index = std::get<PushConstant>(v).index;
      if (index < 256) {
        p.u8(kConstant8);
        p.u8(static_cast<uint8_t>(index));
      } else {
        p.u8(kConstant16);
        p.u16(index);
      }
    }
  }

  BitWriter out_;
  int depth_;
};

}  // namespace

Result<std::vector<Action>> ReadActions(std::span<const uint8_t> bytes, bool stop_at_end,
                                        std::size_t base_offset) {
  return ActionReader(bytes, base_offset, 0).Read(stop_at_end);
}

Result<std::vector<uint8_t>> WriteActions(const std::vector<Action>& actions, bool append_end) {
  ActionWriter writer(0);
  if (auto st = writer.Write(actions); !st) return st.error();
  auto bytes = writer.Take();
  if (append_end) bytes.push_back(0);
  return bytes;
}

Result<std::size_t> EncodedSize(const Action& action) {
  auto bytes = WriteActions({action}, false);
  if (!bytes) return bytes.error();
  return bytes->size();
}

}  // namespace velmora::swf
