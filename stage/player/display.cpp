#include "stage/player/display.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

namespace velmora::player {

namespace {

constexpr double kFixed16 = 65536.0;

std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

int32_t ToFixed16(double v) {
  const double f = std::round(v * kFixed16);
  if (!(f == f)) return 0;
  return static_cast<int32_t>(std::clamp(f, -2147483648.0, 2147483647.0));
}

int32_t ToTwips(double pixels) {
  const double t = std::round(pixels * swf::kTwipsPerPixel);
  if (!(t == t)) return 0;
  return static_cast<int32_t>(std::clamp(t, -1073741824.0, 1073741823.0));
}

int16_t ToFixed8(double v) {
  const double f = std::round(v * 256.0);
  if (!(f == f)) return 0;
  return static_cast<int16_t>(std::clamp(f, -32768.0, 32767.0));
}

}  // namespace

Affine Affine::From(const swf::Matrix& m) {
  return Affine{
      m.scale_x / kFixed16, m.rotate_skew0 / kFixed16,          m.rotate_skew1 / kFixed16,
      m.scale_y / kFixed16, static_cast<double>(m.translate_x), static_cast<double>(m.translate_y)};
}

Affine Affine::operator*(const Affine& n) const {
  return Affine{a * n.a + c * n.b, b * n.a + d * n.b,        a * n.c + c * n.d,
                b * n.c + d * n.d, a * n.tx + c * n.ty + tx, b * n.tx + d * n.ty + ty};
}

std::optional<Affine> Affine::Inverse() const {
  const double det = a * d - b * c;
  if (std::abs(det) < 1e-12 || !std::isfinite(det)) return std::nullopt;
  Affine r{d / det, -b / det, -c / det, a / det, 0, 0};
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  return r;
}

void Affine::Apply(double x, double y, double& ox, double& oy) const {
  ox = a * x + c * y + tx;
  oy = b * x + d * y + ty;
}

swf::Bounds TransformBounds(const swf::Bounds& b, const Affine& m) {
  return b.MappedCorners([&m](double& x, double& y) {
    double px = 0, py = 0;
    m.Apply(x, y, px, py);
    x = px, y = py;
  });
}

swf::ColorTransform Compose(const swf::ColorTransform& outer, const swf::ColorTransform& inner) {
  auto mul = [](int16_t o, int16_t i) {
    return static_cast<int16_t>(std::clamp(o * i / 256, -32768, 32767));
  };
  auto add = [](int16_t o_mult, int16_t o_add, int16_t i_add) {
    return static_cast<int16_t>(std::clamp(i_add * o_mult / 256 + o_add, -32768, 32767));
  };
  swf::ColorTransform r;
  r.mult_r = mul(outer.mult_r, inner.mult_r);
  r.mult_g = mul(outer.mult_g, inner.mult_g);
  r.mult_b = mul(outer.mult_b, inner.mult_b);
  r.mult_a = mul(outer.mult_a, inner.mult_a);
  r.add_r = add(outer.mult_r, outer.add_r, inner.add_r);
  r.add_g = add(outer.mult_g, outer.add_g, inner.add_g);
  r.add_b = add(outer.mult_b, outer.add_b, inner.add_b);
  r.add_a = add(outer.mult_a, outer.add_a, inner.add_a);
  return r;
}

void DisplayObject::References(std::vector<Object*>& objects, std::vector<Scope*>& scopes) const {
  Object::References(objects, scopes);
  if (parent_ != nullptr) objects.push_back(parent_);
  for (const auto& [depth, child] : children_) objects.push_back(child);
  for (DisplayObject* hit : hit_children_) objects.push_back(hit);
}

DisplayObject* DisplayObject::ChildAt(int depth) const {
  auto it = children_.find(depth);
  return it == children_.end() ? nullptr : it->second;
}

DisplayObject* DisplayObject::ChildNamed(const std::string& child_name) const {
  for (const auto& [depth, child] : children_) {
    if (!child->name.empty() && child->name == child_name) return child;
  }
  return nullptr;
}

std::string DisplayObject::TargetPath() const {
  if (parent_ == nullptr) return "_level0";
  return parent_->TargetPath() + "." + name;
}

Affine DisplayObject::WorldMatrix() const {
  const Affine own = Affine::From(matrix);
  return parent_ == nullptr ? own : parent_->WorldMatrix() * own;
}

swf::ColorTransform DisplayObject::WorldColorTransform() const {
  return parent_ == nullptr ? color_transform
                            : Compose(parent_->WorldColorTransform(), color_transform);
}

swf::Bounds DisplayObject::LocalBounds() const {
  if (character_ != nullptr) {
    switch (kind_) {
      case swf::CharacterKind::kShape:
        return swf::Bounds::From(character_->as<swf::DefineShape>().bounds);
      case swf::CharacterKind::kMorphShape: {
        const auto& m = character_->as<swf::DefineMorphShape>();
        const double t = ratio / 65535.0;
        auto lerp = [t](int32_t s, int32_t e) { return s + (e - s) * t; };
        swf::Bounds b;
        b.Add(lerp(m.start_bounds.x_min, m.end_bounds.x_min),
              lerp(m.start_bounds.y_min, m.end_bounds.y_min));
        b.Add(lerp(m.start_bounds.x_max, m.end_bounds.x_max),
              lerp(m.start_bounds.y_max, m.end_bounds.y_max));
        return b;
      }
      case swf::CharacterKind::kText: {
        const auto& t = character_->as<swf::DefineText>();
        return TransformBounds(swf::Bounds::From(t.bounds), Affine::From(t.matrix));
      }
      case swf::CharacterKind::kEditText:
        return swf::Bounds::From(character_->as<swf::DefineEditText>().bounds);
      case swf::CharacterKind::kSprite:
      case swf::CharacterKind::kButton: break;
      case swf::CharacterKind::kBitmap:  // never placed
      case swf::CharacterKind::kFont:
      case swf::CharacterKind::kSound: return {};
    }
  }
  swf::Bounds b;
  for (const auto& [depth, child] : children_) {
    b.Add(TransformBounds(child->LocalBounds(), Affine::From(child->matrix)));
  }
  return b;
}

bool DisplayObject::GetSpecial(const std::string& key, Value& out) {
  if (!key.empty() && key[0] == '_') {
    const std::string k = Lower(key);
    const Affine m = Affine::From(matrix);
    if (k == "_x") return out = matrix.translate_x / double{swf::kTwipsPerPixel}, true;
    if (k == "_y") return out = matrix.translate_y / double{swf::kTwipsPerPixel}, true;
    if (k == "_xscale") return out = std::hypot(m.a, m.b) * 100.0, true;
    if (k == "_yscale") return out = std::hypot(m.c, m.d) * 100.0, true;
    if (k == "_rotation") return out = std::atan2(m.b, m.a) * 180.0 / std::numbers::pi, true;
    if (k == "_alpha") return out = color_transform.mult_a * 100.0 / 256.0, true;
    if (k == "_visible") return out = visible, true;
    if (k == "_currentframe") return out = std::max(current_frame_, 1), true;
    if (k == "_totalframes" || k == "_framesloaded") return out = total_frames(), true;
    if (k == "_name") return out = name, true;
    if (k == "_target") {
      // Slash notation, as the player reports targets.
      std::string path;
      for (const DisplayObject* o = this; o->parent_ != nullptr; o = o->parent_) {
        path = "/" + o->name + path;
      }
      return out = path.empty() ? std::string("/") : path, true;
    }
    if (k == "_parent") {
      if (parent_ == nullptr) return false;
      return out = static_cast<Object*>(parent_), true;
    }
    if (k == "_width" || k == "_height") {
      const swf::Bounds b = TransformBounds(LocalBounds(), m);
      if (b.empty) return out = 0, true;
      const double twips = k == "_width" ? b.x_max - b.x_min : b.y_max - b.y_min;
      return out = twips / swf::kTwipsPerPixel, true;
    }
  }
  if (DisplayObject* child = ChildNamed(key)) {
    out = static_cast<Object*>(child);
    return true;
  }
  return false;
}

bool DisplayObject::SetSpecial(const std::string& key, const Value& value) {
  if (key.empty() || key[0] != '_') return false;
  const std::string k = Lower(key);
  const double v = ToNumber(value);
  Affine m = Affine::From(matrix);
  auto set_scale = [&](bool x_axis) {
    if (std::isnan(v)) return;
    const double s = v / 100.0;
    if (x_axis) {
      const double r = std::atan2(m.b, m.a);
      matrix.scale_x = ToFixed16(s * std::cos(r));
      matrix.rotate_skew0 = ToFixed16(s * std::sin(r));
    } else {
      const double r = std::atan2(-m.c, m.d);
      matrix.rotate_skew1 = ToFixed16(-s * std::sin(r));
      matrix.scale_y = ToFixed16(s * std::cos(r));
    }
  };
  if (k == "_x" || k == "_y") {
    if (std::isnan(v)) return true;
    (k == "_x" ? matrix.translate_x : matrix.translate_y) = ToTwips(v);
  } else if (k == "_xscale" || k == "_yscale") {
    set_scale(k == "_xscale");
  } else if (k == "_rotation") {
    if (std::isnan(v)) return true;
    const double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
    const double r = v * std::numbers::pi / 180.0;
    matrix.scale_x = ToFixed16(sx * std::cos(r));
    matrix.rotate_skew0 = ToFixed16(sx * std::sin(r));
    matrix.rotate_skew1 = ToFixed16(-sy * std::sin(r));
    matrix.scale_y = ToFixed16(sy * std::cos(r));
  } else if (k == "_alpha") {
    if (!std::isnan(v)) color_transform.mult_a = ToFixed8(v / 100.0);
    return true;
  } else if (k == "_visible") {
    visible = ToBoolean(value);
    return true;
  } else if (k == "_name") {
    name = ToString(value);
    return true;
  } else if (k == "_currentframe" || k == "_totalframes" || k == "_framesloaded" ||
             k == "_target" || k == "_parent" || k == "_width" || k == "_height") {
    return true;  // read-only here
  } else {
    return false;
  }
  transformed_by_script = true;
  return true;
}

}  // namespace velmora::player
