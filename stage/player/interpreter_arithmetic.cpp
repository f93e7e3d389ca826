// The interpreter's stack actions and its arithmetic: numbers, bits, comparison, logic
// and strings.

#include "stage/player/interpreter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "stage/player/interpreter_activation.h"

namespace velmora::player {

using swf::ActionCode;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string Utf8(uint32_t code) {
  std::string s;
  if (code < 0x80) {
    s += static_cast<char>(code);
  } else if (code < 0x800) {
    s += static_cast<char>(0xC0 | (code >> 6));
    s += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    code = std::min<uint32_t>(code, 0xFFFF);
    s += static_cast<char>(0xE0 | (code >> 12));
    s += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (code & 0x3F));
  }
  return s;
}

}  // namespace

bool Interpreter::StepStack(const swf::Action& action, Activation& act) {
  switch (action.code) {
    case ActionCode::kPush:
      if (const auto* op = std::get_if<swf::PushOp>(&action.operands)) {
        for (const swf::PushValue& pv : op->values) {
          std::visit(
              [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::string>) {
                  act.Push(Value(x));
                } else if constexpr (std::is_same_v<T, float>) {
                  act.Push(Value(static_cast<double>(x)));
                } else if constexpr (std::is_same_v<T, swf::PushNull>) {
                  act.Push(Value(Null{}));
                } else if constexpr (std::is_same_v<T, swf::PushUndefined>) {
                  act.Push(Value());
                } else if constexpr (std::is_same_v<T, swf::PushRegister>) {
                  act.Push(x.index < act.registers.size() ? act.registers[x.index] : Value());
                } else if constexpr (std::is_same_v<T, bool>) {
                  act.Push(Value(x));
                } else if constexpr (std::is_same_v<T, double>) {
                  act.Push(Value(x));
                } else if constexpr (std::is_same_v<T, int32_t>) {
                  act.Push(Value(static_cast<double>(x)));
                } else if constexpr (std::is_same_v<T, swf::PushConstant>) {
                  const auto& pool = *act.constants;
                  act.Push(x.index < pool.size() ? Value(pool[x.index]) : Value());
                }
              },
              pv);
        }
      }
      return true;
    case ActionCode::kPop: act.Pop(); return true;
    case ActionCode::kPushDuplicate:
      act.Push(act.stack.empty() ? Value() : act.stack.back());
      return true;
    case ActionCode::kStackSwap: {
      Value a = act.Pop();
      Value b = act.Pop();
      act.Push(std::move(a));
      act.Push(std::move(b));
      return true;
    }
    case ActionCode::kConstantPool:
      if (const auto* op = std::get_if<swf::ConstantPoolOp>(&action.operands)) {
        // The pool is the movie's own, which outlives every script: shared, not copied, so
        // a loop that defines it again and again keeps no copies.
        act.constants = std::shared_ptr<const std::vector<std::string>>(
            std::shared_ptr<const void>(), &op->constants);
      }
      return true;
    case ActionCode::kStoreRegister:
      if (const auto* op = std::get_if<swf::StoreRegisterOp>(&action.operands)) {
        act.SetRegister(op->index, act.stack.empty() ? Value() : act.stack.back());
      }
      return true;
    default: return true;  // Step sends only this family's codes here
  }
}

