#include "app/platform/window_scale.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velmora::platform {
namespace {

// The window record's outer size, frame included, at scale 1.
constexpr Size kOuter{752, 572};

struct Case {
  const char* what;
  const char* velmora_scale;  // null: unset
  const char* gdk_scale;
  const char* xft_dpi;  // the X resource, as XGetDefault gives it
  Size work_area;
  int scale;
  bool warns;  // with a line naming the VELMORA_SCALE it is about
};

// clang-format off
const Case kCases[] = {
    {"nothing set",                      nullptr, nullptr, nullptr,   {1920, 1080}, 1, false},
    {"96 dpi",                           nullptr, nullptr, "96",      {3840, 2160}, 1, false},
    {"125 %",                            nullptr, nullptr, "120",     {3840, 2160}, 1, false},
    {"nearer 1 than 2 in proportion",    nullptr, nullptr, "135",     {3840, 2160}, 1, false},
    {"nearer 2 than 1 in proportion",    nullptr, nullptr, "136",     {3840, 2160}, 2, false},
    {"150 % on a large screen",          nullptr, nullptr, "144",     {2560, 1440}, 2, false},
    {"150 % where 2 does not fit",       nullptr, nullptr, "144",     {1920, 1080}, 1, false},
    {"200 %",                            nullptr, nullptr, "192",     {3840, 2160}, 2, false},
    {"a decimal dpi",                    nullptr, nullptr, " 192.0 ", {3840, 2160}, 2, false},
    {"200 % on a panel's work area",     nullptr, nullptr, "192",     {2560, 1400}, 2, false},
    {"200 % just too low a work area",   nullptr, nullptr, "192",     {2560, 1143}, 1, false},
    {"200 % just too narrow",            nullptr, nullptr, "192",     {1503, 1600}, 1, false},
    {"200 % on a 1080p screen",          nullptr, nullptr, "192",     {1920, 1080}, 1, false},
    {"300 %",                            nullptr, nullptr, "288",     {3840, 2160}, 3, false},
    {"300 % lowered to what fits",       nullptr, nullptr, "288",     {2560, 1600}, 2, false},
    {"400 % lowered to what fits",       nullptr, nullptr, "384",     {3840, 2160}, 3, false},
    {"beyond the largest scale",         nullptr, nullptr, "960",     {7680, 4320}, 4, false},
    {"Xft.dpi not a number",             nullptr, nullptr, "big",     {3840, 2160}, 1, false},
    {"Xft.dpi negative",                 nullptr, nullptr, "-192",    {3840, 2160}, 1, false},
    {"Xft.dpi with a unit",              nullptr, nullptr, "192dpi",  {3840, 2160}, 1, false},
    {"GDK_SCALE wins over Xft.dpi",      nullptr, "2",     "96",      {3840, 2160}, 2, false},
    {"GDK_SCALE 1 over Xft.dpi 192",     nullptr, "1",     "192",     {3840, 2160}, 1, false},
    {"GDK_SCALE fitted too",             nullptr, "3",     nullptr,   {2560, 1600}, 2, false},
    {"GDK_SCALE 0 is no scale",          nullptr, "0",     "192",     {3840, 2160}, 2, false},
    {"GDK_SCALE not whole",              nullptr, "1.5",   "192",     {3840, 2160}, 2, false},
    {"VELMORA_SCALE over the desktop",   "1",     "2",     "192",     {3840, 2160}, 1, false},
    {"VELMORA_SCALE taken as given",     "2",     nullptr, nullptr,   {1920, 1080}, 2, true},
    {"VELMORA_SCALE that fits, quietly", "2",     nullptr, nullptr,   {1504, 1144}, 2, false},
    {"VELMORA_SCALE up to the largest",  "4",     nullptr, nullptr,   {1280, 1024}, 4, true},
    {"VELMORA_SCALE 4 on a large screen","4",     nullptr, nullptr,   {3840, 2400}, 4, false},
    {"VELMORA_SCALE empty is unset",     "",      nullptr, "192",     {3840, 2160}, 2, false},
    {"VELMORA_SCALE 0 refused",          "0",     nullptr, "192",     {3840, 2160}, 2, true},
    {"VELMORA_SCALE negative refused",   "-2",    nullptr, "192",     {3840, 2160}, 2, true},
    {"VELMORA_SCALE not whole refused",  "1.5",   nullptr, nullptr,   {3840, 2160}, 1, true},
    {"VELMORA_SCALE a word refused",     "two",   nullptr, "192",     {3840, 2160}, 2, true},
    {"VELMORA_SCALE too large refused",  "5",     nullptr, "192",     {3840, 2160}, 2, true},
    {"VELMORA_SCALE huge refused",       "99999999999999999999", nullptr, nullptr, {3840, 2160}, 1, true},
    {"VELMORA_SCALE blank refused",      " 2",    nullptr, "192",     {1920, 1080}, 1, true},
};
// clang-format on

TEST(WindowScale, ChosenFromTheDesktopOrVelmoraScaleAndFittedToTheWorkArea) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const ScaleChoice choice = ChooseWindowScale(
        c.velmora_scale, X11DesktopScale(c.gdk_scale, c.xft_dpi), kOuter, c.work_area);
    EXPECT_EQ(choice.scale, c.scale);
    EXPECT_EQ(!choice.warning.empty(), c.warns) << choice.warning;
    if (c.warns) {
      // The line names the value refused, so the user sees which setting to mend.
      EXPECT_NE(choice.warning.find(std::string("VELMORA_SCALE=") + c.velmora_scale),
                std::string::npos)
          << choice.warning;
    }
  }
}

TEST(WindowScale, NearestInProportionAtEveryStep) {
  // Between n and n + 1 the boundary is their geometric mean: sqrt(2), sqrt(6), sqrt(12).
  struct Step {
    double factor;
    int scale;
  };
  for (const Step& s : {Step{0.5, 1}, Step{1.41, 1}, Step{1.42, 2}, Step{2.44, 2}, Step{2.45, 3},
                        Step{3.46, 3}, Step{3.47, 4}, Step{12.0, 4}}) {
    EXPECT_EQ(NearestScale(s.factor), s.scale) << s.factor;
  }
}

TEST(WindowScale, AWindowsMonitorDpiGoesThroughTheSameChoice) {
  // 144 dpi, the common 150 % of a 1920 x 1080 laptop: the window at 2 would be 1504 x 1144.
  EXPECT_EQ(ChooseWindowScale(nullptr, 144 / kBaseDpi, kOuter, {1920, 1040}).scale, 1);
  EXPECT_EQ(ChooseWindowScale(nullptr, 144 / kBaseDpi, kOuter, {2560, 1400}).scale, 2);
}

}  // namespace
}  // namespace velmora::platform
