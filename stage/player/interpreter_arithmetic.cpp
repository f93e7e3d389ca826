// The interpreter's arithmetic: numbers, bits, comparison, logic and strings.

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

// The two operands of a bit operation, the right one popped first.
template <typename Activation>
std::pair<int32_t, int32_t> PopInt32Pair(Activation& act) {
  const int32_t b = ToInt32(act.PopNumber());
  const int32_t a = ToInt32(act.PopNumber());
  return {a, b};
}

uint32_t ShiftOf(int32_t count) { return static_cast<uint32_t>(count) & 31u; }

}  // namespace

void Interpreter::BindArithmetic(Handlers& table) {
  table.Bind({ActionCode::kAdd}, [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
    const double b = act.PopNumber();
    act.Push(act.PopNumber() + b);
    return true;
  });
  table.Bind({ActionCode::kSubtract}, [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
    const double b = act.PopNumber();
    act.Push(act.PopNumber() - b);
    return true;
  });
  table.Bind({ActionCode::kMultiply}, [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
    const double b = act.PopNumber();
    act.Push(act.PopNumber() * b);
    return true;
  });
  table.Bind({ActionCode::kDivide}, [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
    const double b = act.PopNumber();
    act.Push(act.PopNumber() / b);
    return true;
  });
  table.Bind({ActionCode::kModulo}, [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
    const double b = act.PopNumber();
    act.Push(std::fmod(act.PopNumber(), b));
    return true;
  });
  table.Bind({ActionCode::kIncrement},
             [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
               act.Push(act.PopNumber() + 1);
               return true;
             });
  table.Bind({ActionCode::kDecrement},
             [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
               act.Push(act.PopNumber() - 1);
               return true;
             });
  table.Bind({ActionCode::kAdd2}, [](Interpreter& vm, const swf::Action&, Activation& act, Flow&) {
    const Value b = act.Pop();
    const Value a = act.Pop();
    if (a.is_string() || b.is_string() || a.is_object() || b.is_object()) {
      std::string left = ToString(a);
      const std::string right = ToString(b);
      if (!vm.StringFits(left.size() + right.size())) return false;
      act.Push(std::move(left) + right);
    } else {
      act.Push(ToNumber(a) + ToNumber(b));
    }
    return true;
  });
  table.Bind({ActionCode::kToInteger},
             [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
               act.Push(ToInteger(act.PopNumber()));
               return true;
             });
  table.Bind({ActionCode::kToNumber}, [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
    act.Push(act.PopNumber());
    return true;
  });
  table.Bind({ActionCode::kToString}, [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
    act.Push(ToString(act.Pop()));
    return true;
  });
  // The bit operations work on 32-bit integers; a shift counts the low five bits of its
  // right operand.
  table.Bind({ActionCode::kBitAnd}, [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
    const auto [a, b] = PopInt32Pair(act);
    act.Push(static_cast<double>(a & b));
    return true;
  });
  table.Bind({ActionCode::kBitOr}, [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
    const auto [a, b] = PopInt32Pair(act);
    act.Push(static_cast<double>(a | b));
    return true;
  });
  table.Bind({ActionCode::kBitXor}, [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
    const auto [a, b] = PopInt32Pair(act);
    act.Push(static_cast<double>(a ^ b));
    return true;
  });
  table.Bind(
      {ActionCode::kBitLShift}, [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
        const auto [a, b] = PopInt32Pair(act);
        act.Push(static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(a) << ShiftOf(b))));
        return true;
      });
  table.Bind({ActionCode::kBitRShift},
             [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
               const auto [a, b] = PopInt32Pair(act);
               act.Push(static_cast<double>(a >> ShiftOf(b)));
               return true;
             });
  table.Bind({ActionCode::kBitUrShift},
             [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
               const auto [a, b] = PopInt32Pair(act);
               act.Push(static_cast<double>(static_cast<uint32_t>(a) >> ShiftOf(b)));
               return true;
             });
  table.Bind({ActionCode::kEquals}, [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
    const double b = act.PopNumber();
    act.Push(act.PopNumber() == b);
    return true;
  });
  table.Bind({ActionCode::kLess}, [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
    const double b = act.PopNumber();
    act.Push(act.PopNumber() < b);
    return true;
  });
  table.Bind({ActionCode::kLess2, ActionCode::kGreater},
             [](Interpreter&, const swf::Action& action, Activation& act, Flow&) {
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
             });
  table.Bind({ActionCode::kEquals2}, [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
    const Value b = act.Pop();
    act.Push(LooseEquals(act.Pop(), b));
    return true;
  });
  table.Bind({ActionCode::kStrictEquals},
             [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
               const Value b = act.Pop();
               act.Push(StrictEquals(act.Pop(), b));
               return true;
             });
  table.Bind({ActionCode::kAnd}, [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
    const bool b = ToBoolean(act.Pop());
    act.Push(ToBoolean(act.Pop()) && b);
    return true;
  });
  table.Bind({ActionCode::kOr}, [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
    const bool b = ToBoolean(act.Pop());
    act.Push(ToBoolean(act.Pop()) || b);
    return true;
  });
  table.Bind({ActionCode::kNot}, [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
    act.Push(!ToBoolean(act.Pop()));
    return true;
  });
  table.Bind({ActionCode::kStringEquals},
             [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
               const std::string b = ToString(act.Pop());
               act.Push(ToString(act.Pop()) == b);
               return true;
             });
  table.Bind({ActionCode::kStringLess, ActionCode::kStringGreater},
             [](Interpreter&, const swf::Action& action, Activation& act, Flow&) {
               const std::string b = ToString(act.Pop());
               const std::string a = ToString(act.Pop());
               act.Push(action.code == ActionCode::kStringLess ? a < b : a > b);
               return true;
             });
  table.Bind({ActionCode::kStringAdd},
             [](Interpreter& vm, const swf::Action&, Activation& act, Flow&) {
               const std::string b = ToString(act.Pop());
               std::string a = ToString(act.Pop());
               if (!vm.StringFits(a.size() + b.size())) return false;
               act.Push(std::move(a) + b);
               return true;
             });
  table.Bind({ActionCode::kStringLength, ActionCode::kMbStringLength},
             [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
               act.Push(static_cast<double>(ToString(act.Pop()).size()));
               return true;
             });
  table.Bind(
      {ActionCode::kStringExtract, ActionCode::kMbStringExtract},
      [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
        const double count = ToInteger(act.PopNumber());
        const double index = ToInteger(act.PopNumber());  // 1-based
        const std::string s = ToString(act.Pop());
        const double from = std::clamp(index - 1, 0.0, static_cast<double>(s.size()));
        const double n = count < 0 ? static_cast<double>(s.size()) : count;
        act.Push(s.substr(static_cast<std::size_t>(from),
                          static_cast<std::size_t>(std::min(n, static_cast<double>(s.size())))));
        return true;
      });
  table.Bind({ActionCode::kCharToAscii, ActionCode::kMbCharToAscii},
             [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
               const std::string s = ToString(act.Pop());
               act.Push(s.empty() ? kNaN : static_cast<double>(static_cast<unsigned char>(s[0])));
               return true;
             });
  table.Bind(
      {ActionCode::kAsciiToChar, ActionCode::kMbAsciiToChar},
      [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
        act.Push(Utf8(static_cast<uint32_t>(std::clamp(ToInteger(act.PopNumber()), 0.0, 65535.0))));
        return true;
      });
  table.Bind({ActionCode::kTypeOf}, [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
    act.Push(TypeOf(act.Pop()));
    return true;
  });
}

}  // namespace velmora::player
