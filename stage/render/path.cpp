#include "stage/render/path.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace velmora::render {

cairo_matrix_t ToCairo(const swf::StageFit& fit) {
  const double k = fit.pixels_per_twip();
  cairo_matrix_t m;
  cairo_matrix_init(&m, k, 0, 0, k, fit.offset_x - fit.frame.x_min * k,
                    fit.offset_y - fit.frame.y_min * k);
  return m;
}

cairo_matrix_t ToCairo(const swf::Matrix& m) {
  constexpr double kOne = swf::kFixed16One;
  cairo_matrix_t c;
  cairo_matrix_init(&c, m.scale_x / kOne, m.rotate_skew0 / kOne, m.rotate_skew1 / kOne,
                    m.scale_y / kOne, m.translate_x, m.translate_y);
  return c;
}

bool Invertible(const cairo_matrix_t& m) {
  const double det = m.xx * m.yy - m.xy * m.yx;
  return std::isfinite(det) && std::abs(det) > 1e-12;
}

swf::Bounds TransformBounds(const swf::Bounds& b, const cairo_matrix_t& m) {
  return b.MappedCorners([&m](double& x, double& y) { cairo_matrix_transform_point(&m, &x, &y); });
}

double LengthScale(const cairo_matrix_t& m) {
  return std::sqrt(std::abs(m.xx * m.yy - m.xy * m.yx));
}

CairoPath::CairoPath(const swf::Path& path) {
  double x = 0, y = 0;
  for (const auto& c : path) {
    const double tx = c.to.x, ty = c.to.y;
    switch (c.kind) {
      case swf::PathCommand::Kind::kMoveTo: MoveTo(tx, ty); break;
      case swf::PathCommand::Kind::kLineTo: LineTo(tx, ty); break;
      case swf::PathCommand::Kind::kQuadTo: {
        const double cx = c.control.x, cy = c.control.y;
        CurveTo(x + 2.0 / 3.0 * (cx - x), y + 2.0 / 3.0 * (cy - y), tx + 2.0 / 3.0 * (cx - tx),
                ty + 2.0 / 3.0 * (cy - ty), tx, ty);
        break;
      }
    }
    x = tx;
    y = ty;
  }
}

void CairoPath::Append(cairo_path_data_type_t type,
                       std::initializer_list<std::pair<double, double>> points) {
  cairo_path_data_t header;
  header.header.type = type;
  header.header.length = static_cast<int>(points.size()) + 1;
  data_.push_back(header);
  for (const auto& [x, y] : points) {
    cairo_path_data_t point;
    point.point.x = x;
    point.point.y = y;
    data_.push_back(point);
  }
}

void CairoPath::MoveTo(double x, double y) { Append(CAIRO_PATH_MOVE_TO, {{x, y}}); }

void CairoPath::LineTo(double x, double y) { Append(CAIRO_PATH_LINE_TO, {{x, y}}); }

void CairoPath::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  Append(CAIRO_PATH_CURVE_TO, {{x1, y1}, {x2, y2}, {x3, y3}});
}

void CairoPath::AppendTo(cairo_t* cr) const {
  if (data_.empty()) return;
  cairo_path_t path;
  path.status = CAIRO_STATUS_SUCCESS;
  // cairo reads the data only; the cast is what its C interface asks for.
  path.data = const_cast<cairo_path_data_t*>(data_.data());
  path.num_data = static_cast<int>(data_.size());
  cairo_append_path(cr, &path);
}

std::size_t CairoPath::crossings() const {
  // Each segment covers the rows between its lowest and highest point, control points
  // included; the most that overlap at one height is swept from their ends.
  std::vector<std::pair<double, int>> ends;
  double y = 0;  // the pen's height
  for (std::size_t i = 0; i < data_.size();) {
    const cairo_path_data_t& header = data_[i];
    const int n = header.header.length;
    const auto point = [&](int k) { return data_[i + static_cast<std::size_t>(k)].point; };
    if (header.header.type == CAIRO_PATH_LINE_TO || header.header.type == CAIRO_PATH_CURVE_TO) {
      double low = y, high = y;
      for (int k = 1; k < n; ++k) {
        low = std::min(low, point(k).y);
        high = std::max(high, point(k).y);
      }
      const int weight = header.header.type == CAIRO_PATH_CURVE_TO ? 2 : 1;
      if (high > low) {
        ends.emplace_back(low, weight);
        ends.emplace_back(high, -weight);
      }
    }
    if (n > 1) y = point(n - 1).y;
    i += static_cast<std::size_t>(n);
  }
  // At one height, ends go before starts: segments that only meet there do not overlap.
  std::sort(ends.begin(), ends.end());
  long open = 0, most = 0;
  for (const auto& [height, step] : ends) {
    open += step;
    most = std::max(most, open);
  }
  return static_cast<std::size_t>(most);
}

swf::Bounds CairoPath::bounds() const {
  swf::Bounds b;
  for (std::size_t i = 0; i < data_.size();) {
    const int n = data_[i].header.length;
    for (int k = 1; k < n; ++k) {
      const auto& p = data_[i + static_cast<std::size_t>(k)].point;
      b.Add(p.x, p.y);
    }
    i += static_cast<std::size_t>(n);
  }
  return b;
}

}  // namespace velmora::render
