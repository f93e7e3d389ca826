// The interpreter's control flow: branches, return, with, try and throw.

#include "stage/player/interpreter.h"

#include <cstddef>
#include <cstdint>

#include "stage/player/interpreter_activation.h"

namespace velmora::player {

using swf::ActionCode;

namespace {

constexpr std::size_t kBranchRecordSize = 5;  // code, 16-bit length, 16-bit offset

}  // namespace

bool Interpreter::Flow::Branch(const swf::Action& from, int16_t offset) {
  const int64_t target =
      static_cast<int64_t>(from.offset) + static_cast<int64_t>(kBranchRecordSize) + offset;
  if (target < 0) return false;
  const auto it = code.index_of_offset.find(static_cast<uint32_t>(target));
  if (it == code.index_of_offset.end()) return false;
  pc = it->second;
  return true;
}

void Interpreter::BindControl(Handlers& table) {
  table.Bind({ActionCode::kEnd},
             [](Interpreter&, const swf::Action&, Activation&, Flow&) { return false; });
  table.Bind({ActionCode::kReturn}, [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
    act.return_value = act.Pop();
    act.returning = true;
    return false;
  });
  table.Bind({ActionCode::kWith},
             [](Interpreter& vm, const swf::Action& action, Activation& act, Flow&) {
               Object* o = act.Pop().as_object();
               const auto* op = std::get_if<swf::WithOp>(&action.operands);
               if (o == nullptr || op == nullptr) return true;
               Scope* saved = act.scope;
               act.scope = vm.heap_.MakeScope(ScopeKind::kWith, o, saved);
               if (act.scope == nullptr) {
                 act.scope = saved;
                 return true;
               }
               vm.Execute(op->body, act);
               act.scope = saved;
               // A Return inside the block returns from the enclosing code.
               return !act.returning;
             });
  table.Bind({ActionCode::kTry},
             [](Interpreter& vm, const swf::Action& action, Activation& act, Flow&) {
               const auto* op = std::get_if<swf::TryOp>(&action.operands);
               if (op == nullptr) return true;
               vm.Execute(op->try_body, act);
               const bool returning = act.returning;
               act.returning = false;
               if (op->finally_body) vm.Execute(*op->finally_body, act);
               act.returning = act.returning || returning;
               return !act.returning;
             });
  table.Bind({ActionCode::kThrow}, [](Interpreter& vm, const swf::Action&, Activation&, Flow&) {
    vm.Abort("uncaught throw");
    return false;
  });
  table.Bind({ActionCode::kJump},
             [](Interpreter&, const swf::Action& action, Activation&, Flow& flow) {
               const auto* op = std::get_if<swf::BranchOp>(&action.operands);
               return op == nullptr || flow.Branch(action, op->offset);
             });
  table.Bind({ActionCode::kIf},
             [](Interpreter&, const swf::Action& action, Activation& act, Flow& flow) {
               const auto* op = std::get_if<swf::BranchOp>(&action.operands);
               if (!ToBoolean(act.Pop()) || op == nullptr) return true;
               return flow.Branch(action, op->offset);
             });
}

}  // namespace velmora::player
