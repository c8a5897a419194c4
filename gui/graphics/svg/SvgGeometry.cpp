/*
 * Turns SVG text and shape measurements into cubic outlines and affine matrices, and measures
 * those outlines. The parsers move one cursor through null-terminated text: separators are
 * skipped, a number or name is read, and the values go to a matrix or a PathBuilder. The builder
 * keeps a current point, a subpath start and an open point list; lines, quadratics and arcs all
 * reach that list through CubicTo. A finished list moves to the builder's paths, so Finish or
 * Close must come last for an outline to appear. The point budget is held by reference and keeps
 * falling across builders that share it.
 */
#include "gui/graphics/svg/SvgGeometry.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

namespace Wexel::Graphics::Svg::Detail {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Control distance of a quarter circle drawn as one cubic.
constexpr double kKappa = 0.5522847493;

// The terminating null is neither space nor digit, so loops built on these two tests stop at the
// end of the text.
bool IsSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

}  // namespace

const char* SkipSpaces(const char* s) noexcept {
  while (IsSpace(*s)) ++s;
  return s;
}

// Any run of commas counts as one separator, so "1,,2" reads as two numbers.
const char* SkipSeparators(const char* s) noexcept {
  while (IsSpace(*s) || *s == ',') ++s;
  return s;
}

// Scans with a private pointer and writes s and value only after the whole token converts, so a
// caller can try another reading after a failure.
bool ParseNumber(const char*& s, double& value) noexcept {
  const char* p = s;
  const char* start = p;
  if (*p == '+' || *p == '-') ++p;
  // from_chars takes no leading '+'.
  const char* digits = (*start == '+') ? start + 1 : start;
  // At least one digit is needed on either side of the point: "5." and ".5" are numbers, "." and
  // "-" are not. A second point ends the token, so "1.5.5" reads as 1.5 and then .5.
  bool any = false;
  while (IsDigit(*p)) ++p, any = true;
  if (*p == '.') {
    ++p;
    while (IsDigit(*p)) ++p, any = true;
  }
  if (!any) return false;
  // An exponent only when digits follow: "1em" is a number and a unit.
  if (*p == 'e' || *p == 'E') {
    const char* q = p + 1;
    if (*q == '+' || *q == '-') ++q;
    if (IsDigit(*q)) {
      while (IsDigit(*q)) ++q;
      p = q;
    }
  }
  double result = 0;
  // The conversion must end exactly where the scan did, so both agree on the token's length. A
  // magnitude out of range, such as 1e999, fails here.
  const auto [end, error] = std::from_chars(digits, p, result);
  if (error != std::errc() || end != p || !std::isfinite(result)) return false;
  value = result;
  s = p;
  return true;
}

// ---------------------------------------------------------------- matrices

Matrix Matrix::Rotate(double degrees) {
  const double r = degrees * kPi / 180;
  const double c = std::cos(r), s = std::sin(r);
  return {{c, s, -s, c, 0, 0}};
}

Matrix Matrix::SkewX(double degrees) { return {{1, 0, std::tan(degrees * kPi / 180), 1, 0, 0}}; }
Matrix Matrix::SkewY(double degrees) { return {{1, std::tan(degrees * kPi / 180), 0, 1, 0, 0}}; }

// Multiplies in row-vector order, which makes the order of calls the order of effect:
// Translate(10, 0).Then(Scale(2, 2)) has an x offset of 10 * 2 = 20.
Matrix Matrix::Then(const Matrix& n) const {
  const double* t = m;
  const double* s = n.m;
  return {{t[0] * s[0] + t[1] * s[2], t[0] * s[1] + t[1] * s[3], t[2] * s[0] + t[3] * s[2],
           t[2] * s[1] + t[3] * s[3], t[4] * s[0] + t[5] * s[2] + s[4], t[4] * s[1] + t[5] * s[3] + s[5]}};
}

// The result must be a different object from this one, because entries are written while the
// source entries are still being read. Scale(0.0005, 0.0005) has determinant 2.5e-7 and is
// refused.
bool Matrix::Invert(Matrix& inverse) const {
  const double det = m[0] * m[3] - m[2] * m[1];
  if (det > -1e-6 && det < 1e-6) {
    inverse = Matrix{};
    return false;
  }
  const double invdet = 1.0 / det;
  inverse.m[0] = m[3] * invdet;
  inverse.m[2] = -m[2] * invdet;
  inverse.m[4] = (m[2] * m[5] - m[3] * m[4]) * invdet;
  inverse.m[1] = -m[1] * invdet;
  inverse.m[3] = m[0] * invdet;
  inverse.m[5] = (m[1] * m[4] - m[0] * m[5]) * invdet;
  return true;
}

