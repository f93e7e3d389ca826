#include "stage/movie/credit_art.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "stage/movie/stage_art.h"
#include "stage/movie/svg/svg_font.h"

namespace velmora::movie {
namespace {

// The caption: an em of 32 px in its own space, drawn at 0.4698 (15 px on the stage), its
// baseline on y 127.4 from x 168.7.
constexpr double kCaptionEm = 32, kCaptionScale = 0.4698, kCaptionX = 168.7,
                 kCaptionBaseline = 127.4;
constexpr double kFontEm = 1024;

int32_t Twips(double px) { return static_cast<int32_t>(std::lround(px * swf::kTwipsPerPixel)); }

swf::Result<swf::DefineFont2> CaptionFont(const std::string& path) {
  auto svg = SvgFileToFont(path);
  if (!svg.ok()) return svg.error();
  swf::DefineFont2 font = DeviceFont(2);
  font.glyphs = std::move(svg->glyphs);
  font.layout = swf::FontLayout{svg->ascent, svg->descent, 0, {}};
  // Exactly the caption's characters, each once.
  std::u16string wanted(kCreditCaption);
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  std::u16string held;
  for (const auto& g : font.glyphs) held.push_back(static_cast<char16_t>(g.code));
  if (held != wanted)
    return swf::Error{path + ": the glyphs are not exactly the caption's characters", 0};
  return font;
}

swf::Result<swf::DefineText> Caption(const swf::DefineFont2& font) {
  swf::DefineText text;
  text.id = 4;
  const int32_t scale = static_cast<int32_t>(std::lround(kCaptionScale * swf::kFixed16One));
  text.matrix = {scale, scale, 0, 0, Twips(kCaptionX), Twips(kCaptionBaseline)};
  swf::TextRecord record;
  record.font_id = font.id;
  record.color = swf::Rgba{0, 0, 0, 255};
  record.x_offset = 0;
  record.y_offset = 0;
  record.height = static_cast<uint16_t>(Twips(kCaptionEm));
  // The bounds are the ink's, in the text's own space after its matrix.
  const double units = kCaptionEm * swf::kTwipsPerPixel / kFontEm,
               matrix = double(scale) / swf::kFixed16One;
  constexpr double kInf = std::numeric_limits<double>::infinity();
  double pen = 0, x0 = kInf, x1 = -kInf, y0 = kInf, y1 = -kInf;
  for (char16_t c : kCreditCaption) {
    auto it = std::find_if(font.glyphs.begin(), font.glyphs.end(),
                           [c](const swf::Glyph& g) { return g.code == c; });
    if (it == font.glyphs.end())
      return swf::Error{"the caption font lacks a glyph of the caption", 0};
    const int32_t advance = static_cast<int32_t>(std::lround(it->advance * units));
    record.glyphs.push_back({static_cast<uint32_t>(it - font.glyphs.begin()), advance});
    x0 = std::min(x0, pen + it->bounds.x_min * units),
    x1 = std::max(x1, pen + it->bounds.x_max * units);
    y0 = std::min(y0, it->bounds.y_min * units), y1 = std::max(y1, it->bounds.y_max * units);
    pen += advance;
  }
  text.records.push_back(std::move(record));
  text.bounds = {static_cast<int32_t>(std::floor(x0 * matrix)) + text.matrix.translate_x,
                 static_cast<int32_t>(std::ceil(x1 * matrix)) + text.matrix.translate_x,
                 static_cast<int32_t>(std::floor(y0 * matrix)) + text.matrix.translate_y,
                 static_cast<int32_t>(std::ceil(y1 * matrix)) + text.matrix.translate_y};
  return text;
}

}  // namespace

swf::DefineFont2 DeviceFont(uint16_t id) {
  swf::DefineFont2 font;
  font.id = id;
  font.name = std::string(kSongTi);
  return font;
}

swf::Result<CreditArt> MakeCreditArt(const std::string& loading_dir) {
  auto drawing = StageDrawing(1, loading_dir + "/credit.svg");
  if (!drawing.ok()) return drawing.error();
  auto font = CaptionFont(loading_dir + "/caption_font.svg");
  if (!font.ok()) return font.error();
  auto caption = Caption(*font);
  if (!caption.ok()) return caption.error();
  auto foot = StageDrawing(8, loading_dir + "/foot.svg");
  if (!foot.ok()) return foot.error();
  swf::CsmTextSettings settings;
  settings.text_id = caption->id;
  settings.renderer = swf::CsmTextSettings::Renderer::kAdvanced;
  settings.grid_fit = swf::CsmTextSettings::GridFit::kSubpixel;
  return CreditArt{std::move(*drawing), std::move(*font), DeviceFont(3),
                   std::move(*caption), settings,         std::move(*foot)};
}

}  // namespace velmora::movie
