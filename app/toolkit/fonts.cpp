#include "app/toolkit/fonts.h"

#include <string_view>

#if !defined(_WIN32)
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <mutex>
#endif

namespace velmora::toolkit {
namespace {

#if defined(_WIN32)
// Windows names its Chinese faces in Chinese only on a Chinese system; elsewhere the same
// faces (when installed) go by their English names.
struct FaceFallback {
  std::string_view face;
  std::string_view families;
};

constexpr FaceFallback kFaceFallbacks[] = {
    {"微软雅黑", "微软雅黑,Microsoft YaHei,Microsoft YaHei UI,SimHei,sans-serif"},
    {"仿宋", "仿宋,FangSong,仿宋_GB2312,FangSong_GB2312,KaiTi,SimSun,serif"},
    {"宋体", "宋体,SimSun,NSimSun,serif"},
};
#else
// No Debian font package names these faces, so without rules both would match a Latin
// sans and fall back glyph by glyph. Each maps to the closest installed styles: a modern
// sans with a real bold, and a Kai face (the nearest to FangSong with simplified glyphs).
constexpr const char* kAliases = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <alias binding="same">
    <family>微软雅黑</family>
    <prefer>
      <family>Noto Sans CJK SC</family>
      <family>WenQuanYi Micro Hei</family>
      <family>Noto Sans</family>
    </prefer>
  </alias>
  <alias binding="same">
    <family>仿宋</family>
    <prefer>
      <family>AR PL UKai CN</family>
      <family>Noto Serif CJK SC</family>
      <family>Noto Serif</family>
    </prefer>
  </alias>
</fontconfig>
)";
#endif

}  // namespace

void InstallFontAliases() {
#if !defined(_WIN32)
  static std::once_flag once;
  std::call_once(once, [] {
    FcInit();
    FcConfigParseAndLoadFromMemory(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(kAliases),
                                   FcTrue);
    // If pango has made its font map already, it must look at the rules again.
    PangoFontMap* map = pango_cairo_font_map_get_default();
    if (PANGO_IS_FC_FONT_MAP(map)) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
  });
#endif
}

std::string FaceFamilies(const std::string& face) {
#if defined(_WIN32)
  for (const FaceFallback& f : kFaceFallbacks) {
    if (f.face == face) return std::string(f.families);
  }
#endif
  return face;
}

}  // namespace velmora::toolkit
