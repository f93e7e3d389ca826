#pragma once
// Reading SVG attributes for the converter: numbers, transforms, colours, the paint state
// an element inherits, and the subset of elements and attributes accepted. A fault throws
// a Failure naming the element and the attribute, which svg_to_shape turns into an Error.

#include <charconv>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <pugixml.hpp>

#include "stage/movie/svg/curves.h"

namespace velmora::movie::svg {

// An error about one element, or one of its attributes.
struct Failure {
  std::string what;
  std::ptrdiff_t offset = 0;
};

[[noreturn]] void Fail(const pugi::xml_node& node, std::string_view attribute,
                       const std::string& message);

// Numbers, separators and arc flags of path data, point lists and transform lists.
class Scanner {
 public:
  explicit Scanner(std::string_view s) : s_(s) {}

  void SkipSeparators() {
    while (pos_ < s_.size() && (is_space(s_[pos_]) || s_[pos_] == ',')) ++pos_;
  }
  void SkipSpaces() {
    while (pos_ < s_.size() && is_space(s_[pos_])) ++pos_;
  }
  bool Done() {
    SkipSeparators();
    return pos_ >= s_.size();
  }
  char Peek() const { return pos_ < s_.size() ? s_[pos_] : '\0'; }
  void Advance() { ++pos_; }
  bool AtNumber() {
    SkipSeparators();
    char c = Peek();
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
  }
  std::optional<double> Number() {
    SkipSeparators();
    const char* begin = s_.data() + pos_;
    const char* end = s_.data() + s_.size();
    if (begin < end && *begin == '+') ++begin;
    double v = 0;
    auto [ptr, ec] = std::from_chars(begin, end, v);
    if (ec != std::errc() || !std::isfinite(v)) return std::nullopt;
    pos_ = static_cast<std::size_t>(ptr - s_.data());
    return v;
  }
  // An arc flag: a single 0 or 1, which may run straight into the next number.
  std::optional<bool> Flag() {
    SkipSeparators();
    char c = Peek();
    if (c != '0' && c != '1') return std::nullopt;
    ++pos_;
    return c == '1';
  }
  std::string_view Rest() const { return s_.substr(pos_); }

 private:
  static bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  std::string_view s_;
  std::size_t pos_ = 0;
};

// A length or number attribute ("12", "12px").
double ParseNumber(const pugi::xml_node& node, const char* name, std::string_view text);
std::optional<double> NumberAttr(const pugi::xml_node& node, const char* name);
double NumberAttr(const pugi::xml_node& node, const char* name, double fallback);
// A number or a percentage, clamped to 0..1.
double OpacityAttr(const pugi::xml_node& node, const char* name, double fallback);

// A transform list, as one matrix.
Affine ParseTransform(const pugi::xml_node& node, const char* name);

struct Colour {
  double r = 0, g = 0, b = 0;  // 0..255
};

Colour ParseColour(const pugi::xml_node& node, const char* name, std::string_view text);

struct Paint {
  enum class Kind { kNone, kColour, kGradient };
  Kind kind = Kind::kNone;
  Colour colour;
  std::string gradient_id;
  pugi::xml_node source;  // the element that set it, for messages
};

struct Style {
  Paint fill{Paint::Kind::kColour, {}, {}, {}};
  Paint stroke;
  double fill_opacity = 1;
  double stroke_opacity = 1;
  double opacity = 1;  // the product of every `opacity` on the way down
  double stroke_width = 1;
  bool evenodd = false;
};

// The presentation attributes of `node` applied over the inherited `s`.
void ApplyPresentation(const pugi::xml_node& node, Style& s);

// Refuses an element or an attribute outside the subset.
void CheckAttributes(const pugi::xml_node& node);

}  // namespace velmora::movie::svg
