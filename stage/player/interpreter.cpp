#include "stage/player/interpreter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace velmora::player {

namespace {

using swf::ActionCode;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::size_t kBranchRecordSize = 5;  // code, 16-bit length, 16-bit offset
constexpr int kMaxFunction2Registers = 256;

bool IsPath(const std::string& name) {
  return name.find_first_of("./:") != std::string::npos;
}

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

// Properties by the index GetProperty and SetProperty use.
const char* const kPropertyNames[] = {
    "_x",       "_y",      "_xscale",      "_yscale", "_currentframe", "_totalframes",
    "_alpha",   "_visible", "_width",      "_height", "_rotation",     "_target",
    "_framesloaded", "_name", "_droptarget", "_url",  "_highquality",  "_focusrect",
    "_soundbuftime", "_quality", "_xmouse", "_ymouse"};

}  // namespace

// Branch targets of one action list, resolved once: byte offset -> record index.
struct Interpreter::Code {
  std::unordered_map<uint32_t, std::size_t> index_of_offset;
  uint32_t last_offset = 0;
};

struct Interpreter::Activation {
  Scope* scope = nullptr;
  std::shared_ptr<const std::vector<std::string>> constants;
  Value this_value;
  DisplayObject* base_clip = nullptr;  // the timeline the code belongs to
  DisplayObject* target = nullptr;     // where Stop, Play, Goto... act (SetTarget)
  bool target_valid = true;
  Object* locals = nullptr;            // null on a timeline: DefineLocal sets the clip
  std::vector<Value> registers;
  std::vector<Value> stack;
  bool returning = false;
  Value return_value;

  Value Pop() {
    if (stack.empty()) return Value();
    Value v = std::move(stack.back());
    stack.pop_back();
    return v;
  }
};

Interpreter::Interpreter(Heap& heap, ScriptHost& host, ScriptLimits limits)
    : heap_(heap), host_(host), limits_(limits) {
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
    remaining_ = limits_.instruction_budget;
    aborted_ = false;
    call_depth_ = 0;
  }
}

void Interpreter::EndRun(const char* what) {
  if (--run_depth_ == 0) {
    last_run_aborted_ = aborted_;
    if (aborted_) host_.Log(std::string("script ended: ") + abort_reason_ + " in " + what);
    aborted_ = false;
  }
}

void Interpreter::Abort(std::string reason) {
  if (!aborted_) abort_reason_ = std::move(reason);
  aborted_ = true;
}