void Matrix::Apply(double& x, double& y) const {
  // The new x waits in a local because the y line still needs the old one.
  const double nx = m[0] * x + m[2] * y + m[4];
  y = m[1] * x + m[3] * y + m[5];
  x = nx;
}

// Scale(2, 4) gives (2 + 4) / 2 = 3.
double Matrix::AverageScale() const { return (std::hypot(m[0], m[1]) + std::hypot(m[2], m[3])) * 0.5; }

namespace {

// The numbers inside "name(...)"; false when the list is not closed.
bool ReadArguments(const char*& s, double* args, int capacity, int& count) {
  s = SkipSpaces(s);
  if (*s != '(') return false;
  s = SkipSeparators(s + 1);
  count = 0;
  double v = 0;
  while (*s && *s != ')') {
    if (!ParseNumber(s, v)) return false;
    // Extra arguments are counted but not stored, so a seventh number makes the count 7 and no
    // form in ItemMatrix matches it.
    if (count < capacity) args[count] = v;
    ++count;
    s = SkipSeparators(s);
  }
  if (*s != ')') return false;
  ++s;
  return true;
}

bool ItemMatrix(const char* name, std::size_t length, const double* a, int n, Matrix& out) {
  // The name points into the longer text and has no terminator of its own, so the length is
  // compared before the characters.
  auto is = [&](const char* w) { return length == std::strlen(w) && std::strncmp(name, w, length) == 0; };
  if (is("matrix") && n == 6) {
    out = {{a[0], a[1], a[2], a[3], a[4], a[5]}};
  } else if (is("translate") && (n == 1 || n == 2)) {
    out = Matrix::Translate(a[0], n == 2 ? a[1] : 0);
  } else if (is("scale") && (n == 1 || n == 2)) {
    out = Matrix::Scale(a[0], n == 2 ? a[1] : a[0]);
  } else if (is("rotate") && (n == 1 || n == 3)) {
    out = Matrix::Rotate(a[0]);
    // Moves the centre to the origin, turns, and moves it back. With rotate(90 5 5), (10, 5)
    // becomes (5, 0), then (0, 5), then (5, 10).
    if (n == 3) out = Matrix::Translate(-a[1], -a[2]).Then(out).Then(Matrix::Translate(a[1], a[2]));
  } else if (is("skewX") && n == 1) {
    out = Matrix::SkewX(a[0]);
  } else if (is("skewY") && n == 1) {
    out = Matrix::SkewY(a[0]);
  } else {
    return false;
  }
  return true;
}

}  // namespace

// In "translate(10) scale(2)" the scale applies first, so x = 1 becomes 1 * 2 + 10 = 12. Null text
// gives the identity.
Matrix ParseTransform(const char* text) {
  Matrix result;
  const char* s = text ? text : "";
  while (*(s = SkipSeparators(s))) {
    const char* name = s;
    while (std::isalpha(static_cast<unsigned char>(*s))) ++s;
    const std::size_t length = std::size_t(s - name);
    double args[6] = {};
    int count = 0;
    // A missing name or a malformed argument list ends the reading and keeps the items so far; a
    // well-formed item with an unknown name or a wrong count is passed over below.
    if (length == 0 || !ReadArguments(s, args, 6, count)) break;
    Matrix item;
    // Each item acts inside the ones to its left.
    if (ItemMatrix(name, length, args, count, item)) result = item.Then(result);
  }
  return result;
}

// ---------------------------------------------------------------- paths

void PathBuilder::Add(double x, double y) {
  if (m_exhausted) return;
  // Tested before the decrement, since the unsigned budget would wrap at 0. Spending the last
  // point does not set the flag; asking for one more does, and it then stays set for this builder.
  if (m_budget == 0) {
    m_exhausted = true;
    return;
  }
  --m_budget;
  m_points.push_back(float(x));
  m_points.push_back(float(y));
}

