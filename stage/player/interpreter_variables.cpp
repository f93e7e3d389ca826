// The interpreter's variable, member and property actions: variables and paths, members,
// deletion, the clip properties by index.

#include "stage/player/interpreter.h"

#include <iterator>
#include <string>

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

void Interpreter::BindVariables(Handlers& table) {
  table.Bind({ActionCode::kGetVariable},
             [](Interpreter& vm, const swf::Action&, Activation& act, Flow&) {
               act.Push(vm.GetVariable(act, ToString(act.Pop())));
               return true;
             });
  table.Bind({ActionCode::kSetVariable},
             [](Interpreter& vm, const swf::Action&, Activation& act, Flow&) {
               Value v = act.Pop();
               vm.SetVariable(act, ToString(act.Pop()), v);
               return true;
             });
  table.Bind({ActionCode::kDefineLocal, ActionCode::kDefineLocal2},
             [](Interpreter& vm, const swf::Action& action, Activation& act, Flow&) {
               Value v = action.code == ActionCode::kDefineLocal ? act.Pop() : Value();
               const std::string name = ToString(act.Pop());
               Object* holder = act.locals ? act.locals : static_cast<Object*>(act.base_clip);
               if (action.code == ActionCode::kDefineLocal2 && holder->HasOwn(name)) return true;
               vm.SetMember(holder, name, v);
               return true;
             });
  table.Bind({ActionCode::kGetMember},
             [](Interpreter& vm, const swf::Action&, Activation& act, Flow&) {
               const Value name = act.Pop();
               const Value object = act.Pop();
               if (object.is_string() && ToString(name) == "length") {
                 act.Push(static_cast<double>(object.as_string().size()));
               } else {
                 act.Push(vm.GetMember(object.as_object(), ToString(name)));
               }
               return true;
             });
  table.Bind({ActionCode::kSetMember},
             [](Interpreter& vm, const swf::Action&, Activation& act, Flow&) {
               Value v = act.Pop();
               const std::string name = ToString(act.Pop());
               vm.SetMember(act.Pop().as_object(), name, v);
               return true;
             });
  table.Bind({ActionCode::kDelete}, [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
    const std::string name = ToString(act.Pop());
    Object* o = act.Pop().as_object();
    act.Push(o != nullptr && o->DeleteOwn(name));
    return true;
  });
  table.Bind({ActionCode::kDelete2}, [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
    const std::string name = ToString(act.Pop());
    bool deleted = false;
    for (Scope* s = act.scope; s != nullptr && !deleted; s = s->parent) {
      deleted = s->object->DeleteOwn(name);
    }
    act.Push(deleted);
    return true;
  });
  table.Bind({ActionCode::kGetProperty},
             [](Interpreter& vm, const swf::Action&, Activation& act, Flow&) {
               const double index = ToInteger(act.PopNumber());
               DisplayObject* clip = vm.ResolveClipTarget(act, act.Pop());
               if (clip == nullptr || index < 0 || index >= std::size(kPropertyNames)) {
                 act.Push(Value());
               } else {
                 act.Push(vm.GetMember(clip, kPropertyNames[static_cast<std::size_t>(index)]));
               }
               return true;
             });
  table.Bind({ActionCode::kSetProperty},
             [](Interpreter& vm, const swf::Action&, Activation& act, Flow&) {
               Value v = act.Pop();
               const double index = ToInteger(act.PopNumber());
               DisplayObject* clip = vm.ResolveClipTarget(act, act.Pop());
               if (clip != nullptr && index >= 0 && index < std::size(kPropertyNames)) {
                 vm.SetMember(clip, kPropertyNames[static_cast<std::size_t>(index)], v);
               }
               return true;
             });
  table.Bind({ActionCode::kTargetPath},
             [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
               auto* clip = dynamic_cast<DisplayObject*>(act.Pop().as_object());
               act.Push(clip ? Value(clip->TargetPath()) : Value());
               return true;
             });
}

}  // namespace velmora::player
