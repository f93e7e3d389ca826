// The main window's scale: how many device pixels each pixel of the window record takes, a
// whole number, chosen from what the desktop asks for (or from VELMORA_SCALE) and fitted to
// the screen's work area. Pure: each backend reads its desktop's settings and hands them here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/platform/platform.h"

namespace velmora::platform {

// The largest scale: 2984 x 2172 pixels of window, a 26 MB canvas, already more than most
// screens hold; anything larger is refused rather than made.
inline constexpr int kLargestScale = 4;
// The pixels per inch at which a desktop draws at its own size, scale 1.
inline constexpr double kBaseDpi = 96.0;

// The desktop's scale factor on X11: GDK_SCALE when it is a positive whole number (what GTK
// programs draw at), else Xft.dpi over 96 (the X resource the desktop sets with its text
// and window scaling); nothing when neither says anything usable. Either may be null.
std::optional<double> X11DesktopScale(const char* gdk_scale, const char* xft_dpi);

// The whole scale nearest in proportion to the desktop's factor: 1.5 gives 2 (a third too
// large rather than a third too small), 1.25 gives 1, 1.75 gives 2; from 1 to kLargestScale.
int NearestScale(double factor);

// VELMORA_SCALE read as a scale: a whole number from 1 to kLargestScale, nothing otherwise.
std::optional<int> ParseScale(std::string_view text);

struct ScaleChoice {
  int scale = 1;
  std::string warning;  // a line for standard error, without its "velmora: "; empty for none
  bool operator==(const ScaleChoice&) const = default;
};

// The window's scale. `velmora_scale` (VELMORA_SCALE; null or empty: unset) is taken as the
// user gives it, with a warning where the window then does not fit `work_area`; a value
// that is not a scale is refused with a warning and the detection used. Detected, the
// scale nearest the desktop's `factor` (nothing: 1) is lowered until a window of `outer`
// pixels at scale 1, frame included, fits that many times over into `work_area`; never
// below 1.
ScaleChoice ChooseWindowScale(const char* velmora_scale, std::optional<double> factor, Size outer,
                              Size work_area);

}  // namespace velmora::platform
