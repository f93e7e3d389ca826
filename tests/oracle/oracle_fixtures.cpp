// Writes movies and action streams with our writer, each beside a JSON file of what an
// independent parser must report for it (in that parser's field names). compare.mjs then
// parses the files with the independent parsers and checks every expected field.
//
//   swf_oracle_fixtures OUTDIR

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "stage/swf/assembler.h"
#include "stage/swf/movie.h"
#include "stage/swf/shape_geometry.h"
#include "tests/support/codec_cases.h"

namespace {

using namespace velmora::swf;

// A small JSON value, enough for the expectations.
struct Json {
  using Object = std::vector<std::pair<std::string, Json>>;
  using Array = std::vector<Json>;
  std::variant<std::nullptr_t, bool, int64_t, double, std::string, Array, Object> v;

  Json() : v(nullptr) {}
  Json(bool b) : v(b) {}
  Json(int i) : v(int64_t{i}) {}
  Json(int64_t i) : v(i) {}
  Json(uint32_t i) : v(int64_t{i}) {}
  Json(double d) : v(d) {}
  Json(const char* s) : v(std::string(s)) {}
  Json(std::string s) : v(std::move(s)) {}
  Json(Array a) : v(std::move(a)) {}
  Json(Object o) : v(std::move(o)) {}

  std::string Dump() const {
    std::ostringstream out;
    Write(out);
    return out.str();
  }
  void Write(std::ostream& out) const {
    if (std::holds_alternative<std::nullptr_t>(v)) out << "null";
    if (auto* b = std::get_if<bool>(&v)) out << (*b ? "true" : "false");
    if (auto* i = std::get_if<int64_t>(&v)) out << *i;
    if (auto* d = std::get_if<double>(&v)) {
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.17g", *d);
      out << buf;
    }
    if (auto* s = std::get_if<std::string>(&v)) {
      out << '"';
      for (char ch : *s) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
          out << '\\' << ch;
        } else if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out << buf;
        } else {
          out << ch;
        }
      }
      out << '"';
    }
    if (auto* a = std::get_if<Array>(&v)) {
      out << '[';
      for (std::size_t k = 0; k < a->size(); ++k) {
        if (k) out << ',';
        (*a)[k].Write(out);
      }
      out << ']';
    }
    if (auto* o = std::get_if<Object>(&v)) {
      out << '{';
      for (std::size_t k = 0; k < o->size(); ++k) {
        if (k) out << ',';
        Json((*o)[k].first).Write(out);
        out << ':';
        (*o)[k].second.Write(out);
      }
      out << '}';
    }
  }
};
using Obj = Json::Object;
using Arr = Json::Array;

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string s;
  char buf[3];
  for (uint8_t b : bytes) {
    std::snprintf(buf, sizeof buf, "%02x", b);
    s += buf;
  }
  return s;
}

Json Rect(const Rect& r) {
  return Obj{{"xMin", r.x_min}, {"xMax", r.x_max}, {"yMin", r.y_min}, {"yMax", r.y_max}};
}
Json Fixed(int32_t v) { return Obj{{"epsilons", v}}; }
Json Matrix(const Matrix& m) {
  return Obj{{"scaleX", Fixed(m.scale_x)},           {"scaleY", Fixed(m.scale_y)},
             {"rotateSkew0", Fixed(m.rotate_skew0)}, {"rotateSkew1", Fixed(m.rotate_skew1)},
             {"translateX", m.translate_x},          {"translateY", m.translate_y}};
}
Json Rgb(Rgba c) { return Obj{{"r", c.r}, {"g", c.g}, {"b", c.b}}; }
Json Rgba(Rgba c) { return Obj{{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}}; }
Json Cxform(const ColorTransform& c) {
  return Obj{{"redMult", Fixed(c.mult_r)},  {"greenMult", Fixed(c.mult_g)},
             {"blueMult", Fixed(c.mult_b)}, {"alphaMult", Fixed(c.mult_a)},
             {"redAdd", c.add_r},           {"greenAdd", c.add_g},
             {"blueAdd", c.add_b},          {"alphaAdd", c.add_a}};
}
int SoundRate(uint8_t r) { return r == 0 ? 5500 : r == 1 ? 11000 : r == 2 ? 22000 : 44000; }

