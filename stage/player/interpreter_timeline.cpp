// The interpreter's timeline actions: frames, play state, the target clip.

#include "stage/player/interpreter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "stage/player/interpreter_activation.h"

namespace velmora::player {

using swf::ActionCode;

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

void Interpreter::BindTimeline(Handlers& table) {
  table.Bind({ActionCode::kNextFrame},
             [](Interpreter& vm, const swf::Action&, Activation& act, Flow&) {
               if (auto* clip = act.TargetClip())
                 vm.host_.GotoFrame(*clip, clip->current_frame() + 1, false);
               return true;
             });
  table.Bind({ActionCode::kPreviousFrame},
             [](Interpreter& vm, const swf::Action&, Activation& act, Flow&) {
               if (auto* clip = act.TargetClip())
                 vm.host_.GotoFrame(*clip, clip->current_frame() - 1, false);
               return true;
             });
  table.Bind({ActionCode::kPlay}, [](Interpreter& vm, const swf::Action&, Activation& act, Flow&) {
    if (auto* clip = act.TargetClip()) vm.host_.SetPlaying(*clip, true);
    return true;
  });
  table.Bind({ActionCode::kStop}, [](Interpreter& vm, const swf::Action&, Activation& act, Flow&) {
    if (auto* clip = act.TargetClip()) vm.host_.SetPlaying(*clip, false);
    return true;
  });
  table.Bind({ActionCode::kGotoFrame},
             [](Interpreter& vm, const swf::Action& action, Activation& act, Flow&) {
               if (const auto* op = std::get_if<swf::GotoFrameOp>(&action.operands)) {
                 if (auto* clip = act.TargetClip()) vm.host_.GotoFrame(*clip, op->frame + 1, false);
               }
               return true;
             });
  table.Bind({ActionCode::kGotoFrame2},
             [](Interpreter& vm, const swf::Action& action, Activation& act, Flow&) {
               const auto* op = std::get_if<swf::GotoFrame2Op>(&action.operands);
               const Value frame = act.Pop();
               const int bias = op && op->scene_bias ? *op->scene_bias : 0;
               vm.GotoValue(act, act.TargetClip(), frame, op && op->play, bias);
               return true;
             });
  table.Bind({ActionCode::kGoToLabel},
             [](Interpreter& vm, const swf::Action& action, Activation& act, Flow&) {
               if (const auto* op = std::get_if<swf::StringOp>(&action.operands)) {
                 if (auto* clip = act.TargetClip()) vm.host_.GotoLabel(*clip, op->value, false);
               }
               return true;
             });
  table.Bind({ActionCode::kSetTarget},
             [](Interpreter& vm, const swf::Action& action, Activation& act, Flow&) {
               if (const auto* op = std::get_if<swf::StringOp>(&action.operands)) {
                 if (op->value.empty()) {
                   act.target = act.base_clip;
                   act.target_valid = true;
                 } else {
                   act.target = dynamic_cast<DisplayObject*>(vm.ResolvePath(act, op->value));
                   act.target_valid = act.target != nullptr;
                 }
               }
               return true;
             });
  table.Bind({ActionCode::kSetTarget2},
             [](Interpreter& vm, const swf::Action&, Activation& act, Flow&) {
               const Value t = act.Pop();
               if (t.is_string() && t.as_string().empty()) {
                 act.target = act.base_clip;
                 act.target_valid = true;
               } else {
                 act.target = vm.ResolveClipTarget(act, t);
                 act.target_valid = act.target != nullptr;
               }
               return true;
             });
  table.Bind({ActionCode::kWaitForFrame, ActionCode::kWaitForFrame2},
             [](Interpreter&, const swf::Action& action, Activation& act, Flow&) {
               // A local movie is loaded whole: every frame is there, nothing is skipped.
               if (action.code == ActionCode::kWaitForFrame2) act.Pop();
               return true;
             });
  // Operands are consumed so the stack stays balanced; the effects are not ours.
  table.Bind({ActionCode::kCloneSprite},
             [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
               act.Pop(), act.Pop(), act.Pop();
               return true;
             });
  table.Bind({ActionCode::kRemoveSprite, ActionCode::kCall},
             [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
               act.Pop();
               return true;
             });
  table.Bind({ActionCode::kStartDrag},
             [](Interpreter&, const swf::Action&, Activation& act, Flow&) {
               act.Pop();
               act.Pop();
               if (ToBoolean(act.Pop())) act.Pop(), act.Pop(), act.Pop(), act.Pop();
               return true;
             });
  // No drag is ever under way (StartDrag only keeps the stack balanced).
  table.Bind({ActionCode::kEndDrag},
             [](Interpreter&, const swf::Action&, Activation&, Flow&) { return true; });
}

}  // namespace velmora::player
