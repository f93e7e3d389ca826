// The interpreter's stack actions: push, pop, duplicate, swap, the constant pool and the
// registers.

#include "stage/player/interpreter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "stage/player/interpreter_activation.h"

namespace velmora::player {

using swf::ActionCode;

void Interpreter::BindStack(Handlers& table) {
  table.Bind(
      {ActionCode::kPush}, [](Interpreter&, const swf::Action& action, Activation& act, Flow&) {
        if (const auto* op = std::get_if<swf::PushOp>(&action.operands)) {
          for (const swf::PushValue& pv : op->values) {
            // Each value is made in its place on the stack: a Value made first and moved
            // there misled GCC -O2 into maybe-uninitialized warnings.
            std::visit(
                [&](const auto& x) {
                  using T = std::decay_t<decltype(x)>;
                  if constexpr (std::is_same_v<T, std::string>) {
                    act.Push(x);
                  } else if constexpr (std::is_same_v<T, float>) {
                    act.Push(static_cast<double>(x));
                  } else if constexpr (std::is_same_v<T, swf::PushNull>) {
                    act.Push(Null{});
                  } else if constexpr (std::is_same_v<T, swf::PushUndefined>) {
                    act.Push(Undefined{});
                  } else if constexpr (std::is_same_v<T, swf::PushRegister>) {
                    act.Push(x.index < act.registers.size() ? act.registers[x.index] : Value());
                  } else if constexpr (std::is_same_v<T, bool>) {
                    act.Push(x);
                  } else if constexpr (std::is_same_v<T, double>) {
                    act.Push(x);
                  } else if constexpr (std::is_same_v<T, int32_t>) {
                    act.Push(static_cast<double>(x));
                  } else if constexpr (std::is_same_v<T, swf::PushConstant>) {
                    const auto& pool = *act.constants;
                    act.Push(x.index < pool.size() ? Value(pool[x.index]) : Value());
                  }
                },
                pv);
          }
        }
        return true;
      });
  table.Bind({ActionCode::kPop}, [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
    act.Pop();
    return true;
  });
  table.Bind({ActionCode::kPushDuplicate},
             [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
               act.Push(act.stack.empty() ? Value() : act.stack.back());
               return true;
             });
  table.Bind({ActionCode::kStackSwap},
             [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
               Value a = act.Pop();
               Value b = act.Pop();
               act.Push(std::move(a));
               act.Push(std::move(b));
               return true;
             });
  table.Bind({ActionCode::kConstantPool},
             [](Interpreter&, const swf::Action& action, Activation& act, Flow&) {
               if (const auto* op = std::get_if<swf::ConstantPoolOp>(&action.operands)) {
                 // The pool is the movie's own, which outlives every script: shared, not copied, so
                 // a loop that defines it again and again keeps no copies.
                 act.constants = std::shared_ptr<const std::vector<std::string>>(
                     std::shared_ptr<const void>(), &op->constants);
               }
               return true;
             });
  table.Bind({ActionCode::kStoreRegister},
             [](Interpreter&, const swf::Action& action, Activation& act, Flow&) {
               if (const auto* op = std::get_if<swf::StoreRegisterOp>(&action.operands)) {
                 act.SetRegister(op->index, act.stack.empty() ? Value() : act.stack.back());
               }
               return true;
             });
}

}  // namespace velmora::player
