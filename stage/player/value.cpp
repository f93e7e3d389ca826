#include "stage/player/value.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "stage/player/object.h"

namespace velmora::player {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

double StringToNumber(const std::string& s) {
  std::size_t begin = 0;
  std::size_t end = s.size();
  while (begin < end && IsSpace(s[begin])) ++begin;
  while (end > begin && IsSpace(s[end - 1])) --end;
  if (begin == end) return kNaN;
  std::string t = s.substr(begin, end - begin);
  // Hexadecimal integers are numbers in version 5+ movies.
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    double value = 0;
    for (std::size_t i = 2; i < t.size(); ++i) {
      const char c = t[i];
      int digit = 0;
      if (c >= '0' && c <= '9') digit = c - '0';
      else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      else return kNaN;
      value = value * 16 + digit;
    }
    return value;
  }
  if (t == "Infinity" || t == "+Infinity") return std::numeric_limits<double>::infinity();
  if (t == "-Infinity") return -std::numeric_limits<double>::infinity();
  // Only decimal notation: strtod would also take "inf", "nan" and hex floats.
  for (char c : t) {
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == 'e' || c == 'E' ||
          c == '+' || c == '-')) {
      return kNaN;
    }
  }
  char* stop = nullptr;
  const double value = std::strtod(t.c_str(), &stop);
  if (stop != t.c_str() + t.size()) return kNaN;
  return value;
}

double ToNumber(const Value& v) {
  if (v.is_number()) return v.as_number();
  if (v.is_bool()) return v.as_bool() ? 1.0 : 0.0;
  if (v.is_string()) return StringToNumber(v.as_string());
  return kNaN;  // undefined, null and objects
}

bool ToBoolean(const Value& v) {
  if (v.is_bool()) return v.as_bool();
  if (v.is_number()) return !std::isnan(v.as_number()) && v.as_number() != 0;
  if (v.is_string()) return !v.as_string().empty();
  return v.is_object();
}

std::string NumberToString(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  if (d == 0) return "0";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.15g", d);
  std::string s = buffer;
  // printf writes "1e+21" as "1e+21" but "1e-07" with a padded exponent.
  const auto e = s.find('e');
  if (e != std::string::npos) {
    std::string mantissa = s.substr(0, e);
    std::string exponent = s.substr(e + 1);
    const char sign = exponent[0];
    std::string digits = exponent.substr(1);
    while (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
    s = mantissa + "e" + sign + digits;
  }
  return s;
}

std::string ToString(const Value& v) {
  if (v.is_string()) return v.as_string();
  if (v.is_number()) return NumberToString(v.as_number());
  if (v.is_bool()) return v.as_bool() ? "true" : "false";
  if (v.is_undefined()) return "undefined";
  if (v.is_null()) return "null";
  return v.as_object()->DefaultString();
}

double ToInteger(double d) {
  if (std::isnan(d) || std::isinf(d)) return 0;
  return std::trunc(d);
}

int32_t ToInt32(double d) {
  if (std::isnan(d) || std::isinf(d)) return 0;
  const double m = std::fmod(std::trunc(d), 4294967296.0);
  const double u = m < 0 ? m + 4294967296.0 : m;
  const auto bits = static_cast<uint32_t>(u);
  return static_cast<int32_t>(bits);
}

std::string TypeOf(const Value& v) {
  if (v.is_undefined()) return "undefined";
  if (v.is_null()) return "null";
  if (v.is_bool()) return "boolean";
  if (v.is_number()) return "number";
  if (v.is_string()) return "string";
  const Object* o = v.as_object();
  if (o->is_display_object()) return "movieclip";
  if (o->is_function()) return "function";
  return "object";
}

bool StrictEquals(const Value& a, const Value& b) {
  if (a.is_number() && b.is_number()) return a.as_number() == b.as_number();  // NaN != NaN
  return a == b;
}

bool LooseEquals(const Value& a, const Value& b) {
  const bool a_nullish = a.is_undefined() || a.is_null();
  const bool b_nullish = b.is_undefined() || b.is_null();
  if (a_nullish || b_nullish) return a_nullish && b_nullish;
  if (a.is_object() && b.is_object()) return a.as_object() == b.as_object();
  if (a.is_string() && b.is_string()) return a.as_string() == b.as_string();
  if (a.is_bool() && b.is_bool()) return a.as_bool() == b.as_bool();
  // An object against a primitive compares its string form, as a primitive would.
  if (a.is_object()) return LooseEquals(Value(a.as_object()->DefaultString()), b);
  if (b.is_object()) return LooseEquals(a, Value(b.as_object()->DefaultString()));
  return ToNumber(a) == ToNumber(b);
}

}  // namespace velmora::player
