#include "stage/player/interpreter.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "stage/player/interpreter_activation.h"

namespace velmora::player {

namespace {

constexpr int kMaxFunction2Registers = 256;

bool IsPath(const std::string& name) { return name.find_first_of("./:") != std::string::npos; }

}  // namespace

Interpreter::Interpreter(Heap& heap, ScriptHost& host, ScriptLimits limits)
    : heap_(heap), host_(host), limits_(limits), event_remaining_(limits.event_budget) {
  InstallBuiltins();
}

Interpreter::~Interpreter() = default;

void Interpreter::Roots(std::vector<Object*>& out) const {
  for (Object* o : {globals_, object_proto_, function_proto_, array_proto_, clip_proto_,
                    object_ctor_.as_object(), array_ctor_.as_object()}) {
    out.push_back(o);
  }
  out.insert(out.end(), key_listeners_.begin(), key_listeners_.end());
}

Object* Interpreter::NewObject() {
  Object* o = heap_.Make<Object>();
  if (o != nullptr) o->proto = object_proto_;
  return o;
}

Object* Interpreter::NewArray(const std::vector<Value>& items) {
  Object* a = heap_.Make<Object>();
  if (a == nullptr) return nullptr;
  a->proto = array_proto_;
  for (std::size_t i = 0; i < items.size(); ++i) a->SetOwn(std::to_string(i), items[i]);
  a->SetOwn("length", static_cast<double>(items.size()));
  return a;
}

FunctionObject* Interpreter::NewNative(NativeFunction fn) {
  FunctionObject* f = heap_.Make<FunctionObject>(std::move(fn));
  if (f != nullptr) f->proto = function_proto_;
  return f;
}

// ---- property access ----

bool Interpreter::HasProperty(Object* object, const std::string& name) {
  Value ignored;
  for (int hops = 0; object != nullptr && hops < 64; object = object->proto, ++hops) {
    if (object->GetOwn(name, ignored) || object->GetSpecial(name, ignored)) return true;
  }
  return false;
}

Value Interpreter::GetMember(Object* object, const std::string& name) {
  if (object == nullptr) return Value();
  if (name == "__proto__") return Value(object->proto);
  Value out;
  // The chain is bounded so a prototype loop built by a script cannot hang us.
  for (int hops = 0; object != nullptr && hops < 64; object = object->proto, ++hops) {
    if (object->GetOwn(name, out) || object->GetSpecial(name, out)) return out;
  }
  return Value();
}

void Interpreter::SetMember(Object* object, const std::string& name, const Value& value) {
  if (object == nullptr) return;
  if (name == "__proto__") {
    object->proto = value.as_object();
    return;
  }
  if (object->SetSpecial(name, value)) return;
  object->SetOwn(name, value);
  // Arrays keep their length past the highest index written.
  if (object->proto == array_proto_ && !name.empty() &&
      std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const double index = StringToNumber(name);
    Value length;
    object->GetOwn("length", length);
    if (index + 1 > ToNumber(length)) object->SetOwn("length", index + 1);
  }
}

// ---- variables and paths ----

Value Interpreter::LookupPlain(Activation& act, const std::string& name) {
  if (name == "this") return act.this_value;
  if (name == "_root" || name == "_level0") return Value(static_cast<Object*>(host_.Root()));
  if (name == "_global") return Value(globals_);
  Value out;
  int hops = 0;
  for (Scope* s = act.scope; s != nullptr && hops < 1024; s = s->parent, ++hops) {
    if (HasProperty(s->object, name)) return GetMember(s->object, name);
  }
  return Value();
}

Object* Interpreter::ResolvePath(Activation& act, const std::string& path) {
  Object* current = nullptr;
  std::string rest = path;
  const bool slash = path.find('/') != std::string::npos;
  if (!rest.empty() && rest[0] == '/') {
    current = host_.Root();
    rest.erase(0, 1);
  }
  if (rest.empty()) return current ? current : act.target;
  const char separator = slash ? '/' : '.';
  std::size_t start = 0;
  bool first = current == nullptr;
  if (first) current = act.target;
  while (start <= rest.size()) {
    std::size_t end = rest.find(separator, start);
    if (end == std::string::npos) end = rest.size();
    const std::string segment = rest.substr(start, end - start);
    start = end + 1;
    if (segment.empty()) {
      if (end == rest.size()) break;
      continue;
    }
    Value next;
    if (segment == "..") {
      auto* clip = dynamic_cast<DisplayObject*>(current);
      next = Value(clip ? static_cast<Object*>(clip->parent()) : nullptr);
    } else if (first && !slash) {
      next = LookupPlain(act, segment);
    } else {
      next = GetMember(current, segment);
    }
    first = false;
    current = next.as_object();
    if (current == nullptr) return nullptr;
    if (end == rest.size()) break;
  }
  return current;
}

Value Interpreter::GetVariable(Activation& act, const std::string& name) {
  if (!IsPath(name)) return LookupPlain(act, name);
  const auto colon = name.rfind(':');
  if (colon != std::string::npos) {
    Object* holder = ResolvePath(act, name.substr(0, colon));
    return GetMember(holder, name.substr(colon + 1));
  }
  if (name.find('/') != std::string::npos) return Value(ResolvePath(act, name));
  const auto dot = name.rfind('.');
  Object* holder = ResolvePath(act, name.substr(0, dot));
  return GetMember(holder, name.substr(dot + 1));
}

void Interpreter::SetVariable(Activation& act, const std::string& name, const Value& value) {
  if (IsPath(name)) {
    auto split = name.rfind(':');
    if (split == std::string::npos) split = name.rfind('.');
    if (split == std::string::npos) return;  // a bare slash path names a clip, not a slot
    Object* holder = ResolvePath(act, name.substr(0, split));
    SetMember(holder, name.substr(split + 1), value);
    return;
  }
  // The first scope that has it; otherwise the timeline the code runs on.
  int hops = 0;
  for (Scope* s = act.scope; s != nullptr && hops < 1024; s = s->parent, ++hops) {
    if (s->kind == ScopeKind::kTarget || HasProperty(s->object, name)) {
      SetMember(s->object, name, value);
      return;
    }
    if (s->parent == nullptr) SetMember(s->object, name, value);
  }
}

DisplayObject* Interpreter::ResolveClipTarget(Activation& act, const Value& target) {
  if (target.is_object()) return dynamic_cast<DisplayObject*>(target.as_object());
  const std::string path = ToString(target);
  if (path.empty()) return act.target;
  Object* o = ResolvePath(act, path);
  if (o == nullptr) o = GetVariable(act, path).as_object();
  return dynamic_cast<DisplayObject*>(o);
}

// ---- runs and calls ----

void Interpreter::BeginRun() {
  if (run_depth_++ == 0) {
    run_allowance_ = std::min(limits_.instruction_budget, event_remaining_);
    remaining_ = run_allowance_;
    aborted_ = false;
    call_depth_ = 0;
    if (remaining_ <= 0) {
      // The event has used up its allowance: further runs end at once, unlogged.
      aborted_ = true;
      abort_reason_.clear();
    }
  }
}

void Interpreter::EndRun(const char* what) {
  if (--run_depth_ == 0) {
    last_run_aborted_ = aborted_;
    event_remaining_ -= run_allowance_ - std::max<int64_t>(remaining_, 0);
    if (aborted_ && !abort_reason_.empty()) {
      host_.Log(std::string("script ended: ") + abort_reason_ + " in " + what);
    }
    aborted_ = false;
  }
}

bool Interpreter::StringFits(std::size_t length) {
  if (length <= limits_.max_string_bytes) {
    longest_string_ = std::max(longest_string_, length);
    return true;
  }
  Abort("string length budget");
  return false;
}

void Interpreter::Abort(std::string reason) {
  if (!aborted_) abort_reason_ = std::move(reason);
  aborted_ = true;
}

Interpreter::Activation Interpreter::TimelineActivation(DisplayObject* clip) {
  Activation act;
  act.held = HeldBytes(value_bytes_);
  Scope* global = heap_.MakeScope(ScopeKind::kGlobal, globals_, nullptr);
  act.scope = global ? heap_.MakeScope(ScopeKind::kTarget, clip, global) : nullptr;
  act.this_value = Value(static_cast<Object*>(clip));
  act.base_clip = act.target = clip;
  act.registers.resize(4);
  act.constants = std::make_shared<std::vector<std::string>>();
  return act;
}

void Interpreter::RunScript(const std::vector<swf::Action>& actions, DisplayObject* clip) {
  if (clip == nullptr) return;
  BeginRun();
  Activation act = TimelineActivation(clip);
  if (act.scope != nullptr && !aborted_) Execute(actions, act);
  EndRun("a frame script");
}

Value Interpreter::GetVariableOn(DisplayObject* clip, const std::string& name) {
  if (clip == nullptr) return Value();
  Activation act = TimelineActivation(clip);
  return act.scope ? GetVariable(act, name) : Value();
}

void Interpreter::SetVariableOn(DisplayObject* clip, const std::string& name, const Value& value) {
  if (clip == nullptr) return;
  Activation act = TimelineActivation(clip);
  if (act.scope) SetVariable(act, name, value);
}

void Interpreter::CallHandler(const Value& function, Object* self, std::span<const Value> args) {
  auto* fn = dynamic_cast<FunctionObject*>(function.as_object());
  if (fn == nullptr) return;
  BeginRun();
  // `this` made inside the call: a Value of the object made here and held over the call
  // misled GCC's -O2 into a maybe-uninitialized warning about its string alternative.
  if (!aborted_) Call(function, Value(Null{}), args, self);
  EndRun("an event handler");
}

Value Interpreter::Call(const Value& function, const Value& self, std::span<const Value> args,
                        Object* this_object) {
  auto* fn = dynamic_cast<FunctionObject*>(function.as_object());
  if (fn == nullptr || aborted_) return Value();
  if (call_depth_ >= limits_.max_call_depth) {
    Abort("call depth limit");
    return Value();
  }
  ++call_depth_;
  Value result;
  const Value this_value = this_object ? Value(this_object) : self;
  if (fn->is_native()) {
    result = fn->native()(*this, this_value, args);
  } else {
    result = CallScript(*fn, this_value, args);
  }
  --call_depth_;
  return result;
}

Value Interpreter::CallScript(const FunctionObject& fn, const Value& self,
                              std::span<const Value> args) {
  const ScriptFunction& f = fn.script();
  if (f.body == nullptr) return Value();
  Activation act;
  act.held = HeldBytes(value_bytes_);
  act.locals = heap_.Make<Object>();
  act.scope = heap_.MakeScope(ScopeKind::kLocal, act.locals, f.scope);
  if (act.locals == nullptr || act.scope == nullptr) {
    Abort("out of memory");
    return Value();
  }
  act.constants = f.constants;
  act.this_value = self;
  act.base_clip = act.target = dynamic_cast<DisplayObject*>(f.base_clip);
  if (act.base_clip == nullptr) act.base_clip = act.target = host_.Root();

  std::vector<Value> arg_values(args.begin(), args.end());
  Object* arguments = NewArray(arg_values);
  if (f.is_function2) {
    act.registers.resize(
        static_cast<std::size_t>(std::clamp<int>(f.register_count, 1, kMaxFunction2Registers)));
    std::size_t reg = 1;
    auto preload = [&](bool on, Value v) {
      if (on && reg < act.registers.size()) act.SetRegister(reg++, std::move(v));
    };
    auto* clip = act.base_clip;
    preload(f.flags.preload_this, self);
    preload(f.flags.preload_arguments, Value(arguments));
    preload(f.flags.preload_super, Value());
    preload(f.flags.preload_root, Value(static_cast<Object*>(host_.Root())));
    preload(f.flags.preload_parent, Value(clip ? static_cast<Object*>(clip->parent()) : nullptr));
    preload(f.flags.preload_global, Value(globals_));
    if (!f.flags.suppress_arguments) act.locals->SetOwn("arguments", Value(arguments));
    for (std::size_t i = 0; i < f.params.size(); ++i) {
      Value v = i < args.size() ? args[i] : Value();
      const auto r = f.params[i].reg;
      if (r != 0 && r < act.registers.size()) {
        act.SetRegister(r, std::move(v));
      } else if (r == 0) {
        act.locals->SetOwn(f.params[i].name, std::move(v));
      }
    }
  } else {
    act.registers.resize(4);
    act.locals->SetOwn("arguments", Value(arguments));
    for (std::size_t i = 0; i < f.params.size(); ++i) {
      act.locals->SetOwn(f.params[i].name, i < args.size() ? args[i] : Value());
    }
  }
  Execute(*f.body, act);
  return act.return_value;
}

Value Interpreter::Construct(const Value& ctor, std::span<const Value> args) {
  Object* fn = ctor.as_object();
  if (fn == nullptr || !fn->is_function()) return Value();
  Object* object = heap_.Make<Object>();
  if (object == nullptr) return Value();
  object->proto = GetMember(fn, "prototype").as_object();
  Value result = Call(ctor, Value(), args, object);
  if (result.is_object()) return result;
  return Value(object);
}

const Interpreter::Code& Interpreter::CodeFor(const std::vector<swf::Action>& actions) {
  auto& slot = code_cache_[&actions];
  if (!slot) {
    slot = std::make_unique<Code>();
    for (std::size_t i = 0; i < actions.size(); ++i) {
      slot->index_of_offset.emplace(actions[i].offset, i);
      slot->last_offset = std::max(slot->last_offset, actions[i].offset);
    }
  }
  return *slot;
}

void Interpreter::Execute(const std::vector<swf::Action>& code, Activation& act) {
  const Handlers& handlers = HandlerTable();
  Flow flow{CodeFor(code)};
  while (flow.pc < code.size() && !aborted_) {
    if (--remaining_ < 0) {
      Abort("instruction budget");
      break;
    }
    const std::size_t held = held_bytes();
    peak_held_bytes_ = std::max(peak_held_bytes_, held);
    if (held > limits_.max_heap_bytes) {
      Abort("memory budget");
      break;
    }
    const swf::Action& action = code[flow.pc++];
    // A code the format does not know has no handler: it is skipped.
    const Handler handler = handlers.Of(action.code);
    if (handler != nullptr && !handler(*this, action, act, flow)) break;
    if (act.stack.size() > limits_.max_stack) {
      Abort("stack limit");
      break;
    }
  }
}

// ---- the dispatch table ----

const Interpreter::Handlers& Interpreter::HandlerTable() {
  static const Handlers kTable = [] {
    Handlers t;
    BindTimeline(t);
    BindHost(t);
    BindStack(t);
    BindArithmetic(t);
    BindVariables(t);
    BindObjects(t);
    BindControl(t);
    return t;
  }();
  return kTable;
}

int Interpreter::HandlerCount(swf::ActionCode code) { return HandlerTable().Bound(code); }

}  // namespace velmora::player