Interpreter::Activation Interpreter::TimelineActivation(DisplayObject* clip) {
  Activation act;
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

void Interpreter::SetVariableOn(DisplayObject* clip, const std::string& name,
                                const Value& value) {
  if (clip == nullptr) return;
  Activation act = TimelineActivation(clip);
  if (act.scope) SetVariable(act, name, value);
}

void Interpreter::CallHandler(const Value& function, Object* self,
                              std::span<const Value> args) {
  auto* fn = dynamic_cast<FunctionObject*>(function.as_object());
  if (fn == nullptr) return;
  BeginRun();
  if (!aborted_) Call(function, Value(self), args);
  EndRun("an event handler");
}

Value Interpreter::Call(const Value& function, const Value& self, std::span<const Value> args,
                        Object* constructed) {
  auto* fn = dynamic_cast<FunctionObject*>(function.as_object());
  if (fn == nullptr || aborted_) return Value();
  if (call_depth_ >= limits_.max_call_depth) {
    Abort("call depth limit");
    return Value();
  }
  ++call_depth_;
  Value result;
  const Value this_value = constructed ? Value(constructed) : self;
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
    act.registers.resize(static_cast<std::size_t>(std::clamp<int>(f.register_count, 1, kMaxFunction2Registers)));
    std::size_t reg = 1;
    auto preload = [&](bool on, Value v) {
      if (on && reg < act.registers.size()) act.registers[reg++] = std::move(v);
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
        act.registers[r] = std::move(v);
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
  const Code& resolved = CodeFor(code);
  std::size_t pc = 0;
  while (pc < code.size() && !aborted_) {
    if (--remaining_ < 0) {
      Abort("instruction budget");
      break;
    }
    const swf::Action& action = code[pc];
    ++pc;
    if (!Step(action, act, resolved, pc)) break;
    if (act.stack.size() > limits_.max_stack) {
      Abort("stack limit");
      break;
    }
  }
}

void Interpreter::GotoValue(Activation& act, DisplayObject* clip, const Value& frame, bool play,
                            int bias) {
  if (clip == nullptr || !act.target_valid) return;
  if (frame.is_string()) {
    // "path:frame" or a label; a numeric string is a frame number.
    std::string s = frame.as_string();
    const auto colon = s.rfind(':');
    if (colon != std::string::npos) {
      clip = dynamic_cast<DisplayObject*>(ResolvePath(act, s.substr(0, colon)));
      s = s.substr(colon + 1);
      if (clip == nullptr) return;
    }
    const double n = StringToNumber(s);
    if (std::isnan(n)) {
      host_.GotoLabel(*clip, s, play);
      return;
    }
    host_.GotoFrame(*clip, static_cast<int>(std::clamp(ToInteger(n), -1e6, 1e6)) + bias, play);
    return;
  }
  const double n = ToNumber(frame);
  if (std::isnan(n)) return;
  host_.GotoFrame(*clip, static_cast<int>(std::clamp(ToInteger(n), -1e6, 1e6)) + bias, play);
}

// One instruction. Returns false when the list ends (Return, a bad branch).
bool Interpreter::Step(const swf::Action& action, Activation& act, const Code& code,
                       std::size_t& pc) {
  auto pop = [&act] { return act.Pop(); };
  auto push = [&act](Value v) { act.stack.push_back(std::move(v)); };
  auto pop_number = [&act] { return ToNumber(act.Pop()); };
  auto target_clip = [&act]() -> DisplayObject* {
    return act.target_valid ? act.target : nullptr;
  };
  auto pop_args = [&act](double count_value) {
    std::vector<Value> args;
    const double n = std::clamp(ToInteger(count_value), 0.0, 65535.0);
    for (std::size_t i = 0; i < static_cast<std::size_t>(n) && !act.stack.empty(); ++i) {
      args.push_back(act.Pop());
    }
    return args;
  };

  switch (action.code) {
    case ActionCode::End:
      return false;

    // -- timeline control --
    case ActionCode::NextFrame:
      if (auto* clip = target_clip()) host_.GotoFrame(*clip, clip->current_frame() + 1, false);
      return true;
    case ActionCode::PreviousFrame:
      if (auto* clip = target_clip()) host_.GotoFrame(*clip, clip->current_frame() - 1, false);
      return true;
    case ActionCode::Play:
      if (auto* clip = target_clip()) host_.SetPlaying(*clip, true);
      return true;
    case ActionCode::Stop:
      if (auto* clip = target_clip()) host_.SetPlaying(*clip, false);
      return true;
    case ActionCode::GotoFrame:
      if (const auto* op = std::get_if<swf::GotoFrameOp>(&action.operands)) {
        if (auto* clip = target_clip()) host_.GotoFrame(*clip, op->frame + 1, false);
      }
      return true;
    case ActionCode::GotoFrame2: {
      const auto* op = std::get_if<swf::GotoFrame2Op>(&action.operands);
      const Value frame = pop();
      const int bias = op && op->scene_bias ? *op->scene_bias : 0;
      GotoValue(act, target_clip(), frame, op && op->play, bias);
      return true;
    }
    case ActionCode::GoToLabel:
      if (const auto* op = std::get_if<swf::StringOp>(&action.operands)) {
        if (auto* clip = target_clip()) host_.GotoLabel(*clip, op->value, false);
      }
      return true;
    case ActionCode::SetTarget:
      if (const auto* op = std::get_if<swf::StringOp>(&action.operands)) {
        if (op->value.empty()) {
          act.target = act.base_clip;
          act.target_valid = true;
        } else {
          act.target = dynamic_cast<DisplayObject*>(ResolvePath(act, op->value));
          act.target_valid = act.target != nullptr;
        }
      }
      return true;
    case ActionCode::SetTarget2: {
      const Value t = pop();
      if (t.is_string() && t.as_string().empty()) {
        act.target = act.base_clip;
        act.target_valid = true;
      } else {
        act.target = ResolveClipTarget(act, t);
        act.target_valid = act.target != nullptr;
      }
      return true;
    }
    case ActionCode::GetUrl:
      if (const auto* op = std::get_if<swf::GetUrlOp>(&action.operands)) {
        host_.GetUrl(op->url, op->target);
      }
      return true;
    case ActionCode::GetUrl2: {
      const auto* op = std::get_if<swf::GetUrl2Op>(&action.operands);
      const std::string target = ToString(pop());
      const std::string url = ToString(pop());
      // Loading into a clip or loading variables would read the network: never done.
      if (op && !op->load_target && !op->load_variables) host_.GetUrl(url, target);
      return true;
    }
    case ActionCode::WaitForFrame:
    case ActionCode::WaitForFrame2:
      // A local movie is loaded whole: every frame is there, nothing is skipped.
      if (action.code == ActionCode::WaitForFrame2) pop();
      return true;

    // -- stack --
    case ActionCode::Push:
      if (const auto* op = std::get_if<swf::PushOp>(&action.operands)) {
        for (const swf::PushValue& pv : op->values) {
          std::visit(
              [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::string>) {
                  push(Value(x));
                } else if constexpr (std::is_same_v<T, float>) {
                  push(Value(static_cast<double>(x)));
                } else if constexpr (std::is_same_v<T, swf::PushNull>) {
                  push(Value(Null{}));
                } else if constexpr (std::is_same_v<T, swf::PushUndefined>) {
                  push(Value());
                } else if constexpr (std::is_same_v<T, swf::PushRegister>) {
                  push(x.index < act.registers.size() ? act.registers[x.index] : Value());
                } else if constexpr (std::is_same_v<T, bool>) {
                  push(Value(x));
                } else if constexpr (std::is_same_v<T, double>) {
                  push(Value(x));
                } else if constexpr (std::is_same_v<T, int32_t>) {
                  push(Value(static_cast<double>(x)));
                } else if constexpr (std::is_same_v<T, swf::PushConstant>) {
                  const auto& pool = *act.constants;
                  push(x.index < pool.size() ? Value(pool[x.index]) : Value());
                }
              },
              pv);
        }
      }
      return true;
    case ActionCode::Pop:
      pop();
      return true;
    case ActionCode::PushDuplicate:
      push(act.stack.empty() ? Value() : act.stack.back());
      return true;
    case ActionCode::StackSwap: {
      Value a = pop();
      Value b = pop();
      push(std::move(a));
      push(std::move(b));
      return true;
    }
    case ActionCode::ConstantPool:
      if (const auto* op = std::get_if<swf::ConstantPoolOp>(&action.operands)) {
        act.constants = std::make_shared<std::vector<std::string>>(op->constants);
      }
      return true;
    case ActionCode::StoreRegister:
      if (const auto* op = std::get_if<swf::StoreRegisterOp>(&action.operands)) {
        if (op->index < act.registers.size()) {
          act.registers[op->index] = act.stack.empty() ? Value() : act.stack.back();
        }
      }
      return true;

    // -- arithmetic --
    case ActionCode::Add: {
      const double b = pop_number();
      push(pop_number() + b);
      return true;
    }
    case ActionCode::Subtract: {
      const double b = pop_number();
      push(pop_number() - b);
      return true;
    }
    case ActionCode::Multiply: {
      const double b = pop_number();
      push(pop_number() * b);
      return true;
    }
    case ActionCode::Divide: {
      const double b = pop_number();
      push(pop_number() / b);
      return true;
    }
    case ActionCode::Modulo: {
      const double b = pop_number();
      push(std::fmod(pop_number(), b));
      return true;
    }
    case ActionCode::Increment:
      push(pop_number() + 1);
      return true;
    case ActionCode::Decrement:
      push(pop_number() - 1);
      return true;
    case ActionCode::Add2: {
      const Value b = pop();
      const Value a = pop();
      if (a.is_string() || b.is_string() || a.is_object() || b.is_object()) {
        push(ToString(a) + ToString(b));
      } else {
        push(ToNumber(a) + ToNumber(b));
      }
      return true;
    }
    case ActionCode::ToInteger:
      push(ToInteger(pop_number()));
      return true;
    case ActionCode::ToNumber:
      push(pop_number());
      return true;
    case ActionCode::ToString:
      push(ToString(pop()));
      return true;
    case ActionCode::BitAnd:
    case ActionCode::BitOr:
    case ActionCode::BitXor:
    case ActionCode::BitLShift:
    case ActionCode::BitRShift:
    case ActionCode::BitURShift: {
      const int32_t b = ToInt32(pop_number());
      const int32_t a = ToInt32(pop_number());
      const auto ua = static_cast<uint32_t>(a);
      const auto shift = static_cast<uint32_t>(b) & 31u;
      double r = 0;
      switch (action.code) {
        case ActionCode::BitAnd: r = a & b; break;
        case ActionCode::BitOr: r = a | b; break;
        case ActionCode::BitXor: r = a ^ b; break;
        case ActionCode::BitLShift: r = static_cast<int32_t>(ua << shift); break;
        case ActionCode::BitRShift: r = a >> shift; break;
        default: r = ua >> shift; break;
      }
      push(r);
      return true;
    }

    // -- comparison and logic --
    case ActionCode::Equals: {
      const double b = pop_number();
      push(pop_number() == b);
      return true;
    }
    case ActionCode::Less: {
      const double b = pop_number();
      push(pop_number() < b);
      return true;
    }
    case ActionCode::Less2:
    case ActionCode::Greater: {
      Value b = pop();
      Value a = pop();
      if (action.code == ActionCode::Greater) std::swap(a, b);  // a > b is b < a
      if (a.is_string() && b.is_string()) {
        push(a.as_string() < b.as_string());
      } else {
        const double x = ToNumber(a), y = ToNumber(b);
        if (std::isnan(x) || std::isnan(y)) push(Value());
        else push(x < y);
      }
      return true;
    }
    case ActionCode::Equals2: {
      const Value b = pop();
      push(LooseEquals(pop(), b));
      return true;
    }
    case ActionCode::StrictEquals: {
      const Value b = pop();
      push(StrictEquals(pop(), b));
      return true;
    }
    case ActionCode::And: {
      const bool b = ToBoolean(pop());
      push(ToBoolean(pop()) && b);
      return true;
    }
    case ActionCode::Or: {
      const bool b = ToBoolean(pop());
      push(ToBoolean(pop()) || b);
      return true;
    }
    case ActionCode::Not:
      push(!ToBoolean(pop()));
      return true;

    // -- strings --
    case ActionCode::StringEquals: {
      const std::string b = ToString(pop());
      push(ToString(pop()) == b);
      return true;
    }
    case ActionCode::StringLess:
    case ActionCode::StringGreater: {
      const std::string b = ToString(pop());
      const std::string a = ToString(pop());
      push(action.code == ActionCode::StringLess ? a < b : a > b);
      return true;
    }
    case ActionCode::StringAdd: {
      const std::string b = ToString(pop());
      push(ToString(pop()) + b);
      return true;
    }
    case ActionCode::StringLength:
    case ActionCode::MBStringLength:
      push(static_cast<double>(ToString(pop()).size()));
      return true;
    case ActionCode::StringExtract:
    case ActionCode::MBStringExtract: {
      const double count = ToInteger(pop_number());
      const double index = ToInteger(pop_number());  // 1-based
      const std::string s = ToString(pop());
      const double from = std::clamp(index - 1, 0.0, static_cast<double>(s.size()));
      const double n = count < 0 ? static_cast<double>(s.size()) : count;
      push(s.substr(static_cast<std::size_t>(from),
                    static_cast<std::size_t>(std::min(n, static_cast<double>(s.size())))));
      return true;
    }
    case ActionCode::CharToAscii:
    case ActionCode::MBCharToAscii: {
      const std::string s = ToString(pop());
      push(s.empty() ? kNaN : static_cast<double>(static_cast<unsigned char>(s[0])));
      return true;
    }
    case ActionCode::AsciiToChar:
    case ActionCode::MBAsciiToChar:
      push(Utf8(static_cast<uint32_t>(std::clamp(ToInteger(pop_number()), 0.0, 65535.0))));
      return true;
    case ActionCode::TypeOf:
      push(TypeOf(pop()));
      return true;

    // -- variables and members --
    case ActionCode::GetVariable:
      push(GetVariable(act, ToString(pop())));
      return true;
    case ActionCode::SetVariable: {
      Value v = pop();
      SetVariable(act, ToString(pop()), v);
      return true;
    }
    case ActionCode::DefineLocal:
    case ActionCode::DefineLocal2: {
      Value v = action.code == ActionCode::DefineLocal ? pop() : Value();
      const std::string name = ToString(pop());
      Object* holder = act.locals ? act.locals : static_cast<Object*>(act.base_clip);
      if (action.code == ActionCode::DefineLocal2 && holder->HasOwn(name)) return true;
      SetMember(holder, name, v);
      return true;
    }
    case ActionCode::GetMember: {
      const Value name = pop();
      const Value object = pop();
      if (object.is_string() && ToString(name) == "length") {
        push(static_cast<double>(object.as_string().size()));
      } else {
        push(GetMember(object.as_object(), ToString(name)));
      }
      return true;
    }
    case ActionCode::SetMember: {
      Value v = pop();
      const std::string name = ToString(pop());
      SetMember(pop().as_object(), name, v);
      return true;
    }
    case ActionCode::Delete: {
      const std::string name = ToString(pop());
      Object* o = pop().as_object();
      push(o != nullptr && o->DeleteOwn(name));
      return true;
    }
    case ActionCode::Delete2: {
      const std::string name = ToString(pop());
      bool deleted = false;
      for (Scope* s = act.scope; s != nullptr && !deleted; s = s->parent) {
        deleted = s->object->DeleteOwn(name);
      }
      push(deleted);
      return true;
    }
    case ActionCode::GetProperty: {
      const double index = ToInteger(pop_number());
      DisplayObject* clip = ResolveClipTarget(act, pop());
      if (clip == nullptr || index < 0 || index >= std::size(kPropertyNames)) {
        push(Value());
      } else {
        push(GetMember(clip, kPropertyNames[static_cast<std::size_t>(index)]));
      }
      return true;
    }
    case ActionCode::SetProperty: {
      Value v = pop();
      const double index = ToInteger(pop_number());
      DisplayObject* clip = ResolveClipTarget(act, pop());
      if (clip != nullptr && index >= 0 && index < std::size(kPropertyNames)) {
        SetMember(clip, kPropertyNames[static_cast<std::size_t>(index)], v);
      }
      return true;
    }
    case ActionCode::TargetPath: {
      auto* clip = dynamic_cast<DisplayObject*>(pop().as_object());
      push(clip ? Value(clip->TargetPath()) : Value());
      return true;
    }

    // -- objects and functions --
    case ActionCode::NewObject: {
      const Value ctor = GetVariable(act, ToString(pop()));
      const auto args = pop_args(pop_number());
      push(Construct(ctor, args));
      return true;
    }
    case ActionCode::NewMethod: {
      const Value name = pop();
      const Value object = pop();
      const auto args = pop_args(pop_number());
      const std::string method = name.is_undefined() ? "" : ToString(name);
      push(Construct(method.empty() ? object : GetMember(object.as_object(), method), args));
      return true;
    }
    case ActionCode::InitObject: {
      const double count = std::clamp(ToInteger(pop_number()), 0.0, 65535.0);
      Object* o = NewObject();
      for (int i = 0; i < static_cast<int>(count) && !act.stack.empty(); ++i) {
        Value v = pop();
        const std::string name = ToString(pop());
        if (o) o->SetOwn(name, v);
      }
      push(Value(o));
      return true;
    }
    case ActionCode::InitArray:
      push(Value(NewArray(pop_args(pop_number()))));
      return true;
    case ActionCode::CallFunction: {
      const std::string name = ToString(pop());
      const auto args = pop_args(pop_number());
      const Value fn = GetVariable(act, name);
      push(Call(fn, Value(static_cast<Object*>(act.target ? act.target : act.base_clip)), args));
      return true;
    }
    case ActionCode::CallMethod: {
      const Value name = pop();
      const Value object = pop();
      const auto args = pop_args(pop_number());
      const std::string method = name.is_undefined() ? "" : ToString(name);
      if (method.empty()) {
        push(Call(object, Value(), args));
      } else {
        push(Call(GetMember(object.as_object(), method), object, args));
      }
      return true;
    }
    case ActionCode::Return:
      act.return_value = pop();
      act.returning = true;
      return false;
    case ActionCode::DefineFunction:
    case ActionCode::DefineFunction2: {
      ScriptFunction f;
      std::string name;
      if (const auto* op = std::get_if<swf::DefineFunctionOp>(&action.operands)) {
        f.body = &op->body;
        for (const auto& p : op->params) f.params.push_back({0, p});
        name = op->name;
      } else if (const auto* op2 = std::get_if<swf::DefineFunction2Op>(&action.operands)) {
        f.body = &op2->body;
        f.params = op2->params;
        f.is_function2 = true;
        f.register_count = op2->register_count;
        f.flags = op2->flags;
        name = op2->name;
      } else {
        return true;
      }
      f.scope = act.scope;
      f.constants = act.constants;
      f.base_clip = act.base_clip;
      FunctionObject* fn = heap_.Make<FunctionObject>(std::move(f));
      if (fn == nullptr) {
        Abort("out of memory");
        return false;
      }
      fn->proto = function_proto_;
      if (Object* prototype = NewObject()) {
        prototype->SetOwn("constructor", Value(fn));
        fn->SetOwn("prototype", Value(prototype));
      }
      if (name.empty()) {
        push(Value(fn));
      } else {
        Object* holder = act.locals ? act.locals : static_cast<Object*>(act.base_clip);
        SetMember(holder, name, Value(fn));
      }
      return true;
    }
    case ActionCode::InstanceOf: {
      Object* ctor = pop().as_object();
      Object* o = pop().as_object();
      const Object* prototype = ctor ? GetMember(ctor, "prototype").as_object() : nullptr;
      bool found = false;
      for (int hops = 0; o != nullptr && prototype != nullptr && hops < 64; ++hops) {
        o = o->proto;
        if (o == prototype) found = true;
      }
      push(found);
      return true;
    }
    case ActionCode::Enumerate:
    case ActionCode::Enumerate2: {
      const Value v = pop();
      Object* o = action.code == ActionCode::Enumerate ? GetVariable(act, ToString(v)).as_object()
                                                        : v.as_object();
      push(Value(Null{}));  // end marker
      if (o != nullptr) {
        for (const auto& key : o->OwnKeys()) push(key);
        if (auto* clip = dynamic_cast<DisplayObject*>(o)) {
          for (const auto& [depth, child] : clip->children()) {
            if (!child->name.empty()) push(child->name);
          }
        }
      }
      return true;
    }
    case ActionCode::With: {
      Object* o = pop().as_object();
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
    case ActionCode::Try: {
      const auto* op = std::get_if<swf::TryOp>(&action.operands);
      if (op == nullptr) return true;
      Execute(op->try_body, act);
      const bool returning = act.returning;
      act.returning = false;
      if (op->finally_body) Execute(*op->finally_body, act);
      act.returning = act.returning || returning;
      return !act.returning;
    }
    case ActionCode::Throw:
      Abort("uncaught throw");
      return false;

    // -- branches --
    case ActionCode::Jump:
    case ActionCode::If: {
      const auto* op = std::get_if<swf::BranchOp>(&action.operands);
      if (action.code == ActionCode::If && !ToBoolean(pop())) return true;
      if (op == nullptr) return true;
      const int64_t target =
          static_cast<int64_t>(action.offset) + static_cast<int64_t>(kBranchRecordSize) + op->offset;
      if (target < 0) return false;
      auto it = code.index_of_offset.find(static_cast<uint32_t>(target));
      if (it != code.index_of_offset.end()) {
        pc = it->second;
        return true;
      }
      // Past the last record is the end of the list; into the middle of one is invalid.
      return false;
    }

    // -- host services --
    case ActionCode::Trace:
      host_.Trace(ToString(pop()));
      return true;
    case ActionCode::GetTime:
      push(host_.Milliseconds());
      return true;
    case ActionCode::RandomNumber: {
      const double max = ToInteger(pop_number());
      push(max <= 0 ? 0.0 : std::floor(std::fmod(host_.Milliseconds() * 7919.0, max)));
      return true;
    }

    // Operands are consumed so the stack stays balanced; the effects are not ours.
    case ActionCode::CloneSprite:
      pop(), pop(), pop();
      return true;
    case ActionCode::RemoveSprite:
    case ActionCode::Call:
      pop();
      return true;
    case ActionCode::StartDrag: {
      pop();
      pop();
      if (ToBoolean(pop())) pop(), pop(), pop(), pop();
      return true;
    }
    case ActionCode::CastOp: {
      Value o = pop();
      pop();
      push(o);
      return true;
    }
    case ActionCode::ImplementsOp: {
      pop();
      pop_args(pop_number());
      return true;
    }
    case ActionCode::Extends: {
      Object* super_class = pop().as_object();
      Object* sub_class = pop().as_object();
      if (super_class && sub_class) {
        Object* prototype = NewObject();
        if (prototype) {
          prototype->proto = GetMember(super_class, "prototype").as_object();
          prototype->SetOwn("constructor", Value(super_class));
          sub_class->SetOwn("prototype", Value(prototype));
        }
      }
      return true;
    }
    case ActionCode::EndDrag:
    case ActionCode::StopSounds:
    case ActionCode::ToggleQuality:
    default:
      return true;  // unknown or not needed: skipped
  }
}

}  // namespace velmora::player
