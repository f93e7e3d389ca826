#include "app/toolkit/fonts.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <mutex>

namespace velmora::toolkit {
namespace {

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

}  // namespace

void InstallFontAliases() {
  static std::once_flag once;
  std::call_once(once, [] {
    FcInit();
    FcConfigParseAndLoadFromMemory(FcConfigGetCurrent(),
                                   reinterpret_cast<const FcChar8*>(kAliases), FcTrue);
    // If pango has made its font map already, it must look at the rules again.
    PangoFontMap* map = pango_cairo_font_map_get_default();
    if (PANGO_IS_FC_FONT_MAP(map)) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
  });
}

}  // namespace velmora::toolkit
