#pragma once
// What the interpreter's handler families share: one call's activation (scope chain,
// constant pool, `this`, registers, operand stack) and a code list's branch targets.
// Private to the interpreter's own files.

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
