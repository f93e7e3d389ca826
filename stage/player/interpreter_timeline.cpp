// The interpreter's timeline actions (frames, play state, the target clip) and its
// host services (URLs, trace, time).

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

bool Interpreter::StepTimeline(const swf::Action& action, Activation& act) {
  switch (action.code) {
    case ActionCode::kNextFrame:
      if (auto* clip = act.TargetClip()) host_.GotoFrame(*clip, clip->current_frame() + 1, false);
      return true;
    case ActionCode::kPreviousFrame:
      if (auto* clip = act.TargetClip()) host_.GotoFrame(*clip, clip->current_frame() - 1, false);
      return true;
    case ActionCode::kPlay:
      if (auto* clip = act.TargetClip()) host_.SetPlaying(*clip, true);
      return true;
    case ActionCode::kStop:
      if (auto* clip = act.TargetClip()) host_.SetPlaying(*clip, false);
      return true;
    case ActionCode::kGotoFrame:
      if (const auto* op = std::get_if<swf::GotoFrameOp>(&action.operands)) {
        if (auto* clip = act.TargetClip()) host_.GotoFrame(*clip, op->frame + 1, false);
      }
      return true;
    case ActionCode::kGotoFrame2: {
      const auto* op = std::get_if<swf::GotoFrame2Op>(&action.operands);
      const Value frame = act.Pop();
      const int bias = op && op->scene_bias ? *op->scene_bias : 0;
      GotoValue(act, act.TargetClip(), frame, op && op->play, bias);
      return true;
    }
    case ActionCode::kGoToLabel:
      if (const auto* op = std::get_if<swf::StringOp>(&action.operands)) {
        if (auto* clip = act.TargetClip()) host_.GotoLabel(*clip, op->value, false);
      }
      return true;
    case ActionCode::kSetTarget:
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
    case ActionCode::kSetTarget2: {
      const Value t = act.Pop();
      if (t.is_string() && t.as_string().empty()) {
        act.target = act.base_clip;
        act.target_valid = true;
      } else {
        act.target = ResolveClipTarget(act, t);
        act.target_valid = act.target != nullptr;
      }
      return true;
    }
    case ActionCode::kWaitForFrame:
    case ActionCode::kWaitForFrame2:
      // A local movie is loaded whole: every frame is there, nothing is skipped.
      if (action.code == ActionCode::kWaitForFrame2) act.Pop();
      return true;
    // Operands are consumed so the stack stays balanced; the effects are not ours.
    case ActionCode::kCloneSprite: act.Pop(), act.Pop(), act.Pop(); return true;
    case ActionCode::kRemoveSprite:
    case ActionCode::kCall: act.Pop(); return true;
    case ActionCode::kStartDrag: {
      act.Pop();
      act.Pop();
      if (ToBoolean(act.Pop())) act.Pop(), act.Pop(), act.Pop(), act.Pop();
      return true;
    }
    default: return true;  // Step sends only this family's codes here
  }
}

bool Interpreter::StepHost(const swf::Action& action, Activation& act) {
  switch (action.code) {
    case ActionCode::kGetUrl:
      if (const auto* op = std::get_if<swf::GetUrlOp>(&action.operands)) {
        host_.GetUrl(op->url, op->target);
      }
      return true;
    case ActionCode::kGetUrl2: {
      const auto* op = std::get_if<swf::GetUrl2Op>(&action.operands);
      const std::string target = ToString(act.Pop());
      const std::string url = ToString(act.Pop());
      // Loading into a clip or loading variables would read the network: never done.
      if (op && !op->load_target && !op->load_variables) host_.GetUrl(url, target);
      return true;
    }
    case ActionCode::kTrace: host_.Trace(ToString(act.Pop())); return true;
    case ActionCode::kGetTime: act.Push(host_.Milliseconds()); return true;
    case ActionCode::kRandomNumber: {
      const double max = ToInteger(act.PopNumber());
      act.Push(max <= 0 ? 0.0 : std::floor(std::fmod(host_.Milliseconds() * 7919.0, max)));
      return true;
    }
    default: return true;  // Step sends only this family's codes here
  }
}

}  // namespace velmora::player
