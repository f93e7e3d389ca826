#include "app/platform/window_scale.h"

#include <charconv>
#include <cmath>

namespace velmora::platform {
namespace {

std::string_view Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// The whole text as a number, in the C locale's notation whatever the user's is.
template <typename Number>
std::optional<Number> NumberIn(std::string_view text) {
  text = Trimmed(text);
  Number value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> X11DesktopScale(const char* gdk_scale, const char* xft_dpi) {
  if (gdk_scale != nullptr) {
    if (const std::optional<long> whole = NumberIn<long>(gdk_scale); whole && *whole > 0) {
      return static_cast<double>(*whole);
    }
  }
  if (xft_dpi != nullptr) {
    const std::optional<double> dpi = NumberIn<double>(xft_dpi);
    if (dpi && std::isfinite(*dpi) && *dpi > 0) return *dpi / kBaseDpi;
  }
  return std::nullopt;
}

int NearestScale(double factor) {
  if (!(factor > 1)) return 1;  // NaN too
  if (factor >= kLargestScale) return kLargestScale;
  // Between n and n + 1 the nearer in proportion is n below their geometric mean.
  const int below = static_cast<int>(std::floor(factor));
  return factor < std::sqrt(static_cast<double>(below) * (below + 1)) ? below : below + 1;
}

std::optional<int> ParseScale(std::string_view text) {
  // Digits only: "2.5", "+2" or " 2" are no whole number a user meant plainly.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  const std::optional<long> value = NumberIn<long>(text);
  if (!value || *value < 1 || *value > kLargestScale) return std::nullopt;
  return static_cast<int>(*value);
}

ScaleChoice ChooseWindowScale(const char* velmora_scale, std::optional<double> factor, Size outer,
                              Size work_area) {
  ScaleChoice choice;
  const auto fits = [&](int scale) {
    return outer.width * scale <= work_area.width && outer.height * scale <= work_area.height;
  };
  if (velmora_scale != nullptr && *velmora_scale != '\0') {
    if (const std::optional<int> asked = ParseScale(velmora_scale)) {
      // The user's choice stands, but a window larger than the screen is said to be one.
      choice.scale = *asked;
      if (!fits(*asked)) {
        choice.warning = std::string("VELMORA_SCALE=") + velmora_scale + " makes the window " +
                         std::to_string(outer.width * *asked) + " x " +
                         std::to_string(outer.height * *asked) +
                         " pixels, larger than the screen's work area of " +
                         std::to_string(work_area.width) + " x " + std::to_string(work_area.height);
      }
      return choice;
    }
    choice.warning = std::string("VELMORA_SCALE=") + velmora_scale +
                     " is not a whole number from 1 to " + std::to_string(kLargestScale) +
                     ": the desktop's scale is used";
  }
  int scale = factor ? NearestScale(*factor) : 1;
  while (scale > 1 && !fits(scale)) --scale;
  choice.scale = scale;
  return choice;
}

}  // namespace velmora::platform
