// The camera arithmetic of the OpenGL view, free of any context: its rotation matrix,
// the angles read back from a rotation, the trackball vector and the wheel step.
#pragma once

#include "core/Geometry2D.h"

namespace Wexel::GUI::OpenGL {

// Column-major R = Rx(-ax) * Ry(-ay) * Rz(-az), each the rotation glRotatef makes (radians).
void RotationMatrix(float ax, float ay, float az, float m[16]) noexcept;
// The angles of a column-major rotation matrix: R(ax, ay, az) gives them back for
// |ay| < 90 degrees. At ay = +-90 degrees az is 0 and ax, ay rebuild the matrix.
void ExtractAngles(const float m[16], float& ax, float& ay, float& az) noexcept;

struct CVector3 {
  double x = 0, y = 0, z = 0;
};

// The unit vector on the trackball sphere under a point of a (w x h) widget whose
// rotation centre is at centre; (0, 0, 0) when it is too short to be a direction.
CVector3 TrackballVector(Core::C2DPoint point, double centreX, double centreY, int w, int h) noexcept;

// The translation z after a wheel of notches (positive away from the user), within -10..0.
float WheelTranslation(float z, int notches, bool fine) noexcept;

// w / h, or 1 for a widget without height.
float PerspectiveAspect(int w, int h) noexcept;

}  // namespace Wexel::GUI::OpenGL
