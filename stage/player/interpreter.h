#pragma once
// The ActionScript 2 (AVM1) interpreter: one activation per call (scope chain, constant
// pool, `this`, registers), one dispatcher over the action codes, and the built-in
// objects the stage's scripts use. Timeline effects (goto, play, sounds of frames) go
// through ScriptHost, which the player implements.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "stage/player/display.h"
#include "stage/player/object.h"
#include "stage/player/value.h"
#include "stage/swf/actions.h"

namespace velmora::player {

class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  // Frames are 1-based and clamped to the clip's timeline.
  virtual void GotoFrame(DisplayObject& clip, int frame, bool play) = 0;
  virtual bool GotoLabel(DisplayObject& clip, const std::string& label, bool play) = 0;
  virtual void SetPlaying(DisplayObject& clip, bool playing) = 0;
  virtual void GetUrl(const std::string& url, const std::string& target) = 0;
  virtual void Trace(const std::string& message) = 0;  // the script's own output
  virtual void Log(const std::string& message) = 0;    // diagnostics
  virtual bool IsKeyDown(int virtual_key) const = 0;
  virtual int LastKeyCode() const = 0;
  virtual double BytesLoaded() const = 0;
  virtual double BytesTotal() const = 0;
  virtual double Milliseconds() const = 0;
  virtual DisplayObject* Root() = 0;
};

struct ScriptLimits {
  int64_t instruction_budget = 200'000;  // per script run, calls included: a few ms
  // For all the runs one event sets off (frame scripts that go to frames with scripts,
  // many listeners), so a movie cannot multiply the budget into a hang.
  int64_t event_budget = 800'000;
  int max_call_depth = 64;
  std::size_t max_stack = 1 << 16;
  // Memory, per movie: the longest string a script may make, and the bytes its heap (the
  // objects' properties and strings, the stacks' and registers' strings) may hold. A script
  // that would pass either ends as one that passes its instruction budget does.
  std::size_t max_string_bytes = 1u << 20;
  std::size_t max_heap_bytes = 64u << 20;
};

class Interpreter {
 public:
  Interpreter(Heap& heap, ScriptHost& host, ScriptLimits limits = {});
  ~Interpreter();

  // Starts the allowance of one host event (a tick, a key, a mouse event).
  void BeginEvent() { event_remaining_ = limits_.event_budget; }

  // Runs a frame script or a button's condition actions on `clip`'s timeline.
  void RunScript(const std::vector<swf::Action>& actions, DisplayObject* clip);
  // Calls an event handler (a function value) with `self` as this. Does nothing when
  // `function` is not a function.
  void CallHandler(const Value& function, Object* self, std::span<const Value> args = {});

  // A variable or path ("text1", "_root.qing.a", "/qing:x") as scripts on `clip` see it.
  Value GetVariableOn(DisplayObject* clip, const std::string& name);
  void SetVariableOn(DisplayObject* clip, const std::string& name, const Value& value);

  // Property access with the prototype chain; what scripts see as obj[name].
  Value GetMember(Object* object, const std::string& name);
  void SetMember(Object* object, const std::string& name, const Value& value);
  bool HasProperty(Object* object, const std::string& name);

  // The objects registered with Key.addListener, in order.
  const std::vector<Object*>& key_listeners() const { return key_listeners_; }

  Object* globals() const { return globals_; }
  Object* clip_prototype() const { return clip_proto_; }
  Object* object_prototype() const { return object_proto_; }
  Heap& heap() { return heap_; }
  ScriptHost& host() { return host_; }

  // Makes a plain object, an array or a native function (for built-ins and tests).
  Object* NewObject();
  Object* NewArray(const std::vector<Value>& items);
  FunctionObject* NewNative(NativeFunction fn);

  // The objects the interpreter itself keeps alive (globals, prototypes, listeners).
  void Roots(std::vector<Object*>& out) const;
  bool running() const { return run_depth_ > 0; }

