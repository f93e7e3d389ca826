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

bool Interpreter::StepControl(const swf::Action& action, Activation& act, const Code& code,
                              std::size_t& pc) {
  switch (action.code) {
    case ActionCode::kEnd: return false;
    case ActionCode::kReturn:
      act.return_value = act.Pop();
      act.returning = true;
      return false;
    case ActionCode::kWith: {
      Object* o = act.Pop().as_object();
      const auto* op = std::get_if<swf::WithOp>(&action.operands);
      if (o == nullptr || op == nullptr) return true;
      Scope* saved = act.scope;
      act.scope = heap_.MakeScope(ScopeKind::kWith, o, saved);
      if (act.scope == nullptr) {
        act.scope = saved;
        return true;
      }
      Execute(op->body, act);
      act.scope = saved;
      // A Return inside the block returns from the enclosing code.
      return !act.returning;
    }
    case ActionCode::kTry: {
      const auto* op = std::get_if<swf::TryOp>(&action.operands);
      if (op == nullptr) return true;
      Execute(op->try_body, act);
      const bool returning = act.returning;
      act.returning = false;
      if (op->finally_body) Execute(*op->finally_body, act);
      act.returning = act.returning || returning;
      return !act.returning;
    }
    case ActionCode::kThrow: Abort("uncaught throw"); return false;
    case ActionCode::kJump:
    case ActionCode::kIf: {
      const auto* op = std::get_if<swf::BranchOp>(&action.operands);
      if (action.code == ActionCode::kIf && !ToBoolean(act.Pop())) return true;
      if (op == nullptr) return true;
      const int64_t target = static_cast<int64_t>(action.offset) +
                             static_cast<int64_t>(kBranchRecordSize) + op->offset;
      if (target < 0) return false;
      auto it = code.index_of_offset.find(static_cast<uint32_t>(target));
      if (it != code.index_of_offset.end()) {
        pc = it->second;
        return true;
      }
      // Past the last record is the end of the list; into the middle of one is invalid.
      return false;
    }
    default: return true;  // Step sends only this family's codes here
  }
}

}  // namespace velmora::player
