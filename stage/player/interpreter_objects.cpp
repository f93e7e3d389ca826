// The interpreter's variable and member actions, and its objects and functions:
// construction, calls, definitions, prototypes, enumeration.

#include "stage/player/interpreter.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "stage/player/interpreter_activation.h"

namespace velmora::player {

using swf::ActionCode;

namespace {

// Properties by the index GetProperty and SetProperty use.
const char* const kPropertyNames[] = {
    "_x",           "_y",           "_xscale",       "_yscale",       "_currentframe",
    "_totalframes", "_alpha",       "_visible",      "_width",        "_height",
    "_rotation",    "_target",      "_framesloaded", "_name",         "_droptarget",
    "_url",         "_highquality", "_focusrect",    "_soundbuftime", "_quality",
    "_xmouse",      "_ymouse"};

}  // namespace

bool Interpreter::StepVariables(const swf::Action& action, Activation& act) {
  switch (action.code) {
    case ActionCode::kGetVariable: act.Push(GetVariable(act, ToString(act.Pop()))); return true;
    case ActionCode::kSetVariable: {
      Value v = act.Pop();
      SetVariable(act, ToString(act.Pop()), v);
      return true;
    }
    case ActionCode::kDefineLocal:
    case ActionCode::kDefineLocal2: {
      Value v = action.code == ActionCode::kDefineLocal ? act.Pop() : Value();
      const std::string name = ToString(act.Pop());
      Object* holder = act.locals ? act.locals : static_cast<Object*>(act.base_clip);
      if (action.code == ActionCode::kDefineLocal2 && holder->HasOwn(name)) return true;
      SetMember(holder, name, v);
      return true;
    }
    case ActionCode::kGetMember: {
      const Value name = act.Pop();
      const Value object = act.Pop();
      if (object.is_string() && ToString(name) == "length") {
        act.Push(static_cast<double>(object.as_string().size()));
      } else {
        act.Push(GetMember(object.as_object(), ToString(name)));
      }
      return true;
    }
    case ActionCode::kSetMember: {
      Value v = act.Pop();
      const std::string name = ToString(act.Pop());
      SetMember(act.Pop().as_object(), name, v);
      return true;
    }
    case ActionCode::kDelete: {
      const std::string name = ToString(act.Pop());
      Object* o = act.Pop().as_object();
      act.Push(o != nullptr && o->DeleteOwn(name));
      return true;
    }
    case ActionCode::kDelete2: {
      const std::string name = ToString(act.Pop());
      bool deleted = false;
      for (Scope* s = act.scope; s != nullptr && !deleted; s = s->parent) {
        deleted = s->object->DeleteOwn(name);
      }
      act.Push(deleted);
      return true;
    }
    case ActionCode::kGetProperty: {
      const double index = ToInteger(act.PopNumber());
      DisplayObject* clip = ResolveClipTarget(act, act.Pop());
      if (clip == nullptr || index < 0 || index >= std::size(kPropertyNames)) {
        act.Push(Value());
      } else {
        act.Push(GetMember(clip, kPropertyNames[static_cast<std::size_t>(index)]));
      }
      return true;
    }
    case ActionCode::kSetProperty: {
      Value v = act.Pop();
      const double index = ToInteger(act.PopNumber());
      DisplayObject* clip = ResolveClipTarget(act, act.Pop());
      if (clip != nullptr && index >= 0 && index < std::size(kPropertyNames)) {
        SetMember(clip, kPropertyNames[static_cast<std::size_t>(index)], v);
      }
      return true;
    }
    case ActionCode::kTargetPath: {
      auto* clip = dynamic_cast<DisplayObject*>(act.Pop().as_object());
      act.Push(clip ? Value(clip->TargetPath()) : Value());
      return true;
    }
    default: return true;  // Step sends only this family's codes here
  }
}

bool Interpreter::StepObjects(const swf::Action& action, Activation& act) {
  switch (action.code) {
    case ActionCode::kNewObject: {
      const Value ctor = GetVariable(act, ToString(act.Pop()));
      const auto args = act.PopArgs(act.PopNumber());
      act.Push(Construct(ctor, args));
      return true;
    }
    case ActionCode::kNewMethod: {
      const Value name = act.Pop();
      const Value object = act.Pop();
      const auto args = act.PopArgs(act.PopNumber());
      const std::string method = name.is_undefined() ? "" : ToString(name);
      act.Push(Construct(method.empty() ? object : GetMember(object.as_object(), method), args));
      return true;
    }
    case ActionCode::kInitObject: {
      const double count = std::clamp(ToInteger(act.PopNumber()), 0.0, 65535.0);
      Object* o = NewObject();
      for (int i = 0; i < static_cast<int>(count) && !act.stack.empty(); ++i) {
        Value v = act.Pop();
        const std::string name = ToString(act.Pop());
        if (o) o->SetOwn(name, v);
      }
      act.Push(Value(o));
      return true;
    }
    case ActionCode::kInitArray:
      act.Push(Value(NewArray(act.PopArgs(act.PopNumber()))));
      return true;
    case ActionCode::kCallFunction: {
      const std::string name = ToString(act.Pop());
      const auto args = act.PopArgs(act.PopNumber());
      const Value fn = GetVariable(act, name);
      act.Push(
          Call(fn, Value(static_cast<Object*>(act.target ? act.target : act.base_clip)), args));
      return true;
    }
    case ActionCode::kCallMethod: {
      const Value name = act.Pop();
      const Value object = act.Pop();
      const auto args = act.PopArgs(act.PopNumber());
      const std::string method = name.is_undefined() ? "" : ToString(name);
      if (method.empty()) {
        act.Push(Call(object, Value(), args));
      } else {
        act.Push(Call(GetMember(object.as_object(), method), object, args));
      }
      return true;
    }
    case ActionCode::kDefineFunction:
    case ActionCode::kDefineFunction2: {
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
        act.Push(Value(fn));
      } else {
        Object* holder = act.locals ? act.locals : static_cast<Object*>(act.base_clip);
        SetMember(holder, name, Value(fn));
      }
      return true;
    }
    case ActionCode::kInstanceOf: {
      Object* ctor = act.Pop().as_object();
      Object* o = act.Pop().as_object();
      const Object* prototype = ctor ? GetMember(ctor, "prototype").as_object() : nullptr;
      bool found = false;
      for (int hops = 0; o != nullptr && prototype != nullptr && hops < 64; ++hops) {
        o = o->proto;
        if (o == prototype) found = true;
      }
      act.Push(found);
      return true;
    }
    case ActionCode::kEnumerate:
    case ActionCode::kEnumerate2: {
      const Value v = act.Pop();
      Object* o = action.code == ActionCode::kEnumerate ? GetVariable(act, ToString(v)).as_object()
                                                        : v.as_object();
      act.Push(Value(Null{}));  // end marker
      if (o != nullptr) {
        for (const auto& key : o->OwnKeys()) act.Push(key);
        if (auto* clip = dynamic_cast<DisplayObject*>(o)) {
          for (const auto& [depth, child] : clip->children()) {
            if (!child->name.empty()) act.Push(child->name);
          }
        }
      }
      return true;
    }
    case ActionCode::kExtends: {
      Object* super_class = act.Pop().as_object();
      Object* sub_class = act.Pop().as_object();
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
    // Operands are consumed so the stack stays balanced; the effects are not ours.
    case ActionCode::kCastOp: {
      Value o = act.Pop();
      act.Pop();
      act.Push(o);
      return true;
    }
    case ActionCode::kImplementsOp: {
      act.Pop();
      act.PopArgs(act.PopNumber());
      return true;
    }
    default: return true;  // Step sends only this family's codes here
  }
}

}  // namespace velmora::player
