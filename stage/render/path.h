#pragma once
// Paths kept as ready-made cairo path data, so drawing one is a single cairo_append_path,
// and the small geometry helpers the renderer shares.

#include <cairo.h>

#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

#include "stage/swf/bounds.h"
#include "stage/swf/geometry.h"
#include "stage/swf/shape_geometry.h"
#include "stage/swf/stage_fit.h"

namespace velmora::render {

// The swf matrix as a cairo matrix (same units: twips in, twips out).
cairo_matrix_t ToCairo(const swf::Matrix& m);
// Stage twips to box pixels, as the fit places the stage.
cairo_matrix_t ToCairo(const swf::StageFit& fit);
bool Invertible(const cairo_matrix_t& m);
// The box of `b` after `m`.
swf::Bounds TransformBounds(const swf::Bounds& b, const cairo_matrix_t& m);
// How much `m` scales lengths, for stroke widths: the square root of its determinant.
double LengthScale(const cairo_matrix_t& m);

// The most segments of one path that a horizontal line may cross for the path to be drawn.
// Filling or stroking costs cairo about the square of that on each row it covers: a path
// that crosses itself 3,000 times took 120 ms to fill, 10,000 times 300 ms, too long for one
// item of a frame, which can't be cut short once begun. At 512 an item costs at most about
// 30 ms filled and 50 ms stroked over the whole window; the stage movie's paths cross at
// most 90 times.
inline constexpr std::size_t kMostCrossings = 512;

class CairoPath {
 public:
  CairoPath() = default;
  // Quadratic curves become the equivalent cubics.
  explicit CairoPath(const swf::Path& path);

  void AppendTo(cairo_t* cr) const;
  bool empty() const { return data_.empty(); }
  // The box of every point, control points included (a little larger than the curve).
  swf::Bounds bounds() const;
  // The most segments that one horizontal line crosses (a curve counting two, as its
  // flattened pieces may), what drawing the path costs on each row it covers.
  std::size_t crossings() const;

 private:
  // One cairo path element: its header, then its points.
  void Append(cairo_path_data_type_t type, std::initializer_list<std::pair<double, double>> points);
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void CurveTo(double x1, double y1, double x2, double y2, double x3, double y3);

  std::vector<cairo_path_data_t> data_;
};

}  // namespace velmora::render