  // How many handlers the families bind to `code`: one for each code the format knows
  // (swf::Describe), none for any other, which is skipped.
  static int HandlerCount(swf::ActionCode code);

  // Whether the last top-level run was ended by a limit.
  bool last_run_aborted() const { return last_run_aborted_; }

  // Whether a string of `length` bytes may be made; when not, the running script ends (the
  // string budget). For built-ins that build strings.
  bool StringFits(std::size_t length);
  // The bytes scripts hold now against the memory budget: the heap's and the strings on
  // the stacks and in the registers of the calls under way.
  std::size_t held_bytes() const { return heap_.Bytes() + value_bytes_; }
  // The most held at any instruction so far, and the longest string a concatenation or a
  // join made: what a movie uses of its budgets (for benchmarks).
  std::size_t peak_held_bytes() const { return peak_held_bytes_; }
  std::size_t longest_string() const { return longest_string_; }

 private:
  struct Activation;
  struct Code;

  // `this` is `this_object` when there is one (the object a constructor makes, a handler's
  // own object), else `self`.
  Value Call(const Value& function, const Value& self, std::span<const Value> args,
             Object* this_object = nullptr);
  Value CallScript(const FunctionObject& fn, const Value& self, std::span<const Value> args);
  struct Flow;
  class Handlers;
  // The handler of one action (codes that act alike share one). Returns false when its
  // code list ends (End, Return, a branch out of the list, a budget passed).
  using Handler = bool (*)(Interpreter& vm, const swf::Action& action, Activation& act, Flow& flow);

  void Execute(const std::vector<swf::Action>& code, Activation& act);
  // The handler families, each in the file named after it (interpreter_<family>.cpp),
  // bind their codes into the one table that Execute dispatches through.
  static const Handlers& HandlerTable();
  static void BindTimeline(Handlers& table);
  static void BindHost(Handlers& table);
  static void BindStack(Handlers& table);
  static void BindArithmetic(Handlers& table);
  static void BindVariables(Handlers& table);
  static void BindObjects(Handlers& table);
  static void BindControl(Handlers& table);
  void BeginRun();
  Activation TimelineActivation(DisplayObject* clip);
  void EndRun(const char* what);
  void Abort(std::string reason);

  Value GetVariable(Activation& act, const std::string& name);
  void SetVariable(Activation& act, const std::string& name, const Value& value);
  Object* ResolvePath(Activation& act, const std::string& path);
  Value LookupPlain(Activation& act, const std::string& name);
  DisplayObject* ResolveClipTarget(Activation& act, const Value& target);
  Value Construct(const Value& ctor, std::span<const Value> args);
  void GotoValue(Activation& act, DisplayObject* clip, const Value& frame, bool play, int bias);
  const Code& CodeFor(const std::vector<swf::Action>& actions);
  void InstallBuiltins();

  Heap& heap_;
  ScriptHost& host_;
  ScriptLimits limits_;

  Object* globals_ = nullptr;
  Object* object_proto_ = nullptr;
  Object* function_proto_ = nullptr;
  Object* array_proto_ = nullptr;
  Object* clip_proto_ = nullptr;
  Value object_ctor_;
  Value array_ctor_;
  std::vector<Object*> key_listeners_;

  int run_depth_ = 0;  // nested top-level runs (a handler that triggers a handler)
  int call_depth_ = 0;
  int64_t remaining_ = 0;
  int64_t event_remaining_ = 0;
  int64_t run_allowance_ = 0;
  std::size_t value_bytes_ = 0;  // strings on the activations' stacks and in their registers
  std::size_t peak_held_bytes_ = 0;
  std::size_t longest_string_ = 0;
  bool aborted_ = false;
  bool last_run_aborted_ = false;
  std::string abort_reason_;
  std::unordered_map<const std::vector<swf::Action>*, std::unique_ptr<Code>> code_cache_;
};

}  // namespace velmora::player
