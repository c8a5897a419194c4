/*
 * Converts between view angles and rotation matrices and turns mouse input into view changes.
 * ExtractAngles relies on the exact order and signs RotationMatrix uses, so the two must change
 * together.
 */
#include "widgets/opengl/ViewMath.h"

#include <algorithm>
#include <cmath>

namespace Wexel::GUI::OpenGL {

namespace {

// A vector no longer than this counts as having no direction.
constexpr double kShortest = 4.37114e-05;

void Identity(float m[16]) noexcept {
  std::fill(m, m + 16, 0.0f);
  m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// r = a * b, column-major.
void Multiply(const float a[16], const float b[16], float r[16]) noexcept {
  // Element (row, col) is at col * 4 + row, so m[8] is row 0, column 2. r must not overlap a or b,
  // which are still being read.
  for (int col = 0; col < 4; ++col) {
    for (int row = 0; row < 4; ++row) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[k * 4 + row] * b[col * 4 + k];
      r[col * 4 + row] = sum;
    }
  }
}

}  // namespace

void RotationMatrix(float ax, float ay, float az, float m[16]) noexcept {
  float x[16], y[16], z[16], xy[16];
  Identity(x);
  Identity(y);
  Identity(z);
  const float cx = std::cos(-ax), sx = std::sin(-ax);
  const float cy = std::cos(-ay), sy = std::sin(-ay);
  const float cz = std::cos(-az), sz = std::sin(-az);
  x[5] = cx;
  x[6] = sx;
  x[9] = -sx;
  x[10] = cx;
  y[0] = cy;
  y[2] = -sy;
  y[8] = sy;
  y[10] = cy;
  z[0] = cz;
  z[1] = sz;
  z[4] = -sz;
  z[5] = cz;
  Multiply(x, y, xy);
  Multiply(xy, z, m);
}

void ExtractAngles(const float m[16], float& ax, float& ay, float& az) noexcept {
  // RotationMatrix leaves -sin(ay) in m[8]: -0.5 gives ay = 30 degrees. At 1 or -1 the elements
  // used below vanish.
  if (m[8] != 1.0f && m[8] != -1.0f) {
    ay = -std::asin(m[8]);
    const float s = std::cos(ay) >= 0 ? 1.0f : -1.0f;
    ax = std::atan2(s * m[9], s * m[10]);
    az = std::atan2(s * m[4], s * m[0]);
    return;
  }
  // Gimbal lock: only ax - az (or ax + az) is defined; az = 0 puts it all in ax.
  ay = -std::asin(m[8]);
  az = 0;
  ax = -std::atan2(m[1] * m[8], m[5]);
}

CVector3 TrackballVector(Core::C2DPoint point, double centreX, double centreY, int w, int h) noexcept {
  CVector3 u;
  // With w = 201 and the centre at 100, x = 150 gives 0.5; at centre height z is then about 0.866.
  u.x = 2.0 * (point.x - centreX) / (w - 1);
  u.y = -2.0 * (point.y - centreY) / (h - 1);
  const double zz = 1.0 - u.x * u.x - u.y * u.y;
  u.z = zz > 0 ? std::sqrt(zz) : 0.0;
  const double length = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
  // Written negated so that a NaN length also gives the zero vector.
  if (!(length > kShortest)) return {};
  return {u.x / length, u.y / length, u.z / length};
}

float WheelTranslation(float z, int notches, bool fine) noexcept {
  const float step = fine ? 0.03f : 0.3f;
  // From -2, two coarse notches give -2.6.
  const float moved = z - static_cast<float>(notches) * step;
  return std::min(std::max(moved, -10.0f), 0.0f);
}

float PerspectiveAspect(int w, int h) noexcept {
  return h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
}

}  // namespace Wexel::GUI::OpenGL
