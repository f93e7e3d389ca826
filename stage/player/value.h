#pragma once
// The interpreter's value: undefined, null, boolean, number, string or a reference to an
// object (plain objects, functions and display objects are all objects). Objects live in
// the Heap, which owns them for the player's lifetime, so a value holds a plain pointer.

#include <cstdint>
#include <string>
#include <variant>

namespace velmora::player {

class Object;

struct Undefined {
  bool operator==(const Undefined&) const = default;
};
struct Null {
  bool operator==(const Null&) const = default;
};

class Value {
 public:
  Value() = default;
  Value(Undefined) {}                           // NOLINT: values convert naturally
  Value(Null) : v_(Null{}) {}                   // NOLINT
  Value(bool b) : v_(b) {}                      // NOLINT
  Value(double d) : v_(d) {}                    // NOLINT
  Value(int i) : v_(static_cast<double>(i)) {}  // NOLINT
  Value(std::string s) : v_(std::move(s)) {}    // NOLINT
  Value(const char* s) : v_(std::string(s)) {}  // NOLINT
  Value(Object* o) : v_(o) {                    // NOLINT
    if (o == nullptr) v_ = Null{};
  }

  bool is_undefined() const { return v_.index() == 0; }
  bool is_null() const { return v_.index() == 1; }
  bool is_bool() const { return v_.index() == 2; }
  bool is_number() const { return v_.index() == 3; }
  bool is_string() const { return v_.index() == 4; }
  bool is_object() const { return v_.index() == 5; }

  bool as_bool() const { return std::get<bool>(v_); }
  double as_number() const { return std::get<double>(v_); }
  const std::string& as_string() const { return std::get<std::string>(v_); }
  Object* as_object() const { return is_object() ? std::get<Object*>(v_) : nullptr; }

  bool operator==(const Value&) const = default;  // identity for objects

 private:
  std::variant<Undefined, Null, bool, double, std::string, Object*> v_;
};

// The AVM1 conversions of a version 7+ movie (undefined and null become NaN, not 0).
// Objects convert through the small set of rules our objects need: a display object's
// string is its target path, a function's "[type Function]", any other "[object Object]".
double ToNumber(const Value& v);
bool ToBoolean(const Value& v);
std::string ToString(const Value& v);
double StringToNumber(const std::string& s);
// Shortest decimal form with at most 15 significant digits, as the player prints numbers:
// 3 → "3", 0.1 + 0.2 → "0.3", 1e21 → "1e+21", NaN → "NaN".
std::string NumberToString(double d);
// int(): truncation toward zero; NaN and infinities give 0.
double ToInteger(double d);
int32_t ToInt32(double d);
std::string TypeOf(const Value& v);

// Abstract (==) and strict (===) equality; objects compare by identity.
bool LooseEquals(const Value& a, const Value& b);
bool StrictEquals(const Value& a, const Value& b);

}  // namespace velmora::player