Json Fill(const FillStyle& f) {
  if (auto* s = std::get_if<SolidFill>(&f)) return Obj{{"type", 4}, {"color", Rgba(s->color)}};
  if (auto* g = std::get_if<GradientFill>(&f)) {
    Arr stops;
    for (const auto& s : g->gradient.stops)
      stops.push_back(Obj{{"ratio", s.ratio}, {"color", Rgba(s.color)}});
    return Obj{{"type", g->kind == GradientFill::Kind::kLinear ? 2 : 3},
               {"matrix", Matrix(g->matrix)},
               {"gradient", Obj{{"spread", g->gradient.spread_mode}, {"colors", stops}}}};
  }
  const auto& b = std::get<BitmapFill>(f);
  return Obj{{"type", 0},
             {"bitmapId", b.bitmap_id},
             {"matrix", Matrix(b.matrix)},
             {"repeating", !b.clipped},
             {"smoothed", b.smoothed}};
}

Json Styles(const ShapeStyles& s) {
  Arr fills, lines;
  for (const auto& f : s.fills) fills.push_back(Fill(f));
  for (const auto& l : s.lines)
    lines.push_back(Obj{{"width", l.width}, {"fill", Obj{{"type", 4}, {"color", Rgba(l.color)}}}});
  return Obj{{"fill", fills}, {"line", lines}};
}

Json Records(const std::vector<ShapeRecord>& recs) {
  Arr out;
  for (const auto& r : recs) {
    if (auto* c = std::get_if<StyleChange>(&r)) {
      Obj o{{"type", 1}};
      if (c->move_to) o.push_back({"moveTo", Obj{{"x", c->move_to->x}, {"y", c->move_to->y}}});
      if (c->fill_style0) o.push_back({"leftFill", *c->fill_style0});
      if (c->fill_style1) o.push_back({"rightFill", *c->fill_style1});
      if (c->line_style) o.push_back({"lineStyle", *c->line_style});
      if (c->new_styles) o.push_back({"newStyles", Styles(*c->new_styles)});
      out.push_back(o);
    } else if (auto* s = std::get_if<StraightEdge>(&r)) {
      out.push_back(Obj{{"type", 0}, {"delta", Obj{{"x", s->dx}, {"y", s->dy}}}});
    } else {
      const auto& e = std::get<CurvedEdge>(r);
      out.push_back(Obj{
          {"type", 0},
          {"controlDelta", Obj{{"x", e.control_dx}, {"y", e.control_dy}}},
          {"delta", Obj{{"x", e.control_dx + e.anchor_dx}, {"y", e.control_dy + e.anchor_dy}}}});
    }
  }
  return out;
}

std::string ActionHex(const std::vector<Action>& actions) {
  auto bytes = WriteActions(actions, true);
  return bytes ? Hex(*bytes) : "";
}

Json TagJson(const Tag& tag, uint8_t version);

Arr TagsJson(const std::vector<Tag>& tags, uint8_t version) {
  Arr out;
  for (const auto& t : tags)
    if (!t.Get<EndTag>()) out.push_back(TagJson(t, version));
  return out;
}