bool Interpreter::StepArithmetic(const swf::Action& action, Activation& act) {
  switch (action.code) {
    case ActionCode::kAdd: {
      const double b = act.PopNumber();
      act.Push(act.PopNumber() + b);
      return true;
    }
    case ActionCode::kSubtract: {
      const double b = act.PopNumber();
      act.Push(act.PopNumber() - b);
      return true;
    }
    case ActionCode::kMultiply: {
      const double b = act.PopNumber();
      act.Push(act.PopNumber() * b);
      return true;
    }
    case ActionCode::kDivide: {
      const double b = act.PopNumber();
      act.Push(act.PopNumber() / b);
      return true;
    }
    case ActionCode::kModulo: {
      const double b = act.PopNumber();
      act.Push(std::fmod(act.PopNumber(), b));
      return true;
    }
    case ActionCode::kIncrement: act.Push(act.PopNumber() + 1); return true;
    case ActionCode::kDecrement: act.Push(act.PopNumber() - 1); return true;
    case ActionCode::kAdd2: {
      const Value b = act.Pop();
      const Value a = act.Pop();
      if (a.is_string() || b.is_string() || a.is_object() || b.is_object()) {
        std::string left = ToString(a);
        const std::string right = ToString(b);
        if (!StringFits(left.size() + right.size())) return false;
        act.Push(std::move(left) + right);
      } else {
        act.Push(ToNumber(a) + ToNumber(b));
      }
      return true;
    }
    case ActionCode::kToInteger: act.Push(ToInteger(act.PopNumber())); return true;
    case ActionCode::kToNumber: act.Push(act.PopNumber()); return true;
    case ActionCode::kToString: act.Push(ToString(act.Pop())); return true;
    case ActionCode::kBitAnd:
    case ActionCode::kBitOr:
    case ActionCode::kBitXor:
    case ActionCode::kBitLShift:
    case ActionCode::kBitRShift:
    case ActionCode::kBitUrShift: {
      const int32_t b = ToInt32(act.PopNumber());
      const int32_t a = ToInt32(act.PopNumber());
      const auto ua = static_cast<uint32_t>(a);
      const auto shift = static_cast<uint32_t>(b) & 31u;
      double r = 0;
      switch (action.code) {
        case ActionCode::kBitAnd: r = a & b; break;
        case ActionCode::kBitOr: r = a | b; break;
        case ActionCode::kBitXor: r = a ^ b; break;
        case ActionCode::kBitLShift: r = static_cast<int32_t>(ua << shift); break;
        case ActionCode::kBitRShift: r = a >> shift; break;
        default: r = ua >> shift; break;
      }
      act.Push(r);
      return true;
    }
    case ActionCode::kEquals: {
      const double b = act.PopNumber();
      act.Push(act.PopNumber() == b);
      return true;
    }
    case ActionCode::kLess: {
      const double b = act.PopNumber();
      act.Push(act.PopNumber() < b);
      return true;
    }
    case ActionCode::kLess2:
    case ActionCode::kGreater: {
      Value b = act.Pop();
      Value a = act.Pop();
      if (action.code == ActionCode::kGreater) std::swap(a, b);  // a > b is b < a
      if (a.is_string() && b.is_string()) {
        act.Push(a.as_string() < b.as_string());
      } else {
        const double x = ToNumber(a), y = ToNumber(b);
        if (std::isnan(x) || std::isnan(y)) act.Push(Value());
        else act.Push(x < y);
      }
      return true;
    }
    case ActionCode::kEquals2: {
      const Value b = act.Pop();
      act.Push(LooseEquals(act.Pop(), b));
      return true;
    }
    case ActionCode::kStrictEquals: {
      const Value b = act.Pop();
      act.Push(StrictEquals(act.Pop(), b));
      return true;
    }
    case ActionCode::kAnd: {
      const bool b = ToBoolean(act.Pop());
      act.Push(ToBoolean(act.Pop()) && b);
      return true;
    }
    case ActionCode::kOr: {
      const bool b = ToBoolean(act.Pop());
      act.Push(ToBoolean(act.Pop()) || b);
      return true;
    }
    case ActionCode::kNot: act.Push(!ToBoolean(act.Pop())); return true;
    case ActionCode::kStringEquals: {
      const std::string b = ToString(act.Pop());
      act.Push(ToString(act.Pop()) == b);
      return true;
    }
    case ActionCode::kStringLess:
    case ActionCode::kStringGreater: {
      const std::string b = ToString(act.Pop());
      const std::string a = ToString(act.Pop());
      act.Push(action.code == ActionCode::kStringLess ? a < b : a > b);
      return true;
    }
    case ActionCode::kStringAdd: {
      const std::string b = ToString(act.Pop());
      std::string a = ToString(act.Pop());
      if (!StringFits(a.size() + b.size())) return false;
      act.Push(std::move(a) + b);
      return true;
    }
    case ActionCode::kStringLength:
    case ActionCode::kMbStringLength:
      act.Push(static_cast<double>(ToString(act.Pop()).size()));
      return true;
    case ActionCode::kStringExtract:
    case ActionCode::kMbStringExtract: {
      const double count = ToInteger(act.PopNumber());
      const double index = ToInteger(act.PopNumber());  // 1-based
      const std::string s = ToString(act.Pop());
      const double from = std::clamp(index - 1, 0.0, static_cast<double>(s.size()));
      const double n = count < 0 ? static_cast<double>(s.size()) : count;
      act.Push(s.substr(static_cast<std::size_t>(from),
                        static_cast<std::size_t>(std::min(n, static_cast<double>(s.size())))));
      return true;
    }
    case ActionCode::kCharToAscii:
    case ActionCode::kMbCharToAscii: {
      const std::string s = ToString(act.Pop());
      act.Push(s.empty() ? kNaN : static_cast<double>(static_cast<unsigned char>(s[0])));
      return true;
    }
    case ActionCode::kAsciiToChar:
    case ActionCode::kMbAsciiToChar:
      act.Push(Utf8(static_cast<uint32_t>(std::clamp(ToInteger(act.PopNumber()), 0.0, 65535.0))));
      return true;
    case ActionCode::kTypeOf: act.Push(TypeOf(act.Pop())); return true;
    default: return true;  // Step sends only this family's codes here
  }
}

}  // namespace velmora::player