// Eight floats are the start point and the three points of one cubic. When the budget runs out in
// the middle of a segment the list can end with an incomplete cubic, so readers must check that a
// whole one remains.
void PathBuilder::Flush(bool closed) {
  // A lone start point draws nothing.
  if (m_points.size() >= 8) {
    Path path;
    path.points.swap(m_points);
    path.closed = closed;
    m_paths.push_back(std::move(path));
  }
  m_points.clear();
}

void PathBuilder::MoveTo(double x, double y) {
  Flush(false);
  Add(x, y);
  m_x = m_startX = x;
  m_y = m_startY = y;
}

void PathBuilder::CubicTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  // After Close or Finish the list is empty but the current point remains, so a segment without a
  // new move starts a fresh path there.
  if (m_points.empty()) Add(m_x, m_y);
  Add(x1, y1);
  Add(x2, y2);
  Add(x3, y3);
  m_x = x3;
  m_y = y3;
}

void PathBuilder::LineTo(double x, double y) {
  // Controls at one and two thirds of the line make the cubic run along it at an even pace: from 0
  // to 3 they are 1 and 2.
  const double dx = x - m_x, dy = y - m_y;
  CubicTo(m_x + dx / 3, m_y + dy / 3, x - dx / 3, y - dy / 3, x, y);
}

// Raises the degree without changing the curve. From (0, 0) with control (3, 3) to (6, 0), the
// cubic controls are (2, 2) and (4, 2).
void PathBuilder::QuadTo(double x1, double y1, double x2, double y2) {
  CubicTo(m_x + 2.0 / 3 * (x1 - m_x), m_y + 2.0 / 3 * (y1 - m_y), x2 + 2.0 / 3 * (x1 - x2),
          y2 + 2.0 / 3 * (y1 - y2), x2, y2);
}

void PathBuilder::Close() {
  // No closing line is added when the current point equals the start exactly, which avoids a
  // segment of zero length.
  if (!m_points.empty() && (m_x != m_startX || m_y != m_startY)) LineTo(m_startX, m_startY);
  Flush(true);
  m_x = m_startX;
  m_y = m_startY;
}

void PathBuilder::Finish() { Flush(false); }