Json TagJson(const Tag& tag, uint8_t version) {
  if (tag.Get<ShowFrame>()) return Obj{{"type", 58}};
  if (auto* t = tag.Get<SetBackgroundColor>()) return Obj{{"type", 56}, {"color", Rgb(t->color)}};
  if (auto* t = tag.Get<FileAttributes>())
    return Obj{{"type", 37},
               {"useNetwork", t->use_network},
               {"useAs3", t->actionscript3},
               {"hasMetadata", t->has_metadata},
               {"useGpu", t->use_gpu},
               {"useDirectBlit", t->use_direct_blit}};
  if (auto* t = tag.Get<SoundStreamHead>()) {
    Obj o{{"type", 60},
          {"playbackSoundRate", SoundRate(t->playback_rate)},
          {"playbackSoundSize", t->playback_16bit ? 16 : 8},
          {"playbackSoundType", t->playback_stereo ? 1 : 0},
          {"streamFormat", static_cast<int>(t->stream_format)},
          {"streamSoundRate", SoundRate(t->stream_rate)},
          {"streamSampleCount", t->samples_per_frame}};
    if (t->stream_format == SoundFormat::kMp3) o.push_back({"latencySeek", t->latency_seek});
    return o;
  }
  if (auto* t = tag.Get<RemoveObject2>()) return Obj{{"type", 54}, {"depth", t->depth}};
  if (auto* t = tag.Get<RemoveObject>())
    return Obj{{"type", 54}, {"characterId", t->character_id}, {"depth", t->depth}};
  if (auto* t = tag.Get<FrameLabel>())
    return Obj{{"type", 38}, {"name", t->name}, {"isAnchor", t->named_anchor}};
  if (auto* t = tag.Get<PlaceObject2>()) {
    Obj o{{"type", 49}, {"isUpdate", t->move}, {"depth", t->depth}};
    if (t->character_id) o.push_back({"characterId", *t->character_id});
    if (t->matrix) o.push_back({"matrix", Matrix(*t->matrix)});
    if (t->color_transform) o.push_back({"colorTransform", Cxform(*t->color_transform)});
    if (t->ratio) o.push_back({"ratio", *t->ratio});
    if (t->name) o.push_back({"name", *t->name});
    if (t->clip_depth) o.push_back({"clipDepth", *t->clip_depth});
    return o;
  }
  if (auto* t = tag.Get<DefineSound>()) {
    std::vector<uint8_t> data;
    if (t->format == SoundFormat::kMp3) {
      data.push_back(static_cast<uint8_t>(t->seek_samples));
      data.push_back(static_cast<uint8_t>(static_cast<uint16_t>(t->seek_samples) >> 8));
    }
    data.insert(data.end(), t->data.begin(), t->data.end());
    return Obj{{"type", 23},
               {"id", t->id},
               {"format", static_cast<int>(t->format)},
               {"soundRate", SoundRate(t->rate)},
               {"soundSize", t->is_16bit ? 16 : 8},
               {"soundType", t->stereo ? 1 : 0},
               {"sampleCount", t->sample_count},
               {"data", Obj{{"bytes", Hex(data)}}}};
  }
  if (auto* t = tag.Get<StartSound>()) {
    Obj info{{"syncStop", t->info.sync_stop}, {"syncNoMultiple", t->info.sync_no_multiple}};
    if (t->info.in_point) info.push_back({"inPoint", *t->info.in_point});
    if (t->info.out_point) info.push_back({"outPoint", *t->info.out_point});
    if (t->info.loop_count) info.push_back({"loopCount", *t->info.loop_count});
    if (t->info.envelope) {
      Arr env;
      for (const auto& p : *t->info.envelope)
        env.push_back(
            Obj{{"pos44", p.position}, {"leftLevel", p.left_level}, {"rightLevel", p.right_level}});
      info.push_back({"envelopeRecords", env});
    }
    return Obj{{"type", 61}, {"soundId", t->sound_id}, {"soundInfo", info}};
  }
  if (auto* t = tag.Get<DoAction>())
    return Obj{{"type", 31}, {"actions", Obj{{"bytes", ActionHex(t->actions)}}}};
  if (auto* t = tag.Get<DefineButton2>()) {
    Arr recs, acts;
    for (const auto& r : t->records)
      recs.push_back(Obj{{"stateUp", r.state_up},
                         {"stateOver", r.state_over},
                         {"stateDown", r.state_down},
                         {"stateHitTest", r.state_hit_test},
                         {"characterId", r.character_id},
                         {"depth", r.depth},
                         {"matrix", Matrix(r.matrix)},
                         {"colorTransform", Cxform(r.color_transform)}});
    for (const auto& a : t->actions) {
      auto c = a.conditions;
      acts.push_back(Obj{
          {"conditions", Obj{{"idleToOverUp", (c & ButtonConditions::kIdleToOverUp) != 0},
                             {"overUpToIdle", (c & ButtonConditions::kOverUpToIdle) != 0},
                             {"overUpToOverDown", (c & ButtonConditions::kOverUpToOverDown) != 0},
                             {"overDownToOverUp", (c & ButtonConditions::kOverDownToOverUp) != 0},
                             {"overDownToOutDown", (c & ButtonConditions::kOverDownToOutDown) != 0},
                             {"outDownToOverDown", (c & ButtonConditions::kOutDownToOverDown) != 0},
                             {"outDownToIdle", (c & ButtonConditions::kOutDownToIdle) != 0},
                             {"idleToOverDown", (c & ButtonConditions::kIdleToOverDown) != 0},
                             {"overDownToIdle", (c & ButtonConditions::kOverDownToIdle) != 0}}},
          {"actions", Obj{{"bytes", ActionHex(a.actions)}}}});
    }
    return Obj{{"type", 6},
               {"id", t->id},
               {"trackAsMenu", t->track_as_menu},
               {"records", recs},
               {"actions", acts}};
  }
  if (auto* t = tag.Get<DefineShape>())
    return Obj{{"type", 22},
               {"id", t->id},
               {"bounds", Rect(t->bounds)},
               {"shape", Obj{{"initialStyles", Styles(t->shape.styles)},
                             {"records", Records(t->shape.records)}}}};
  if (auto* t = tag.Get<DefineMorphShape>()) {
    Arr fills, lines;
    for (const auto& f : t->fills)
      if (auto* s = std::get_if<MorphSolidFill>(&f))
        fills.push_back(
            Obj{{"type", 4}, {"color", Rgba(s->start_color)}, {"morphColor", Rgba(s->end_color)}});
    for (const auto& l : t->lines)
      lines.push_back(Obj{{"width", l.start_width}, {"morphWidth", l.end_width}});
    return Obj{{"type", 19},
               {"id", t->id},
               {"bounds", Rect(t->start_bounds)},
               {"morphBounds", Rect(t->end_bounds)},
               {"shape", Obj{{"initialStyles", Obj{{"fill", fills}, {"line", lines}}}}}};
  }
  if (auto* t = tag.Get<DefineBitsLossless>())
    return Obj{{"type", 5},
               {"id", t->id},
               {"width", t->width},
               {"height", t->height},
               {"mediaType", t->version == 2 ? "image/x-swf-lossless2" : "image/x-swf-lossless1"}};
  if (auto* t = tag.Get<DefineSprite>())
    return Obj{{"type", 24},
               {"id", t->id},
               {"frameCount", t->frame_count},
               {"tags", TagsJson(t->tags, version)}};
  if (auto* t = tag.Get<DefineFont2>()) {
    Obj o{{"type", 12},
          {"id", t->id},
          {"fontName", t->name},
          {"isBold", t->bold},
          {"isItalic", t->italic},
          {"language", t->language_code},
          {"emSquareSize", t->version == 3 ? 20480 : 1024}};
    if (!t->glyphs.empty()) {
      Arr glyphs, codes;
      for (const auto& g : t->glyphs) {
        glyphs.push_back(Obj{{"records", Records(g.shape.records)}});
        codes.push_back(g.code);
      }
      o.push_back({"glyphs", glyphs});
      o.push_back({"codeUnits", codes});
    }
    if (t->layout) {
      Arr advances, bounds, kerning;
      for (const auto& g : t->glyphs) {
        advances.push_back(g.advance);
        bounds.push_back(Rect(g.bounds));
      }
      for (const auto& k : t->layout->kerning)
        kerning.push_back(
            Obj{{"left", k.left_code}, {"right", k.right_code}, {"adjustment", k.adjustment}});
      o.push_back({"layout", Obj{{"ascent", t->layout->ascent},
                                 {"leading", t->layout->leading},
                                 {"advances", advances},
                                 {"bounds", bounds},
                                 {"kerning", kerning}}});
    }
    return o;
  }
  if (auto* t = tag.Get<DefineText>()) {
    Arr recs;
    for (const auto& r : t->records) {
      Obj o;
      if (r.font_id) o.push_back({"fontId", *r.font_id});
      if (r.font_id) o.push_back({"fontSize", r.height.value_or(0)});
      if (r.color) o.push_back({"color", t->version == 2 ? Rgba(*r.color) : Rgb(*r.color)});
      if (r.x_offset) o.push_back({"offsetX", *r.x_offset});
      if (r.y_offset) o.push_back({"offsetY", *r.y_offset});
      Arr entries;
      for (const auto& g : r.glyphs)
        entries.push_back(Obj{{"index", g.index}, {"advance", g.advance}});
      o.push_back({"entries", entries});
      recs.push_back(o);
    }
    return Obj{{"type", 25},
               {"id", t->id},
               {"bounds", Rect(t->bounds)},
               {"matrix", Matrix(t->matrix)},
               {"records", recs}};
  }
  if (auto* t = tag.Get<DefineEditText>()) {
    Obj o{{"type", 11},
          {"id", t->id},
          {"bounds", Rect(t->bounds)},
          {"wordWrap", t->word_wrap},
          {"multiline", t->multiline},
          {"password", t->password},
          {"readonly", t->read_only},
          {"autoSize", t->auto_size},
          {"noSelect", t->no_select},
          {"border", t->border},
          {"html", t->html},
          {"useGlyphFont", t->use_outlines},
          {"variableName", t->variable_name}};
    if (t->font_id) {
      o.push_back({"fontId", *t->font_id});
      o.push_back({"fontSize", t->font_height});
    }
    if (t->color) o.push_back({"color", Rgba(*t->color)});
    if (t->max_length) o.push_back({"maxLength", *t->max_length});
    if (t->layout) {
      o.push_back({"align", t->layout->align});
      o.push_back({"marginLeft", t->layout->left_margin});
      o.push_back({"marginRight", t->layout->right_margin});
      o.push_back({"indent", t->layout->indent});
      o.push_back({"leading", t->layout->leading});
    }
    if (t->initial_text) o.push_back({"text", *t->initial_text});
    return o;
  }
  if (auto* t = tag.Get<CsmTextSettings>()) {
    return Obj{{"type", 1},
               {"textId", t->text_id},
               {"renderer", static_cast<int>(t->renderer)},
               {"fitting", static_cast<int>(t->grid_fit)},
               {"thickness", static_cast<double>(t->thickness)},
               {"sharpness", static_cast<double>(t->sharpness)}};
  }
  if (auto* t = tag.Get<UnknownTag>())
    return Obj{{"type", 53}, {"code", t->code}, {"data", Obj{{"bytes", Hex(t->bytes)}}}};
  return Obj{};
}

