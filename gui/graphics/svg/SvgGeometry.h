// Pieces of the SVG parser: number lexing, affine matrices and the builder that turns
// path data and basic shapes into cubic paths.
#pragma once

#include <cstddef>
#include <vector>

#include "gui/graphics/svg/SvgImage.h"

namespace Wexel::Graphics::Svg::Detail {

// Whitespace and commas.
const char* SkipSeparators(const char* s) noexcept;
const char* SkipSpaces(const char* s) noexcept;
// Reads an SVG number at s (sign, digits, fraction, exponent) whatever the locale;
// false and s unchanged when there is none or it does not fit a finite double.
bool ParseNumber(const char*& s, double& value) noexcept;

// [a, b, c, d, e, f]: x' = a·x + c·y + e, y' = b·x + d·y + f.
struct Matrix {
  double m[6] = {1, 0, 0, 1, 0, 0};

  static Matrix Translate(double x, double y) { return {{1, 0, 0, 1, x, y}}; }
  static Matrix Scale(double x, double y) { return {{x, 0, 0, y, 0, 0}}; }
  static Matrix Rotate(double degrees);
  static Matrix SkewX(double degrees);
  static Matrix SkewY(double degrees);
  // This one first, then next.
  Matrix Then(const Matrix& next) const;
  // False (and identity) when the determinant is within ±1e-6.
  bool Invert(Matrix& inverse) const;
  void Apply(double& x, double& y) const;
  // Mean length of the two axis vectors: how much a stroke width grows.
  double AverageScale() const;
};

// A transform list ("translate(10) rotate(45 5 5) ..."); items it cannot read are
// skipped. The leftmost item is outermost.
Matrix ParseTransform(const char* text);

// Collects paths in local coordinates; every segment becomes a cubic. Paths without a
// segment are dropped. Counts points against a document-wide budget.
class PathBuilder {
 public:
  explicit PathBuilder(std::size_t& pointBudget) : m_budget(pointBudget) {}
  void MoveTo(double x, double y);
  void LineTo(double x, double y);
  void CubicTo(double x1, double y1, double x2, double y2, double x3, double y3);
  void QuadTo(double x1, double y1, double x2, double y2);
  // The endpoint form of the arc command.
  void ArcTo(double rx, double ry, double rotation, bool largeArc, bool sweep, double x, double y);
  // Closes with a line back to the start; the current point returns there.
  void Close();
  // Ends the open path, if any.
  void Finish();
  double CurrentX() const noexcept { return m_x; }
  double CurrentY() const noexcept { return m_y; }
  bool Exhausted() const noexcept { return m_exhausted; }
  std::vector<Path>& Paths() noexcept { return m_paths; }

 private:
  void Add(double x, double y);
  void Flush(bool closed);
  std::size_t& m_budget;
  bool m_exhausted = false;
  std::vector<float> m_points;
  std::vector<Path> m_paths;
  double m_x = 0, m_y = 0;
  double m_startX = 0, m_startY = 0;
};

// Path data ("M 0 0 L 10 10 ..."); reading stops at the first error, keeping what came
// before it, as SVG renderers do.
void AppendPathData(const char* data, PathBuilder& builder);
void AppendRect(PathBuilder& builder, double x, double y, double w, double h, double rx, double ry);
void AppendEllipse(PathBuilder& builder, double cx, double cy, double rx, double ry);
// A "points" list; an odd last number is ignored.
void AppendPolyline(PathBuilder& builder, const char* points, bool closed);

// Exact bounds of the cubic paths; false when there is no point.
bool PathBounds(const std::vector<Path>& paths, double bounds[4]);

}  // namespace Wexel::Graphics::Svg::Detail
