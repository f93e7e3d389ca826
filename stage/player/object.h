#pragma once
// Script objects: a property table with a prototype link, functions (script or native)
// and the heap that owns every object the player creates.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "stage/player/value.h"
#include "stage/swf/actions.h"

namespace velmora::player {

class Interpreter;
class Player;
struct Scope;

class Heap;

class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  Object* proto = nullptr;

  // Own properties only; the interpreter walks the prototype chain.
  bool GetOwn(const std::string& name, Value& out) const;
  bool HasOwn(const std::string& name) const { return props_.count(name) != 0; }
  void SetOwn(const std::string& name, Value value);
  bool DeleteOwn(const std::string& name);
  std::vector<std::string> OwnKeys() const;

  // Properties an object computes rather than stores (a clip's _x, its children by
  // name). Returning false falls back to the property table.
  virtual bool GetSpecial(const std::string& /*name*/, Value& /*out*/) { return false; }
  virtual bool SetSpecial(const std::string& /*name*/, const Value& /*value*/) { return false; }

  virtual bool is_function() const { return false; }
  virtual bool is_display_object() const { return false; }

  // What this object keeps alive, for the collector: the prototype and property values,
  // and whatever a subclass holds.
  virtual void References(std::vector<Object*>& objects, std::vector<Scope*>& scopes) const;
  // How the object reads when converted to a string without calling scripts.
  virtual std::string DefaultString() const { return "[object Object]"; }

 private:
  friend class Heap;
  // Moves what the object holds, as the heap counts it, by `delta` bytes.
  void Charge(std::ptrdiff_t delta);

  std::unordered_map<std::string, Value> props_;
  std::vector<std::string> order_;  // insertion order, for enumeration
  bool marked_ = false;
  Heap* heap_ = nullptr;   // the heap that counts this object's bytes (none: uncounted)
  std::size_t bytes_ = 0;  // counted: the object itself, its property names and strings
};

using NativeFunction = std::function<Value(Interpreter&, Value self, std::span<const Value> args)>;

// The parts of a DefineFunction or DefineFunction2 the interpreter needs after the
// record that defined it has gone by; the body points into the movie, which outlives it.
struct ScriptFunction {
  const std::vector<swf::Action>* body = nullptr;
  std::vector<swf::RegisterParam> params;  // reg 0 for DefineFunction parameters
  bool is_function2 = false;
  uint8_t register_count = 0;
  swf::Function2Flags flags;
  Scope* scope = nullptr;                                     // captured at definition
  std::shared_ptr<const std::vector<std::string>> constants;  // pool in force then
  Object* base_clip = nullptr;  // the timeline the function was defined on
};

class FunctionObject : public Object {
 public:
  explicit FunctionObject(NativeFunction native) : native_(std::move(native)) {}
  explicit FunctionObject(ScriptFunction script) : script_(std::move(script)) {}

  bool is_function() const override { return true; }
  std::string DefaultString() const override { return "[type Function]"; }
  const NativeFunction& native() const { return native_; }
  const ScriptFunction& script() const { return script_; }
  bool is_native() const { return static_cast<bool>(native_); }
  void References(std::vector<Object*>& objects, std::vector<Scope*>& scopes) const override;

 private:
  NativeFunction native_;
  ScriptFunction script_;
};

enum class ScopeKind { kGlobal, kTarget, kLocal, kWith };

// One link of the scope chain; allocated in the heap like objects.
struct Scope {
  ScopeKind kind = ScopeKind::kGlobal;
  Object* object = nullptr;
  Scope* parent = nullptr;
  bool marked = false;
};

// Owns everything scripts create. Collect frees what the roots no longer reach; the
// player calls it between events, when no script is running. The caps keep a hostile
// movie from growing the heap without bound within one event: a count of objects, and the
// bytes the objects hold (themselves, their property names and string values), which the
// interpreter holds to its memory budget.
class Heap {
 public:
  static constexpr std::size_t kMaxObjects = 1u << 18;
  // What one property costs besides its name and string: the table's node and order entry.
  static constexpr std::size_t kPropertyBytes = 96;

  // Frees every object and scope not reachable from the roots.
  void Collect(const std::vector<Object*>& roots, const std::vector<Scope*>& scope_roots);
  // Whether enough was allocated (objects, or bytes held) since the last collection to
  // make one worthwhile.
  bool WantsCollection() const {
    return objects_.size() + scopes_.size() > std::max<std::size_t>(2 * live_after_last_, 4096) ||
           bytes_ > std::max<std::size_t>(2 * bytes_after_last_, 4u << 20);
  }

  template <typename T, typename... Args>
  T* Make(Args&&... args) {
    if (objects_.size() >= kMaxObjects) return nullptr;
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    raw->heap_ = this;
    raw->Charge(static_cast<std::ptrdiff_t>(sizeof(T)));
    objects_.push_back(std::move(owned));
    return raw;
  }
  Scope* MakeScope(ScopeKind kind, Object* object, Scope* parent);
  std::size_t size() const { return objects_.size(); }
  // The bytes the live objects and scopes hold, as counted.
  std::size_t Bytes() const { return bytes_; }

 private:
  friend class Object;
  // Declared first, so it is still there while the objects below are destroyed.
  std::size_t bytes_ = 0;
  std::size_t bytes_after_last_ = 0;
  std::vector<std::unique_ptr<Object>> objects_;
  std::vector<std::unique_ptr<Scope>> scopes_;
  std::size_t live_after_last_ = 0;
};

}  // namespace velmora::player