Json MovieJson(const Movie& m) {
  return Obj{{"header", Obj{{"swfVersion", m.version},
                            {"frameSize", Rect(m.frame_rect)},
                            {"frameRate", Fixed(m.frame_rate)},
                            {"frameCount", m.frame_count}}},
             {"tags", TagsJson(m.tags, m.version)}};
}

// Action records as the stream holds them: bodies of functions and With blocks follow
// their record, so they are listed after it with their offsets in the whole stream.
void Flatten(const std::vector<Action>& actions, std::size_t base, Arr& out) {
  std::size_t offset = base;
  for (const auto& a : actions) {
    Obj o{{"offset", static_cast<int64_t>(offset)}, {"action", static_cast<int>(a.code)}};
    const std::vector<Action>* body = nullptr;
    std::size_t header = 0;
    if (auto* p = std::get_if<PushOp>(&a.operands)) {
      Arr values;
      for (const auto& v : p->values) {
        if (auto* s = std::get_if<std::string>(&v))
          values.push_back(Obj{{"type", 7}, {"value", *s}});
        if (auto* f = std::get_if<float>(&v))
          values.push_back(Obj{{"type", 2}, {"value", static_cast<double>(*f)}});
        if (std::holds_alternative<PushNull>(v)) values.push_back(Obj{{"type", 4}});
        if (std::holds_alternative<PushUndefined>(v)) values.push_back(Obj{{"type", 8}});
        if (auto* r = std::get_if<PushRegister>(&v))
          values.push_back(Obj{{"type", 5}, {"value", r->index}});
        if (auto* b = std::get_if<bool>(&v)) values.push_back(Obj{{"type", 0}, {"value", *b}});
        if (auto* d = std::get_if<double>(&v)) values.push_back(Obj{{"type", 3}, {"value", *d}});
        if (auto* i = std::get_if<int32_t>(&v)) values.push_back(Obj{{"type", 6}, {"value", *i}});
        if (auto* c = std::get_if<PushConstant>(&v))
          values.push_back(Obj{{"type", 1}, {"value", c->index}});
      }
      o.push_back({"values", values});
    } else if (auto* b = std::get_if<BranchOp>(&a.operands)) {
      o.push_back({"offset_", b->offset});
    } else if (auto* pool = std::get_if<ConstantPoolOp>(&a.operands)) {
      Arr s;
      for (const auto& c : pool->constants) s.push_back(c);
      o.push_back({"pool", s});
    } else if (auto* g = std::get_if<GotoFrameOp>(&a.operands)) {
      o.push_back({"frame", g->frame});
    } else if (auto* u = std::get_if<GetUrlOp>(&a.operands)) {
      o.push_back({"url", u->url});
      o.push_back({"target", u->target});
    } else if (auto* r = std::get_if<StoreRegisterOp>(&a.operands)) {
      o.push_back({"register", r->index});
    } else if (auto* s = std::get_if<StringOp>(&a.operands)) {
      o.push_back({a.code == ActionCode::kSetTarget ? "targetName" : "label", s->value});
    } else if (auto* u2 = std::get_if<GetUrl2Op>(&a.operands)) {
      o.push_back({"method", u2->send_vars_method});
      o.push_back({"loadTarget", u2->load_target});
      o.push_back({"loadVariables", u2->load_variables});
    } else if (auto* g2 = std::get_if<GotoFrame2Op>(&a.operands)) {
      o.push_back({"play", g2->play});
      if (g2->scene_bias) o.push_back({"sceneBias", *g2->scene_bias});
    } else if (auto* w = std::get_if<WaitForFrameOp>(&a.operands)) {
      o.push_back({"frame", w->frame});
      o.push_back({"skip", w->skip_count});
    } else if (auto* fn = std::get_if<DefineFunctionOp>(&a.operands)) {
      Arr params;
      for (const auto& param : fn->params) params.push_back(param);
      o.push_back({"name", fn->name});
      o.push_back({"parameters", params});
      body = &fn->body;
    } else if (auto* fn2 = std::get_if<DefineFunction2Op>(&a.operands)) {
      Arr params;
      for (const auto& param : fn2->params)
        params.push_back(Obj{{"register", param.reg}, {"name", param.name}});
      o.push_back({"name", fn2->name});
      o.push_back({"registerCount", fn2->register_count});
      o.push_back({"preloadThis", fn2->flags.preload_this});
      o.push_back({"preloadGlobal", fn2->flags.preload_global});
      o.push_back({"suppressArguments", fn2->flags.suppress_arguments});
      o.push_back({"parameters", params});
      body = &fn2->body;
    } else if (auto* with = std::get_if<WithOp>(&a.operands)) {
      body = &with->body;
    }
    auto size = EncodedSize(a);
    std::size_t total = size ? *size : 0;
    if (body != nullptr) {
      auto body_bytes = WriteActions(*body, false);
      std::size_t body_size = body_bytes ? body_bytes->size() : 0;
      header = total - body_size;
      o.push_back(
          {a.code == ActionCode::kWith ? "size" : "bodySize", static_cast<int64_t>(body_size)});
    }
    out.push_back(o);
    if (body != nullptr) Flatten(*body, offset + header, out);
    offset += total;
  }
}

