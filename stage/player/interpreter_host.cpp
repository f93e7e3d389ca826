// The interpreter's host services: web addresses, trace, time, random numbers.

#include "stage/player/interpreter.h"

#include <cmath>
#include <string>

#include "stage/player/interpreter_activation.h"

namespace velmora::player {

using swf::ActionCode;

void Interpreter::BindHost(Handlers& table) {
  table.Bind({ActionCode::kGetUrl},
             [](Interpreter& vm, const swf::Action& action, Activation&, Flow&) {
               if (const auto* op = std::get_if<swf::GetUrlOp>(&action.operands)) {
                 vm.host_.GetUrl(op->url, op->target);
               }
               return true;
             });
  table.Bind({ActionCode::kGetUrl2},
             [](Interpreter& vm, const swf::Action& action, Activation& act, Flow&) {
               const auto* op = std::get_if<swf::GetUrl2Op>(&action.operands);
               const std::string target = ToString(act.Pop());
               const std::string url = ToString(act.Pop());
               // Loading into a clip or loading variables would read the network: never done.
               if (op && !op->load_target && !op->load_variables) vm.host_.GetUrl(url, target);
               return true;
             });
  table.Bind({ActionCode::kTrace}, [](Interpreter& vm, const swf::Action&, Activation& act, Flow&) {
    vm.host_.Trace(ToString(act.Pop()));
    return true;
  });
  table.Bind({ActionCode::kGetTime},
             [](Interpreter& vm, const swf::Action&, Activation& act, Flow&) {
               act.Push(vm.host_.Milliseconds());
               return true;
             });
  table.Bind(
      {ActionCode::kRandomNumber}, [](Interpreter& vm, const swf::Action&, Activation& act, Flow&) {
        const double max = ToInteger(act.PopNumber());
        act.Push(max <= 0 ? 0.0 : std::floor(std::fmod(vm.host_.Milliseconds() * 7919.0, max)));
        return true;
      });
  // Drawing quality is the player's own, and a note once started plays to its end: these
  // ask for nothing here.
  table.Bind({ActionCode::kToggleQuality, ActionCode::kStopSounds},
             [](Interpreter&, const swf::Action&, Activation&, Flow&) { return true; });
}

}  // namespace velmora::player
