#pragma once
// The loading screen's credit group and signature: the credit drawing (1) with its caption
// (4) in the font record "宋体" (2) that carries just the caption's glyphs, a second
// "宋体" record without glyphs (3), and the foot artwork (8). The drawings and the glyphs
// are outlines of real fonts, made by tools/loading-caption into assets/stage/loading/.

#include <cstdint>
#include <string>
#include <string_view>

#include "stage/swf/result.h"
#include "stage/swf/tags.h"

namespace velmora::movie {

// Six characters crediting the movie's maker; the font record holds exactly their glyphs.
inline constexpr std::u16string_view kCreditCaption = u"维尔莫拉钢琴";
inline constexpr std::string_view kSongTi = "宋体";

struct CreditArt {
  swf::DefineShape drawing;       // 1
  swf::DefineFont2 caption_font;  // 2
  swf::DefineFont2 device_font;   // 3
  swf::DefineText caption;        // 4
  swf::CsmTextSettings caption_settings;
  swf::DefineShape foot;  // 8
};

// From the files in `loading_dir` (credit.svg, caption_font.svg, foot.svg).
swf::Result<CreditArt> MakeCreditArt(const std::string& loading_dir);

// "宋体" as a system font: no glyphs, so a player draws with its own.
swf::DefineFont2 DeviceFont(uint16_t id);

}  // namespace velmora::movie
