#pragma once
// What the interpreter's handler families share: one call's activation (scope chain,
// constant pool, `this`, registers, operand stack), a code list's branch targets and the
// table of handlers by action code.
// Private to the interpreter's own files.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "stage/player/interpreter.h"

namespace velmora::player {

// Branch targets of one action list, resolved once: byte offset -> record index.
struct Interpreter::Code {
  std::unordered_map<uint32_t, std::size_t> index_of_offset;
  uint32_t last_offset = 0;
};

// Where a running code list stands: the next record to run.
struct Interpreter::Flow {
  const Code& code;
  std::size_t pc = 0;

  // Moves to the record `offset` bytes past the end of the branch `from`. False when the
  // target is past the list's last record (its end) or inside a record (invalid).
  bool Branch(const swf::Action& from, int16_t offset);
};

// The handler of each action code, as the families bind them; a code bound by none has
// none and is skipped, a code bound twice is counted twice (HandlerCount).
class Interpreter::Handlers {
 public:
  void Bind(std::initializer_list<swf::ActionCode> codes, Handler handler) {
    for (const swf::ActionCode code : codes) {
      Slot& slot = slots_[static_cast<uint8_t>(code)];
      slot.handler = handler;
      ++slot.bound;
    }
  }
  Handler Of(swf::ActionCode code) const { return slots_[static_cast<uint8_t>(code)].handler; }
  int Bound(swf::ActionCode code) const { return slots_[static_cast<uint8_t>(code)].bound; }

 private:
  struct Slot {
    Handler handler = nullptr;
    int bound = 0;
  };
  std::array<Slot, 256> slots_{};
};

// The string bytes one activation holds on its stack and in its registers, added to the
// interpreter's count while it lives and taken off when it ends.
class HeldBytes {
 public:
  HeldBytes() = default;
  explicit HeldBytes(std::size_t& total) : total_(&total) {}
  HeldBytes(HeldBytes&& other) noexcept
      : total_(other.total_), held_(std::exchange(other.held_, 0)) {}
  HeldBytes& operator=(HeldBytes&& other) noexcept {
    if (this != &other) {
      Release();
      total_ = other.total_;
      held_ = std::exchange(other.held_, 0);
    }
    return *this;
  }
  HeldBytes(const HeldBytes&) = delete;
  HeldBytes& operator=(const HeldBytes&) = delete;
  ~HeldBytes() { Release(); }

  void Add(const Value& v) { Move(Size(v), true); }
  void Remove(const Value& v) { Move(Size(v), false); }

 private:
  static std::size_t Size(const Value& v) { return v.is_string() ? v.as_string().size() : 0; }
  void Move(std::size_t n, bool up) {
    if (total_ == nullptr || n == 0) return;
    if (up) {
      held_ += n;
      *total_ += n;
    } else {
      held_ -= n;
      *total_ -= n;
    }
  }
  void Release() {
    if (total_ != nullptr) *total_ -= held_;
    held_ = 0;
  }

  std::size_t* total_ = nullptr;
  std::size_t held_ = 0;
};

struct Interpreter::Activation {
  HeldBytes held;  // counts the strings of `stack` and `registers`
  Scope* scope = nullptr;
  std::shared_ptr<const std::vector<std::string>> constants;
  Value this_value;
  DisplayObject* base_clip = nullptr;  // the timeline the code belongs to
  DisplayObject* target = nullptr;     // where Stop, Play, Goto... act (SetTarget)
  bool target_valid = true;
  Object* locals = nullptr;  // null on a timeline: DefineLocal sets the clip
  std::vector<Value> registers;
  std::vector<Value> stack;
  bool returning = false;
  Value return_value;

  Value Pop() {
    if (stack.empty()) return Value();
    Value v = std::move(stack.back());
    stack.pop_back();
    held.Remove(v);
    return v;
  }
  template <typename V>
  void Push(V&& v) {
    stack.emplace_back(std::forward<V>(v));
    held.Add(stack.back());
  }
  void SetRegister(std::size_t index, Value v) {
    if (index >= registers.size()) return;
    held.Remove(registers[index]);
    registers[index] = std::move(v);
    held.Add(registers[index]);
  }
  double PopNumber() { return ToNumber(Pop()); }
  // Where timeline actions act, or null after a SetTarget that found nothing.
  DisplayObject* TargetClip() const { return target_valid ? target : nullptr; }
  // `count_value` arguments, the first on top; fewer when the stack runs out.
  std::vector<Value> PopArgs(double count_value) {
    std::vector<Value> args;
    const double n = std::clamp(ToInteger(count_value), 0.0, 65535.0);
    for (std::size_t i = 0; i < static_cast<std::size_t>(n) && !stack.empty(); ++i) {
      args.push_back(Pop());
    }
    return args;
  }
};

}  // namespace velmora::player
