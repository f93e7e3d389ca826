// The built-in objects: Object, Array, Math, Key, the movie clip methods and the global
// conversion functions. Only what movies like ours use; everything else reads undefined.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "stage/player/interpreter.h"

namespace velmora::player {

namespace {

Value Arg(std::span<const Value> args, std::size_t i) {
  return i < args.size() ? args[i] : Value();
}

double NumArg(std::span<const Value> args, std::size_t i) { return ToNumber(Arg(args, i)); }

struct KeyCode {
  const char* name;
  int code;
};
constexpr KeyCode kKeyCodes[] = {{"BACKSPACE", 8}, {"TAB", 9},       {"ENTER", 13},  {"SHIFT", 16},
                                 {"CONTROL", 17},  {"CAPSLOCK", 20}, {"ESCAPE", 27}, {"SPACE", 32},
                                 {"PGUP", 33},     {"PGDN", 34},     {"END", 35},    {"HOME", 36},
                                 {"LEFT", 37},     {"UP", 38},       {"RIGHT", 39},  {"DOWN", 40},
                                 {"INSERT", 45},   {"DELETEKEY", 46}};

}  // namespace

void Interpreter::InstallBuiltins() {
  object_proto_ = heap_.Make<Object>();
  function_proto_ = heap_.Make<Object>();
  function_proto_->proto = object_proto_;
  array_proto_ = NewObject();
  clip_proto_ = NewObject();
  globals_ = NewObject();

  auto method = [this](Object* holder, const char* name, NativeFunction fn) {
    holder->SetOwn(name, Value(NewNative(std::move(fn))));
  };

  // Object
  FunctionObject* object_ctor = NewNative([](Interpreter& vm, Value self, std::span<const Value>) {
    return self.is_object() ? self : Value(vm.NewObject());
  });
  object_ctor->SetOwn("prototype", Value(object_proto_));
  object_proto_->SetOwn("constructor", Value(object_ctor));
  object_ctor_ = Value(object_ctor);
  globals_->SetOwn("Object", object_ctor_);
  method(object_proto_, "toString", [](Interpreter&, Value self, std::span<const Value>) {
    return Value(self.is_object() ? self.as_object()->DefaultString() : ToString(self));
  });
  method(object_proto_, "valueOf",
         [](Interpreter&, Value self, std::span<const Value>) { return self; });
  method(object_proto_, "hasOwnProperty",
         [](Interpreter&, Value self, std::span<const Value> args) {
           Object* o = self.as_object();
           return Value(o != nullptr && o->HasOwn(ToString(Arg(args, 0))));
         });

  // Array
  FunctionObject* array_ctor =
      NewNative([](Interpreter& vm, Value self, std::span<const Value> args) {
        Object* a = self.as_object();
        if (a == nullptr) a = vm.NewArray({});
        if (a == nullptr) return Value();
        if (args.size() == 1 && args[0].is_number()) {
          a->SetOwn("length", Value(std::clamp(ToInteger(args[0].as_number()), 0.0, 4294967295.0)));
        } else {
          for (std::size_t i = 0; i < args.size(); ++i) a->SetOwn(std::to_string(i), args[i]);
          a->SetOwn("length", Value(static_cast<double>(args.size())));
        }
        return Value(a);
      });
  array_ctor->SetOwn("prototype", Value(array_proto_));
  array_ctor_ = Value(array_ctor);
  globals_->SetOwn("Array", array_ctor_);
  method(array_proto_, "push", [](Interpreter& vm, Value self, std::span<const Value> args) {
    Object* a = self.as_object();
    if (a == nullptr) return Value();
    double length = ToInteger(ToNumber(vm.GetMember(a, "length")));
    for (const Value& v : args) a->SetOwn(NumberToString(length++), v);
    a->SetOwn("length", Value(length));
    return Value(length);
  });
  method(array_proto_, "join", [](Interpreter& vm, Value self, std::span<const Value> args) {
    Object* a = self.as_object();
    if (a == nullptr) return Value("");
    const std::string sep = args.empty() || args[0].is_undefined() ? "," : ToString(args[0]);
    const double length = std::min(ToInteger(ToNumber(vm.GetMember(a, "length"))), 65536.0);
    std::string out;
    for (double i = 0; i < length; ++i) {
      const Value v = vm.GetMember(a, NumberToString(i));
      const std::string item = v.is_undefined() || v.is_null() ? std::string() : ToString(v);
      if (!vm.StringFits(out.size() + (i > 0 ? sep.size() : 0) + item.size())) return Value();
      if (i > 0) out += sep;
      out += item;
    }
    return Value(out);
  });
  Value join;
  array_proto_->GetOwn("join", join);
  array_proto_->SetOwn("toString", join);

  // Conversions
  method(globals_, "String", [](Interpreter&, Value, std::span<const Value> args) {
    return Value(args.empty() ? std::string() : ToString(args[0]));
  });
  method(globals_, "Number", [](Interpreter&, Value, std::span<const Value> args) {
    return Value(args.empty() ? 0.0 : ToNumber(args[0]));
  });
  method(globals_, "Boolean", [](Interpreter&, Value, std::span<const Value> args) {
    return Value(!args.empty() && ToBoolean(args[0]));
  });
  method(globals_, "isNaN", [](Interpreter&, Value, std::span<const Value> args) {
    return Value(std::isnan(NumArg(args, 0)));
  });
  method(globals_, "parseInt", [](Interpreter&, Value, std::span<const Value> args) {
    const std::string s = ToString(Arg(args, 0));
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    int radix = args.size() > 1 ? static_cast<int>(ToInteger(NumArg(args, 1))) : 10;
    if ((radix == 0 || radix == 16) && i + 1 < s.size() && s[i] == '0' &&
        (s[i + 1] == 'x' || s[i + 1] == 'X')) {
      radix = 16, i += 2;
    }
    if (radix == 0) radix = 10;
    if (radix < 2 || radix > 36) return Value(std::numeric_limits<double>::quiet_NaN());
    double value = 0;
    bool any = false;
    for (; i < s.size(); ++i) {
      const char c = s[i];
      int d = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'a' && c <= 'z' ? c - 'a' + 10
              : c >= 'A' && c <= 'Z' ? c - 'A' + 10
                                     : 99;
      if (d >= radix) break;
      value = value * radix + d, any = true;
    }
    if (!any) return Value(std::numeric_limits<double>::quiet_NaN());
    return Value(negative ? -value : value);
  });

  // Math
  Object* math = NewObject();
  globals_->SetOwn("Math", Value(math));
  math->SetOwn("PI", Value(std::numbers::pi));
  auto unary = [&](const char* name, double (*f)(double)) {
    method(math, name, [f](Interpreter&, Value, std::span<const Value> args) {
      return Value(f(NumArg(args, 0)));
    });
  };
  unary("abs", [](double x) { return std::fabs(x); });
  unary("floor", [](double x) { return std::floor(x); });
  unary("ceil", [](double x) { return std::ceil(x); });
  unary("round", [](double x) { return std::floor(x + 0.5); });
  unary("sqrt", [](double x) { return std::sqrt(x); });
  unary("sin", [](double x) { return std::sin(x); });
  unary("cos", [](double x) { return std::cos(x); });
  method(math, "pow", [](Interpreter&, Value, std::span<const Value> args) {
    return Value(std::pow(NumArg(args, 0), NumArg(args, 1)));
  });
  method(math, "min", [](Interpreter&, Value, std::span<const Value> args) {
    double r = std::numeric_limits<double>::infinity();
    for (const Value& v : args) {
      const double x = ToNumber(v);
      if (std::isnan(x)) return Value(x);
      r = std::min(r, x);
    }
    return Value(r);
  });
  method(math, "max", [](Interpreter&, Value, std::span<const Value> args) {
    double r = -std::numeric_limits<double>::infinity();
    for (const Value& v : args) {
      const double x = ToNumber(v);
      if (std::isnan(x)) return Value(x);
      r = std::max(r, x);
    }
    return Value(r);
  });
  method(math, "random", [](Interpreter& vm, Value, std::span<const Value>) {
    const double t = vm.host().Milliseconds();
    return Value(std::fmod(t * 0.6180339887 + 0.5, 1.0));
  });

  // Key
  Object* key = NewObject();
  globals_->SetOwn("Key", Value(key));
  for (const KeyCode& k : kKeyCodes) key->SetOwn(k.name, Value(k.code));
  method(key, "isDown", [](Interpreter& vm, Value, std::span<const Value> args) {
    const double code = ToInteger(NumArg(args, 0));
    return Value(code >= 0 && code < 256 && vm.host().IsKeyDown(static_cast<int>(code)));
  });
  method(key, "getCode", [](Interpreter& vm, Value, std::span<const Value>) {
    return Value(vm.host().LastKeyCode());
  });
  method(key, "addListener", [](Interpreter& vm, Value, std::span<const Value> args) {
    Object* o = Arg(args, 0).as_object();
    auto& list = vm.key_listeners_;
    if (o != nullptr && std::find(list.begin(), list.end(), o) == list.end()) list.push_back(o);
    return Value();
  });
  method(key, "removeListener", [](Interpreter& vm, Value, std::span<const Value> args) {
    Object* o = Arg(args, 0).as_object();
    auto& list = vm.key_listeners_;
    auto it = std::find(list.begin(), list.end(), o);
    if (it == list.end()) return Value(false);
    list.erase(it);
    return Value(true);
  });

  // Movie clips
  auto clip_of = [](const Value& self) { return dynamic_cast<DisplayObject*>(self.as_object()); };
  method(clip_proto_, "stop", [clip_of](Interpreter& vm, Value self, std::span<const Value>) {
    if (auto* c = clip_of(self)) vm.host().SetPlaying(*c, false);
    return Value();
  });
  method(clip_proto_, "play", [clip_of](Interpreter& vm, Value self, std::span<const Value>) {
    if (auto* c = clip_of(self)) vm.host().SetPlaying(*c, true);
    return Value();
  });
  auto goto_method = [clip_of](bool play) {
    return [clip_of, play](Interpreter& vm, Value self, std::span<const Value> args) {
      DisplayObject* c = clip_of(self);
      if (c == nullptr || args.empty()) return Value();
      const Value& frame = args[0];
      if (frame.is_string() && std::isnan(StringToNumber(frame.as_string()))) {
        vm.host().GotoLabel(*c, frame.as_string(), play);
      } else {
        const double n = ToNumber(frame);
        if (!std::isnan(n)) {
          vm.host().GotoFrame(*c, static_cast<int>(std::clamp(ToInteger(n), -1e6, 1e6)), play);
        }
      }
      return Value();
    };
  };
  method(clip_proto_, "gotoAndStop", goto_method(false));
  method(clip_proto_, "gotoAndPlay", goto_method(true));
  method(clip_proto_, "nextFrame", [clip_of](Interpreter& vm, Value self, std::span<const Value>) {
    if (auto* c = clip_of(self)) vm.host().GotoFrame(*c, c->current_frame() + 1, false);
    return Value();
  });
  method(clip_proto_, "prevFrame", [clip_of](Interpreter& vm, Value self, std::span<const Value>) {
    if (auto* c = clip_of(self)) vm.host().GotoFrame(*c, c->current_frame() - 1, false);
    return Value();
  });
  method(clip_proto_, "getBytesLoaded", [](Interpreter& vm, Value, std::span<const Value>) {
    return Value(vm.host().BytesLoaded());
  });
  method(clip_proto_, "getBytesTotal", [](Interpreter& vm, Value, std::span<const Value>) {
    return Value(vm.host().BytesTotal());
  });
  method(clip_proto_, "getDepth", [clip_of](Interpreter&, Value self, std::span<const Value>) {
    auto* c = clip_of(self);
    return c ? Value(c->depth()) : Value();
  });
  FunctionObject* clip_ctor =
      NewNative([](Interpreter&, Value, std::span<const Value>) { return Value(); });
  clip_ctor->SetOwn("prototype", Value(clip_proto_));
  globals_->SetOwn("MovieClip", Value(clip_ctor));
}

}  // namespace velmora::player
