// The interpreter's objects and functions: construction, calls, definitions, prototypes,
// enumeration.

#include "stage/player/interpreter.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "stage/player/interpreter_activation.h"

namespace velmora::player {

using swf::ActionCode;

void Interpreter::BindObjects(Handlers& table) {
  table.Bind({ActionCode::kNewObject},
             [](Interpreter& vm, const swf::Action&, Activation& act, Flow&) {
               const Value ctor = vm.GetVariable(act, ToString(act.Pop()));
               const auto args = act.PopArgs(act.PopNumber());
               act.Push(vm.Construct(ctor, args));
               return true;
             });
  table.Bind(
      {ActionCode::kNewMethod}, [](Interpreter& vm, const swf::Action&, Activation& act, Flow&) {
        const Value name = act.Pop();
        const Value object = act.Pop();
        const auto args = act.PopArgs(act.PopNumber());
        const std::string method = name.is_undefined() ? "" : ToString(name);
        act.Push(
            vm.Construct(method.empty() ? object : vm.GetMember(object.as_object(), method), args));
        return true;
      });
  table.Bind({ActionCode::kInitObject},
             [](Interpreter& vm, const swf::Action&, Activation& act, Flow&) {
               const double count = std::clamp(ToInteger(act.PopNumber()), 0.0, 65535.0);
               Object* o = vm.NewObject();
               for (int i = 0; i < static_cast<int>(count) && !act.stack.empty(); ++i) {
                 Value v = act.Pop();
                 const std::string name = ToString(act.Pop());
                 if (o) o->SetOwn(name, v);
               }
               act.Push(Value(o));
               return true;
             });
  table.Bind({ActionCode::kInitArray},
             [](Interpreter& vm, const swf::Action&, Activation& act, Flow&) {
               act.Push(Value(vm.NewArray(act.PopArgs(act.PopNumber()))));
               return true;
             });
  table.Bind({ActionCode::kCallFunction},
             [](Interpreter& vm, const swf::Action&, Activation& act, Flow&) {
               const std::string name = ToString(act.Pop());
               const auto args = act.PopArgs(act.PopNumber());
               const Value fn = vm.GetVariable(act, name);
               act.Push(vm.Call(
                   fn, Value(static_cast<Object*>(act.target ? act.target : act.base_clip)), args));
               return true;
             });
  table.Bind({ActionCode::kCallMethod},
             [](Interpreter& vm, const swf::Action&, Activation& act, Flow&) {
               const Value name = act.Pop();
               const Value object = act.Pop();
               const auto args = act.PopArgs(act.PopNumber());
               const std::string method = name.is_undefined() ? "" : ToString(name);
               if (method.empty()) {
                 act.Push(vm.Call(object, Value(), args));
               } else {
                 act.Push(vm.Call(vm.GetMember(object.as_object(), method), object, args));
               }
               return true;
             });
  table.Bind({ActionCode::kDefineFunction, ActionCode::kDefineFunction2},
             [](Interpreter& vm, const swf::Action& action, Activation& act, Flow&) {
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
               FunctionObject* fn = vm.heap_.Make<FunctionObject>(std::move(f));
               if (fn == nullptr) {
                 vm.Abort("out of memory");
                 return false;
               }
               fn->proto = vm.function_proto_;
               if (Object* prototype = vm.NewObject()) {
                 prototype->SetOwn("constructor", Value(fn));
                 fn->SetOwn("prototype", Value(prototype));
               }
               if (name.empty()) {
                 act.Push(Value(fn));
               } else {
                 Object* holder = act.locals ? act.locals : static_cast<Object*>(act.base_clip);
                 vm.SetMember(holder, name, Value(fn));
               }
               return true;
             });
  table.Bind(
      {ActionCode::kInstanceOf}, [](Interpreter& vm, const swf::Action&, Activation& act, Flow&) {
        Object* ctor = act.Pop().as_object();
        Object* o = act.Pop().as_object();
        const Object* prototype = ctor ? vm.GetMember(ctor, "prototype").as_object() : nullptr;
        bool found = false;
        for (int hops = 0; o != nullptr && prototype != nullptr && hops < 64; ++hops) {
          o = o->proto;
          if (o == prototype) found = true;
        }
        act.Push(found);
        return true;
      });
  table.Bind({ActionCode::kEnumerate, ActionCode::kEnumerate2},
             [](Interpreter& vm, const swf::Action& action, Activation& act, Flow&) {
               const Value v = act.Pop();
               Object* o = action.code == ActionCode::kEnumerate
                               ? vm.GetVariable(act, ToString(v)).as_object()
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
             });
  table.Bind({ActionCode::kExtends},
             [](Interpreter& vm, const swf::Action&, Activation& act, Flow&) {
               Object* super_class = act.Pop().as_object();
               Object* sub_class = act.Pop().as_object();
               if (super_class && sub_class) {
                 Object* prototype = vm.NewObject();
                 if (prototype) {
                   prototype->proto = vm.GetMember(super_class, "prototype").as_object();
                   prototype->SetOwn("constructor", Value(super_class));
                   sub_class->SetOwn("prototype", Value(prototype));
                 }
               }
               return true;
             });
  // Operands are consumed so the stack stays balanced; the effects are not ours.
  table.Bind({ActionCode::kCastOp}, [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
    Value o = act.Pop();
    act.Pop();
    act.Push(o);
    return true;
  });
  table.Bind({ActionCode::kImplementsOp},
             [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
               act.Pop();
               act.PopArgs(act.PopNumber());
               return true;
             });
}

}  // namespace velmora::player
