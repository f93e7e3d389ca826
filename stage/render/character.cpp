#include "stage/render/character.h"

#include <algorithm>
#include <cmath>

#include "stage/render/prepared_art.h"
#include "stage/swf/bitmap.h"
#include "stage/swf/morph.h"

namespace velmora::render {

PreparedCharacter::PreparedCharacter() : art_(std::make_unique<CharacterArt>()) {}
PreparedCharacter::~PreparedCharacter() = default;
PreparedCharacter::PreparedCharacter(PreparedCharacter&&) noexcept = default;
PreparedCharacter& PreparedCharacter::operator=(PreparedCharacter&&) noexcept = default;

std::optional<swf::CharacterKind> PreparedCharacter::kind() const {
  using enum swf::CharacterKind;
  const CharacterArt::Value& value = art_->value;
  if (std::holds_alternative<ShapeArt>(value)) return kShape;
  if (std::holds_alternative<MorphArt>(value)) return kMorphShape;
  if (std::holds_alternative<BitmapArt>(value)) return kBitmap;
  if (std::holds_alternative<FontArt>(value)) return kFont;
  if (std::holds_alternative<TextArt>(value)) return kText;
  if (std::holds_alternative<EditTextArt>(value)) return kEditText;
  return std::nullopt;
}
uint16_t PreparedCharacter::id() const { return art_->id; }
const std::string& PreparedCharacter::problem() const { return art_->problem; }

const GlyphArt* FontArt::glyph_for_code(uint16_t code) const {
  for (const auto& g : glyphs) {
    if (g.code == code) return &g;
  }
  return nullptr;
}

namespace {

void Note(std::string& problem, const std::string& what) {
  if (problem.empty()) problem = what;
}

// The path, or none where it crosses itself too often to be drawn in the time a frame has.
CairoPath Drawable(CairoPath path, std::string& problem) {
  const std::size_t crossings = path.crossings();
  if (crossings <= kMostCrossings) return path;
  Note(problem, "a path crosses one line " + std::to_string(crossings) +
                    " times, too often to draw (at most " + std::to_string(kMostCrossings) + ")");
  return {};
}

// Premultiplied RGBA bytes to cairo's native-endian premultiplied ARGB words.
BitmapArt MakeBitmap(const swf::RgbaImage& image) {
  BitmapArt art;
  art.width = image.width;
  art.height = image.height;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
  art.surface.reset(s, cairo_surface_destroy);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) return art;
  cairo_surface_flush(s);
  unsigned char* base = cairo_image_surface_get_data(s);
  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(s));
  for (std::size_t y = 0; y < image.height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(base + y * stride);
    for (std::size_t x = 0; x < image.width; ++x) {
      const uint8_t* p = &image.pixels[(y * image.width + x) * 4];
      const uint8_t a = p[3];
      // A stored colour brighter than its alpha would wrap in cairo's arithmetic.
      const uint32_t r = std::min(p[0], a), g = std::min(p[1], a), b = std::min(p[2], a);
      row[x] = (uint32_t{a} << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(s);
  return art;
}

const BitmapArt* FindBitmap(const CharacterLibrary* library, uint16_t id) {
  if (library == nullptr) return nullptr;
  const PreparedCharacter* c = library->Find(id);
  if (c == nullptr) return nullptr;
  return std::get_if<BitmapArt>(&c->art().value);
}

template <typename Fill>
void CollectBitmap(const Fill& fill, const CharacterLibrary* library,
                   std::vector<std::pair<uint16_t, BitmapArt>>& out, std::string& problem) {
  if (std::any_of(out.begin(), out.end(),
                  [&](const auto& b) { return b.first == fill.bitmap_id; })) {
    return;
  }
  if (const BitmapArt* bitmap = FindBitmap(library, fill.bitmap_id)) {
    out.emplace_back(fill.bitmap_id, *bitmap);
  } else {
    Note(problem, "bitmap " + std::to_string(fill.bitmap_id) + " is not defined");
  }
}

// The layers' style arrays in record order: the shape's own, then each new set.
std::vector<const swf::ShapeStyles*> LayerStyles(const swf::ShapeStyles& initial,
                                                 const std::vector<swf::ShapeRecord>& records) {
  std::vector<const swf::ShapeStyles*> out{&initial};
  for (const auto& r : records) {
    if (const auto* sc = std::get_if<swf::StyleChange>(&r); sc && sc->new_styles) {
      out.push_back(&*sc->new_styles);
    }
  }
  return out;
}

swf::Bounds ArtBounds(const ShapeArt& art) {
  swf::Bounds b;
  for (const auto& layer : art.layers) {
    for (const auto& f : layer.fills) b.Add(f.path.bounds());
    for (const auto& s : layer.strokes) b.Add(s.path.bounds().Grown(s.style.width / 2.0));
  }
  return b;
}

PreparedCharacter PrepareFont(const swf::DefineFont2& font) {
  PreparedCharacter out;
  FontArt art;
  art.name = font.name;
  art.em = font.version >= 3 ? 20480 : 1024;
  art.ascent = font.layout && font.layout->ascent > 0 ? font.layout->ascent : 0.8 * art.em;
  art.bold = font.bold;
  art.italic = font.italic;
  for (std::size_t i = 0; i < font.glyphs.size(); ++i) {
    const swf::Glyph& g = font.glyphs[i];
    GlyphArt glyph;
    glyph.code = g.code;
    glyph.advance = g.advance;
    auto layers = swf::ShapeToLayers({1, 0}, g.shape.records);
    if (layers.ok()) {
      swf::Path all;
      for (const auto& layer : *layers) {
        for (const auto& f : layer.fills) all.insert(all.end(), f.path.begin(), f.path.end());
      }
      glyph.path = Drawable(CairoPath(all), out.art().problem);
    } else {
      Note(out.art().problem, "glyph " + std::to_string(i) + ": " + layers.error().message());
    }
    art.glyphs.push_back(std::move(glyph));
  }
  out.art().value = std::move(art);
  return out;
}

PreparedCharacter PrepareText(const swf::DefineText& text, const CharacterLibrary& library) {
  PreparedCharacter out;
  TextArt art;
  art.matrix = text.matrix;
  const FontArt* font = nullptr;
  double height = 0, x = 0, y = 0;
  swf::Rgba color;
  for (const auto& record : text.records) {
    if (record.font_id) {
      const PreparedCharacter* c = library.Find(*record.font_id);
      font = c ? std::get_if<FontArt>(&c->art().value) : nullptr;
      if (font == nullptr)
        Note(out.art().problem, "font " + std::to_string(*record.font_id) + " is not defined");
    }
    if (record.height) height = *record.height;
    if (record.color) color = *record.color;
    if (record.x_offset) x = *record.x_offset;
    if (record.y_offset) y = *record.y_offset;
    TextRun run;
    run.color = color;
    run.scale = font ? height / font->em : 0;
    for (const auto& entry : record.glyphs) {
      if (font != nullptr && entry.index < font->glyphs.size()) {
        run.glyphs.push_back({&font->glyphs[entry.index], x, y});
      }
      x += entry.advance;
    }
    if (!run.glyphs.empty()) art.runs.push_back(std::move(run));
  }
  const cairo_matrix_t m = ToCairo(text.matrix);
  for (const auto& run : art.runs) {
    for (const auto& g : run.glyphs) {
      swf::Bounds gb = g.glyph->path.bounds();
      if (gb.empty) continue;
      swf::Bounds placed{g.x + gb.x_min * run.scale, g.y + gb.y_min * run.scale,
                         g.x + gb.x_max * run.scale, g.y + gb.y_max * run.scale, false};
      art.bounds.Add(TransformBounds(placed, m));
    }
  }
  out.art().value = std::move(art);
  return out;
}

PreparedCharacter PrepareEditText(const swf::DefineEditText& text,
                                  const CharacterLibrary& library) {
  PreparedCharacter out;
  EditTextArt art;
  art.tag = text;
  if (text.font_id) {
    const PreparedCharacter* c = library.Find(*text.font_id);
    const FontArt* font = c ? std::get_if<FontArt>(&c->art().value) : nullptr;
    if (font != nullptr) {
      art.font_families = library.FamiliesOf(font->name);
      if (text.use_outlines && !font->glyphs.empty()) art.font = font;
    }
  }
  art.bounds = swf::Bounds::From(text.bounds);
  out.art().value = std::move(art);
  return out;
}

}  // namespace

ShapeArt BuildShapeArt(const swf::ShapeStyles& styles, const std::vector<swf::ShapeRecord>& records,
                       const CharacterLibrary* library, std::string& problem) {
  ShapeArt art;
  auto layers = swf::ShapeToLayers({styles.fills.size(), styles.lines.size()}, records);
  if (!layers.ok()) {
    Note(problem, layers.error().message());
    return art;
  }
  const auto style_sets = LayerStyles(styles, records);
  const std::size_t count = std::min(layers->size(), style_sets.size());
  for (std::size_t i = 0; i < count; ++i) {
    const swf::ShapeLayer& layer = (*layers)[i];
    const swf::ShapeStyles& set = *style_sets[i];
    ArtLayer out;
    for (const auto& f : layer.fills) {
      if (f.fill_style == 0 || f.fill_style > set.fills.size()) continue;
      const swf::FillStyle& style = set.fills[f.fill_style - 1];
      if (const auto* b = std::get_if<swf::BitmapFill>(&style)) {
        CollectBitmap(*b, library, art.bitmaps, problem);
      }
      out.fills.push_back({Drawable(CairoPath(f.path), problem), style, nullptr});
    }
    for (const auto& s : layer.strokes) {
      if (s.line_style == 0 || s.line_style > set.lines.size()) continue;
      out.strokes.push_back({Drawable(CairoPath(s.path), problem), set.lines[s.line_style - 1]});
    }
    art.layers.push_back(std::move(out));
  }
  art.bounds = ArtBounds(art);
  return art;
}

swf::Bounds CharacterBounds(const PreparedCharacter& c);  // draw.cpp

PreparedCharacter Prepare(const swf::Tag& tag, const CharacterLibrary& library) {
  PreparedCharacter out;
  CharacterArt& art = out.art();
  if (const auto* shape = tag.Get<swf::DefineShape>()) {
    art.value = BuildShapeArt(shape->shape.styles, shape->shape.records, &library, art.problem);
    art.id = shape->id;
  } else if (const auto* morph = tag.Get<swf::DefineMorphShape>()) {
    MorphArt m;
    m.tag = *morph;
    for (const auto& f : morph->fills) {
      if (const auto* b = std::get_if<swf::MorphBitmapFill>(&f)) {
        CollectBitmap(*b, &library, m.bitmaps, art.problem);
      }
    }
    // The blend's box lies within the boxes of both ends, as every point moves on a line.
    for (uint16_t ratio : {uint16_t{0}, uint16_t{65535}}) {
      std::string problem;
      const auto blended = swf::MorphShapeAt(*morph, ratio);
      m.bounds.Add(BuildShapeArt(blended.styles, blended.records, &library, problem).bounds);
      if (!problem.empty()) Note(art.problem, problem);
    }
    art.value = std::move(m);
    art.id = morph->id;
  } else if (const auto* bits = tag.Get<swf::DefineBitsLossless>()) {
    art.id = bits->id;
    auto image = swf::DecodeLossless(*bits);
    if (image.ok()) {
      art.value = MakeBitmap(*image);
    } else {
      art.value = BitmapArt{};
      art.problem = image.error().message();
    }
  } else if (const auto* font = tag.Get<swf::DefineFont2>()) {
    out = PrepareFont(*font);
    out.art().id = font->id;
  } else if (const auto* text = tag.Get<swf::DefineText>()) {
    out = PrepareText(*text, library);
    out.art().id = text->id;
  } else if (const auto* edit = tag.Get<swf::DefineEditText>()) {
    out = PrepareEditText(*edit, library);
    out.art().id = edit->id;
  }
  return out;
}

const PreparedCharacter* CharacterLibrary::Define(const swf::Tag& tag) {
  PreparedCharacter prepared = Prepare(tag, *this);
  if (!prepared.kind()) return nullptr;
  auto [it, inserted] = characters_.try_emplace(prepared.id());
  if (inserted) it->second = std::make_unique<PreparedCharacter>(std::move(prepared));
  return it->second.get();
}

const PreparedCharacter* CharacterLibrary::Find(uint16_t id) const {
  auto it = characters_.find(id);
  return it == characters_.end() ? nullptr : it->second.get();
}

}  // namespace velmora::render