namespace {

// Signed angle from u to v, at most half a turn either way; the vectors need not have unit length.
double VectorAngle(double ux, double uy, double vx, double vy) {
  return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

}  // namespace

// Finds the ellipse's centre, then the start angle and signed sweep, and emits one cubic per
// piece. A radius near zero gives a straight line, and equal end points draw nothing.
void PathBuilder::ArcTo(double rx, double ry, double rotation, bool largeArc, bool sweep, double x2,
                        double y2) {
  const double x1 = m_x, y1 = m_y;
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  if (rx < 1e-9 || ry < 1e-9 || (x1 == x2 && y1 == y2)) {
    if (x1 != x2 || y1 != y2) LineTo(x2, y2);
    return;
  }
  // Endpoint to centre form.
  const double phi = rotation * kPi / 180;
  const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
  const double dx = (x1 - x2) / 2, dy = (y1 - y2) / 2;
  // Half the chord, turned into the ellipse's own axes, where the equations need no rotation.
  const double x1p = cosPhi * dx + sinPhi * dy;
  const double y1p = -sinPhi * dx + cosPhi * dy;
  const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  // Above 1 the radii cannot span the chord, so both grow until they just do. For radii of 5 and a
  // chord of 20, lambda is 4 and the radii become 10.
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
  const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
  // Rounding can take num slightly below 0 when the radii just fit, and the square root would then
  // give NaN.
  double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
  // Two ellipses pass through both ends, with centres on opposite sides of the chord; the sign
  // picks the one that matches the flags.
  if (largeArc == sweep) coef = -coef;
  const double cxp = coef * rx * y1p / ry;
  const double cyp = -coef * ry * x1p / rx;
  const double cx = cosPhi * cxp - sinPhi * cyp + (x1 + x2) / 2;
  const double cy = sinPhi * cxp + cosPhi * cyp + (y1 + y2) / 2;
  const double ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
  const double vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
  const double start = VectorAngle(1, 0, ux, uy);
  double sweepAngle = VectorAngle(ux, uy, vx, vy);
  // VectorAngle gives the short way round, so a sign that disagrees with the sweep flag is
  // corrected by a full turn: 90 degrees without sweep becomes -270.
  if (!sweep && sweepAngle > 0) sweepAngle -= 2 * kPi;
  if (sweep && sweepAngle < 0) sweepAngle += 2 * kPi;
  // Coordinates so large that the centre form overflows draw the chord instead.
  if (!std::isfinite(sweepAngle) || !std::isfinite(start) || !std::isfinite(cx) || !std::isfinite(cy) ||
      !std::isfinite(rx * ry)) {
    LineTo(x2, y2);
    return;
  }

  // Pieces of at most a quarter turn.
  const int pieces = std::max(1, int(std::ceil(std::fabs(sweepAngle) / (kPi / 2) - 1e-9)));
  // The 1e-9 in the count keeps rounding from adding a piece: a half turn gives 2, not 3.
  const double step = sweepAngle / pieces;
  // Scales the tangents to control distances. A quarter turn gives 4/3 * tan(22.5 degrees) =
  // 0.5523, and a negative step makes k negative, which turns the tangents the other way.
  const double k = 4.0 / 3 * std::tan(step / 4);
  // Gives the point on the rotated ellipse at an angle, and the derivative there as its tangent.
  auto point = [&](double angle, double& px, double& py, double& tx, double& ty) {
    const double ca = std::cos(angle), sa = std::sin(angle);
    px = cx + rx * ca * cosPhi - ry * sa * sinPhi;
    py = cy + rx * ca * sinPhi + ry * sa * cosPhi;
    tx = -rx * sa * cosPhi - ry * ca * sinPhi;
    ty = -rx * sa * sinPhi + ry * ca * cosPhi;
  };
  double px = 0, py = 0, tx = 0, ty = 0;
  point(start, px, py, tx, ty);
  for (int i = 1; i <= pieces; ++i) {
    double qx = 0, qy = 0, sx = 0, sy = 0;
    point(start + step * i, qx, qy, sx, sy);
    // The last point is the given end exactly.
    if (i == pieces) qx = x2, qy = y2;
    CubicTo(px + k * tx, py + k * ty, qx - k * sx, qy - k * sy, qx, qy);
    px = qx, py = qy, tx = sx, ty = sy;
  }
}

namespace {

int ArgumentCount(char command) {
  // Setting bit 0x20 lowers an ASCII letter. The 0 returned for other letters makes AppendPathData
  // stop, and 'z' is handled before it gets that far.
  switch (command | 0x20) {
    case 'm':
    case 'l':
    case 't':
      return 2;
    case 'h':
    case 'v':
      return 1;
    case 'c':
      return 6;
    case 's':
    case 'q':
      return 4;
    case 'a':
      return 7;
    default:
      return 0;
  }
}

// Arc flags are single digits and may be written without separators ("a1 1 0 00 5 5").
bool ParseFlag(const char*& s, double& value) {
  s = SkipSeparators(s);
  if (*s != '0' && *s != '1') return false;
  value = *s - '0';
  ++s;
  return true;
}

// The control point is in absolute coordinates and has meaning only when lastCommand is a curve of
// the kind that S or T continues.
struct PathState {
  PathBuilder& builder;
  double lastControlX = 0, lastControlY = 0;
  char lastCommand = 0;
};

void RunCommand(PathState& st, char command, const double* a) {
  PathBuilder& b = st.builder;
  const bool relative = command >= 'a';
  // Taken before drawing, so all points of a relative command count from the point where that
  // command began.
  const double ox = relative ? b.CurrentX() : 0, oy = relative ? b.CurrentY() : 0;
  const char lower = char(command | 0x20);
  const char previous = char(st.lastCommand | 0x20);
  // The reflected control point of S and T; the current point after other commands.
  double rx = b.CurrentX(), ry = b.CurrentY();
  if ((lower == 's' && (previous == 'c' || previous == 's')) ||
      (lower == 't' && (previous == 'q' || previous == 't'))) {
    // Mirrors the last control through the current point: control (8, 6) and current (10, 10) give
    // (12, 14).
    rx = 2 * b.CurrentX() - st.lastControlX;
    ry = 2 * b.CurrentY() - st.lastControlY;
  }
  double cx = 0, cy = 0;
  switch (lower) {
    case 'm':
      b.MoveTo(ox + a[0], oy + a[1]);
      break;
    case 'l':
      b.LineTo(ox + a[0], oy + a[1]);
      break;
    case 'h':
      b.LineTo(ox + a[0], b.CurrentY());
      break;
    case 'v':
      b.LineTo(b.CurrentX(), oy + a[0]);
      break;
    case 'c':
      cx = ox + a[2], cy = oy + a[3];
      b.CubicTo(ox + a[0], oy + a[1], cx, cy, ox + a[4], oy + a[5]);
      break;
    case 's':
      cx = ox + a[0], cy = oy + a[1];
      b.CubicTo(rx, ry, cx, cy, ox + a[2], oy + a[3]);
      break;
    case 'q':
      cx = ox + a[0], cy = oy + a[1];
      b.QuadTo(cx, cy, ox + a[2], oy + a[3]);
      break;
    case 't':
      // The reflected point is stored as this command's control, so a chain of T commands keeps
      // reflecting. After a command other than Q or T it is the current point, and the curve is a
      // straight line.
      cx = rx, cy = ry;
      b.QuadTo(cx, cy, ox + a[0], oy + a[1]);
      break;
    case 'a':
      // Only the end point is shifted by the relative origin; radii, rotation and flags are not
      // positions.
      b.ArcTo(a[0], a[1], a[2], a[3] != 0, a[4] != 0, ox + a[5], oy + a[6]);
      break;
    default:
      break;
  }
  st.lastControlX = cx;
  st.lastControlY = cy;
  st.lastCommand = command;
}

}  // namespace

void AppendPathData(const char* data, PathBuilder& builder) {
  if (!data) return;
  PathState st{builder};
  const char* s = data;
  char command = 0;
  while (!builder.Exhausted()) {
    s = SkipSeparators(s);
    if (!*s) break;
    // Without a letter the previous command repeats with new numbers: "M0 0 10 10 20 0" is one
    // move and two lines. Numbers before the first command or after 'z' end the reading.
    if (std::isalpha(static_cast<unsigned char>(*s))) {
      command = *s++;
      if ((command | 0x20) == 'z') {
        builder.Close();
        st.lastCommand = command;
        continue;
      }
      if (ArgumentCount(command) == 0) break;
    } else if (command == 0 || (command | 0x20) == 'z') {
      break;
    }
    double a[7] = {};
    const int n = ArgumentCount(command);
    for (int i = 0; i < n; ++i) {
      s = SkipSeparators(s);
      const bool ok =
          ((command | 0x20) == 'a' && (i == 3 || i == 4)) ? ParseFlag(s, a[i]) : ParseNumber(s, a[i]);
      // Nothing of a command with incomplete arguments is drawn, while the segments before it are
      // kept.
      if (!ok) {
        builder.Finish();
        return;
      }
    }
    RunCommand(st, command, a);
    // Coordinates after a move are lines.
    if (command == 'M') command = 'L';
    if (command == 'm') command = 'l';
  }
  builder.Finish();
}

void AppendRect(PathBuilder& b, double x, double y, double w, double h, double rx, double ry) {
  // Written as a negation so that NaN sizes are refused too.
  if (!(w > 0 && h > 0)) return;
  // A negative radius stands for one not given and takes the other's value; if neither is
  // positive, both clamp to 0 and the corners are square.
  if (rx < 0 && ry > 0) rx = ry;
  if (ry < 0 && rx > 0) ry = rx;
  rx = std::clamp(rx, 0.0, w / 2);
  ry = std::clamp(ry, 0.0, h / 2);
  if (rx < 1e-5 || ry < 1e-5) {
    b.MoveTo(x, y);
    b.LineTo(x + w, y);
    b.LineTo(x + w, y + h);
    b.LineTo(x, y + h);
    b.Close();
    return;
  }
  // Distance from the corner to the control point, not from the arc's end: a radius of 10 gives
  // about 4.48.
  const double kx = rx * (1 - kKappa), ky = ry * (1 - kKappa);
  b.MoveTo(x + rx, y);
  b.LineTo(x + w - rx, y);
  b.CubicTo(x + w - kx, y, x + w, y + ky, x + w, y + ry);
  b.LineTo(x + w, y + h - ry);
  b.CubicTo(x + w, y + h - ky, x + w - kx, y + h, x + w - rx, y + h);
  b.LineTo(x + rx, y + h);
  b.CubicTo(x + kx, y + h, x, y + h - ky, x, y + h - ry);
  b.LineTo(x, y + ry);
  b.CubicTo(x, y + ky, x + kx, y, x + rx, y);
  b.Close();
}

// Four quarter curves from the rightmost point end exactly where they began, so Close adds no
// line.
void AppendEllipse(PathBuilder& b, double cx, double cy, double rx, double ry) {
  if (!(rx > 0 && ry > 0)) return;
  const double kx = rx * kKappa, ky = ry * kKappa;
  b.MoveTo(cx + rx, cy);
  b.CubicTo(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
  b.CubicTo(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
  b.CubicTo(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
  b.CubicTo(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
  b.Close();
}

void AppendPolyline(PathBuilder& b, const char* points, bool closed) {
  const char* s = points ? points : "";
  double x = 0, y = 0;
  bool first = true;
  while (!b.Exhausted()) {
    s = SkipSeparators(s);
    if (!ParseNumber(s, x)) break;
    s = SkipSeparators(s);
    // An x without a y leaves the loop before anything is drawn with it.
    if (!ParseNumber(s, y)) break;
    if (first)
      b.MoveTo(x, y);
    else
      b.LineTo(x, y);
    first = false;
  }
  if (closed)
    b.Close();
  else
    b.Finish();
}

namespace {

// Order is min x, min y, max x, max y; the caller must have put a real point in the array first.
void Include(double bounds[4], double x, double y) {
  bounds[0] = std::min(bounds[0], x);
  bounds[1] = std::min(bounds[1], y);
  bounds[2] = std::max(bounds[2], x);
  bounds[3] = std::max(bounds[3], y);
}

// Extremes of one coordinate of a cubic: roots of its derivative inside (0, 1).
int CubicExtremes(double p0, double p1, double p2, double p3, double t[2]) {
  // These are the coefficients of the derivative divided by 3, which has the same roots.
  const double a = -p0 + 3 * p1 - 3 * p2 + p3;
  const double b = 2 * (p0 - 2 * p1 + p2);
  const double c = p1 - p0;
  int n = 0;
  // Without a square term the derivative is linear, with one root at most; for evenly spaced
  // points, as in a line, b vanishes too and there is none.
  if (std::fabs(a) < 1e-12) {
    if (std::fabs(b) > 1e-12) t[n++] = -c / b;
  } else {
    const double disc = b * b - 4 * a * c;
    if (disc >= 0) {
      const double r = std::sqrt(disc);
      t[n++] = (-b + r) / (2 * a);
      t[n++] = (-b - r) / (2 * a);
    }
  }
  int kept = 0;
  for (int i = 0; i < n; ++i)
    if (t[i] > 0 && t[i] < 1) t[kept++] = t[i];
  return kept;
}

double CubicAt(double p0, double p1, double p2, double p3, double t) {
  const double u = 1 - t;
  return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

}  // namespace

bool PathBounds(const std::vector<Path>& paths, double bounds[4]) {
  bool any = false;
  for (const Path& path : paths) {
    const std::vector<float>& p = path.points;
    if (p.size() < 2) continue;
    // The first point seeds the bounds, so they do not take in the origin by accident. If no path
    // has a point, the array is left untouched.
    if (!any) {
      bounds[0] = bounds[2] = p[0];
      bounds[1] = bounds[3] = p[1];
      any = true;
    }
    Include(bounds, p[0], p[1]);
    // Six floats per step, because each cubic starts at the last point of the one before. The
    // limit leaves out an incomplete cubic at the end.
    for (std::size_t i = 0; i + 7 < p.size(); i += 6) {
      const float* c = &p[i];
      Include(bounds, c[6], c[7]);
      for (int axis = 0; axis < 2; ++axis) {
        double t[2];
        const int n = CubicExtremes(c[axis], c[axis + 2], c[axis + 4], c[axis + 6], t);
        for (int k = 0; k < n; ++k) {
          // Coordinates 0, 10, 10, 0 have their extreme at t = 0.5, where the value is 7.5, not
          // the 10 of the controls. The other axis is given its own current bound, so it does not
          // change.
          const double v = CubicAt(c[axis], c[axis + 2], c[axis + 4], c[axis + 6], t[k]);
          if (axis == 0)
            Include(bounds, v, bounds[1]);
          else
            Include(bounds, bounds[0], v);
        }
      }
    }
  }
  return any;
}

}  // namespace Wexel::Graphics::Svg::Detail