bool Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}
bool SaveText(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text << "\n";
  return static_cast<bool>(out);
}

bool WriteMovieCase(const std::string& dir, const std::string& name, const Movie& movie) {
  auto bytes = WriteMovie(movie);
  if (!bytes) {
    std::cerr << name << ": " << bytes.error().message() << "\n";
    return false;
  }
  return Save(dir + "/" + name + ".swf", *bytes) &&
         SaveText(dir + "/" + name + ".swf.expect.json", MovieJson(movie).Dump());
}

bool WriteScriptCase(const std::string& dir, const std::string& name, const char* source) {
  auto actions = Assemble(source);
  if (!actions) {
    std::cerr << name << ": line " << actions.error().offset << ": " << actions.error().what
              << "\n";
    return false;
  }
  auto bytes = WriteActions(*actions, true);
  if (!bytes) return false;
  Arr flat;
  Flatten(*actions, 0, flat);
  flat.push_back(Obj{{"offset", static_cast<int64_t>(bytes->size() - 1)}, {"action", 0}});
  return Save(dir + "/" + name + ".avm1", *bytes) &&
         SaveText(dir + "/" + name + ".avm1.expect.json", Json(flat).Dump());
}

// A movie shaped like the stage: artwork drawn from paths, a sprite with frames, a button
// with a link, and scripts written in the assembly notation.
Movie StageLikeMovie() {
  using K = PathCommand::Kind;
  auto move_to = [](int32_t x, int32_t y) { return PathCommand{K::kMoveTo, {}, {x, y}}; };
  auto line_to = [](int32_t x, int32_t y) { return PathCommand{K::kLineTo, {}, {x, y}}; };
  auto quad_to = [](int32_t cx, int32_t cy, int32_t x, int32_t y) {
    return PathCommand{K::kQuadTo, {cx, cy}, {x, y}};
  };
  Movie m;
  m.compressed = true;
  m.frame_rect = test::kStage;
  m.frame_count = 2;
  DefineShape key;
  key.version = 3;
  key.id = 1;
  key.bounds = {-20, 400, -20, 900};
  GradientFill front;
  front.matrix.scale_x = 8000;
  front.matrix.scale_y = 8000;
  front.matrix.rotate_skew0 = 8000;
  front.matrix.rotate_skew1 = -8000;
  front.matrix.translate_y = 600;
  front.gradient.stops = {{0, {0xCC, 0xCC, 0xCC, 255}}, {126, {255, 255, 255, 255}}};
  key.shape.styles.fills = {front, SolidFill{{0, 0, 0, 255}}};
  key.shape.styles.lines = {LineStyle{18, {0x33, 0x33, 0x00, 255}}};
  key.shape.records = PathsToRecords({
      {1,
       1,
       {move_to(0, 0), line_to(380, 0), quad_to(400, 400, 380, 880), line_to(0, 880),
        line_to(0, 0)}},
      {2, 0, {move_to(100, 100), line_to(200, 100), line_to(200, 200), line_to(100, 100)}},
  });
  DefineSprite sprite;
  sprite.id = 2;
  sprite.frame_count = 2;
  PlaceObject2 up;
  up.depth = 1;
  up.character_id = 1;
  up.matrix = test::Translate(0, 46);
  PlaceObject2 down = up;
  down.move = true;
  down.character_id.reset();
  down.matrix = test::Translate(1, 127);
  sprite.tags = {Tag{up},      Tag{DoAction{*Assemble("stop")}}, Tag{ShowFrame{}},
                 Tag{down},    Tag{StartSound{3, {}}},           Tag{ShowFrame{}},
                 Tag{EndTag{}}};
  DefineSound note;
  note.id = 3;
  note.rate = 1;
  note.sample_count = 30528;
  note.seek_samples = 1633;
  note.data = {0xFF, 0xE3, 0x20, 0xC0, 0x00, 0x00};
  DefineButton2 link;
  link.id = 4;
  ButtonRecord hit;
  hit.state_hit_test = true;
  hit.character_id = 1;
  hit.depth = 1;
  hit.matrix.scale_x = 121248;
  hit.matrix.scale_y = 47297;
  link.records = {hit};
  link.actions = {ButtonCondAction{ButtonConditions::kOverDownToOverUp,
                                   *Assemble(R"(get_url "http://example.org/", "_blank")")}};
  PlaceObject2 place_sprite;
  place_sprite.depth = 18;
  place_sprite.character_id = 2;
  place_sprite.name = "a";
  place_sprite.matrix = test::Translate(5495, 4256);
  PlaceObject2 place_link;
  place_link.depth = 6;
  place_link.character_id = 4;
  auto measure = Assemble(R"(
    push "xx"
    push "_root"
    get_variable
    push "getBytesLoaded"
    push 0, "_root"
    get_variable
    push "getBytesLoaded"
    call_method
    set_variable
    push "i", "xx"
    get_variable
    push 100
    multiply
    to_integer
    set_variable
    push "text1", "i"
    get_variable
    push "%"
    add2
    set_variable
  )");
  m.tags = {Tag{FileAttributes{}},
            Tag{SetBackgroundColor{{255, 255, 255, 255}}},
            Tag{SoundStreamHead{}},
            Tag{key},
            Tag{note},
            Tag{sprite},
            Tag{link},
            Tag{place_link},
            Tag{place_sprite},
            Tag{DoAction{*measure}},
            Tag{FrameLabel{"load", false}},
            Tag{ShowFrame{}},
            Tag{RemoveObject2{6}},
            Tag{DoAction{*Assemble("stop")}},
            Tag{ShowFrame{}},
            Tag{EndTag{}}};
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: swf_oracle_fixtures OUTDIR\n";
    return 2;
  }
  std::string dir = argv[1];
  bool ok = true;

  Movie all;
  all.frame_rect = test::kStage;
  all.frame_count = 1;
  for (const auto& c : test::CodecCases())
    if (auto* t = std::get_if<Tag>(&c.value); t != nullptr && !t->Get<EndTag>())
      all.tags.push_back(*t);
  all.tags.push_back(Tag{ShowFrame{}});
  all.tags.push_back(Tag{EndTag{}});
  ok &= WriteMovieCase(dir, "every-tag", all);
  all.compressed = true;
  ok &= WriteMovieCase(dir, "every-tag-compressed", all);
  ok &= WriteMovieCase(dir, "stage-like", StageLikeMovie());

  ok &= WriteScriptCase(dir, "key-handlers", R"(
    constants "myan", "Key", "isDown", "onKeyDown", "qing"
    push c:0, 0, "Object"
    new_object
    define_local
    function2 (r1:code) regs 3 preload_this suppress_arguments preload_global {
      push 65
      store_register 2
      pop
    next:
      push r:2, 91
      less2
      not
      if done
      push r:2, 1, c:1
      get_variable
      push c:2
      call_method
      not
      if skip
      push r:2
      trace
    skip:
      push r:2
      increment
      store_register 2
      pop
      jump next
    done:
      return
    }
    function press(key) {
      push "key"
      get_variable
      push 3
      goto_frame2 stop
    }
    with {
      stop
    }
  )");
  ok &= WriteScriptCase(dir, "operands", R"(
    push "text", 1.5f, 2.25, -7, true, false, null, undefined, r:3, c:1, c:300
    goto_frame 3
    goto_frame2 play 2
    get_url "http://example.org/", "_blank"
    get_url2 2 target variables
    store_register 1
    wait_for_frame 5 1
    wait_for_frame2 2
    set_target "/qing"
    go_to_label "load"
    play
  )");
  return ok ? 0 : 1;
}
