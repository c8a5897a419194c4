/*
 * Checks the view's camera arithmetic as plain functions, then the same behaviour through a view
 * that never gets a window. The function tests compare rotation matrices with Eigen, turn matrices
 * back into angles, and pin down trackball vectors, wheel steps and the aspect ratio. The view
 * tests attach an EventLog to the six translate and rotate providers and compare the exact
 * sequence of names it gathers. Wheel input is fed straight to the view's mouse target with a
 * hand-made event, so no event loop is needed.
 */
#include <gtest/gtest.h>

#include <Eigen/Geometry>
#include <cmath>
#include <string>
#include <vector>

#include "gui/windowing/FunctionCommand.h"
#include "widgets/opengl/OpenGLWidget.h"
#include "widgets/opengl/ViewMath.h"

namespace Wexel::GUI::OpenGL {
namespace {

constexpr double kPi = 3.14159265358979323846;

// RotationMatrix and ExtractAngles work in radians, while the view's own setters, tested further
// down, take degrees.
double Rad(double degrees) { return degrees * kPi / 180; }

TEST(ViewMath, RotationMatchesEigensAngleAxesInTheViewsOrder) {
  const double cases[][3] = {{0, 0, 0}, {30, 0, 0}, {0, -45, 0}, {0, 0, 170}, {25, 40, -60}, {-120, 80, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c[0]) + " " + std::to_string(c[1]) + " " + std::to_string(c[2]));
    float m[16];
    RotationMatrix(float(Rad(c[0])), float(Rad(c[1])), float(Rad(c[2])), m);
    // The angles are negated and multiplied as X * Y * Z, so a vector is turned about Z first.
    // Another order would still pass the single-axis cases; only {25, 40, -60} and {-120, 80, 15}
    // tell the orders apart.
    const Eigen::Matrix3d r = (Eigen::AngleAxisd(-Rad(c[0]), Eigen::Vector3d::UnitX()) *
                               Eigen::AngleAxisd(-Rad(c[1]), Eigen::Vector3d::UnitY()) *
                               Eigen::AngleAxisd(-Rad(c[2]), Eigen::Vector3d::UnitZ()))
                                  .toRotationMatrix();
    for (int col = 0; col < 4; ++col) {
      for (int row = 0; row < 4; ++row) {
        const double expected = row < 3 && col < 3 ? r(row, col) : (row == col ? 1.0 : 0.0);
        // Elements are stored column by column, as OpenGL expects: row 0 of column 2 is m[8]. The
        // fourth row and column must stay those of the identity.
        EXPECT_NEAR(m[col * 4 + row], expected, 1e-6) << "row " << row << " col " << col;
      }
    }
  }
}

TEST(ViewMath, AnglesComeBackFromTheirMatrix) {
  for (double ax = -179; ax <= 180; ax += 22.5) {
    // The Y angle stays inside +-90 degrees, where one matrix has one set of angles. X and Z start
    // at -179, so no case lands on +-180, where both signs mean the same rotation and a direct
    // comparison could fail.
    for (double ay = -88.9; ay < 89; ay += 12.7) {
      for (double az = -179; az <= 180; az += 31) {
        float m[16], bx = 0, by = 0, bz = 0;
        RotationMatrix(float(Rad(ax)), float(Rad(ay)), float(Rad(az)), m);
        ExtractAngles(m, bx, by, bz);
        ASSERT_NEAR(bx, Rad(ax), 1e-5) << ax << " " << ay << " " << az;
        ASSERT_NEAR(by, Rad(ay), 1e-5) << ax << " " << ay << " " << az;
        ASSERT_NEAR(bz, Rad(az), 1e-5) << ax << " " << ay << " " << az;
      }
    }
  }
}

TEST(ViewMath, AtNinetyDegreesTheZAngleIsZeroAndTheMatrixIsRebuilt) {
  for (const double sign : {1.0, -1.0}) {
    // Exactly +-1 in m[8]: built by hand, since sin(pi/2) in float is not always 1.
    const double a = -Rad(35), g = -Rad(20);
    // This is the X * Y * Z product with the sine of the Y turn set to sign and its cosine to 0. X
    // and Z then turn about the same line, so only a + g (sign 1) or a - g (sign -1) can be
    // recovered.
    float exact[16] = {0,
                       float(std::sin(a) * sign * std::cos(g) + std::cos(a) * std::sin(g)),
                       float(-std::cos(a) * sign * std::cos(g) + std::sin(a) * std::sin(g)),
                       0,
                       0,
                       float(-std::sin(a) * sign * std::sin(g) + std::cos(a) * std::cos(g)),
                       float(std::cos(a) * sign * std::sin(g) + std::sin(a) * std::cos(g)),
                       0,
                       float(sign),
                       0,
                       0,
                       0,
                       0,
                       0,
                       0,
                       1};
    float ax = 0, ay = 0, az = 0;
    ExtractAngles(exact, ax, ay, az);
    // With Z fixed at 0, X carries the whole turn: 55 degrees for sign 1 and 15 for sign -1. The
    // original 35 and 20 can't come back, so the rebuilt matrix is compared instead of the angles.
    EXPECT_EQ(az, 0.0f);
    float again[16];
    RotationMatrix(ax, ay, az, again);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(again[i], exact[i], 1e-6) << "element " << i << " sign " << sign;
  }
}

TEST(ViewMath, TrackballVectors) {
  struct Case {
    Core::C2DPoint point;
    double x, y, z;
  };
  // A 101 x 101 widget centred at (50, 50): its half-size is one unit of the sphere.
  const Case cases[] = {{{50, 50}, 0, 0, 1},
                        {{100, 50}, 1, 0, 0},
                        {{50, 0}, 0, 1, 0},
                        {{75, 50}, 0.5, 0, std::sqrt(0.75)},
                        // Outside the sphere: on its rim, scaled to unit length.
                        {{150, 50}, 1, 0, 0},
                        {{100, 100}, std::sqrt(0.5), -std::sqrt(0.5), 0}};
  for (const Case& c : cases) {
    // Widget y grows downwards and the sphere's y upwards, so the top edge (50, 0) gives y = 1.
    // Inside the sphere z completes the unit length: (75, 50) has x = 25 / 50 = 0.5 and z = sqrt(1
    // - 0.25). The corner (100, 100) starts as (1, -1) and is divided by sqrt(2).
    const CVector3 u = TrackballVector(c.point, 50, 50, 101, 101);
    EXPECT_NEAR(u.x, c.x, 1e-12) << c.point.x << "," << c.point.y;
    EXPECT_NEAR(u.y, c.y, 1e-12) << c.point.x << "," << c.point.y;
    EXPECT_NEAR(u.z, c.z, 1e-12) << c.point.x << "," << c.point.y;
  }
}

TEST(ViewMath, WheelStepsAndTheirLimitsAndTheAspect) {
  // A notch moves by 0.3 against its sign, and the result is held within -10 to 0: -9.9 - 0.3
  // would be -10.2 and becomes -10. The flag makes the step ten times finer, so -2 goes to -2.03.
  EXPECT_FLOAT_EQ(WheelTranslation(-9.9f, 1, false), -10.0f);
  EXPECT_FLOAT_EQ(WheelTranslation(-10.0f, 1, false), -10.0f);
  EXPECT_FLOAT_EQ(WheelTranslation(0.0f, -1, false), 0.0f);
  EXPECT_FLOAT_EQ(WheelTranslation(-2.0f, -1, false), -1.7f);
  EXPECT_FLOAT_EQ(WheelTranslation(-2.0f, 1, true), -2.03f);
  EXPECT_FLOAT_EQ(WheelTranslation(-2.0f, 3, false), -2.9f);
  EXPECT_FLOAT_EQ(PerspectiveAspect(400, 300), 400.0f / 300.0f);
  // A height of zero or less gives 1 instead of a division by zero or a negative aspect.
  EXPECT_FLOAT_EQ(PerspectiveAspect(400, 0), 1.0f);
  EXPECT_FLOAT_EQ(PerspectiveAspect(0, -5), 1.0f);
}

// A view whose scene is empty, never made a window.
class CBareView : public COpenGLWidget {
 protected:
  void DrawScene() override {}
};

// The six change events as one letter each, in the order they came.
struct EventLog {
  explicit EventLog(COpenGLWidget& view) {
    // The two arrays run in parallel: the name at an index is what the provider at that index
    // logs.
    Core::IEventProvider* providers[] = {&view.GetTranslateXEvents(), &view.GetTranslateYEvents(),
                                         &view.GetTranslateZEvents(), &view.GetRotateXEvents(),
                                         &view.GetRotateYEvents(),    &view.GetRotateZEvents()};
    const char* names[] = {"tx", "ty", "tz", "rx", "ry", "rz"};
    for (int i = 0; i < 6; ++i) {
      // The lambda holds this, so a log must stay where it was built and not be copied or moved.
      // Providers receive raw pointers; the unique_ptrs keep those addresses fixed while the
      // vector grows.
      commands.emplace_back(
          std::make_unique<CFunctionCommand>([this, n = names[i]] { events.push_back(n); }));
      providers[i]->AddListener(commands.back().get());
    }
  }
  std::vector<std::string> events;
  std::vector<std::unique_ptr<CFunctionCommand>> commands;
};

class CWheel : public IMouseWheelEvent {
 public:
  CWheel(int notches, bool shift) : m_event(0, 0, 0, 0), m_notches(notches), m_shift(shift) {}
  INativeEvent& GetNativeEvent() const override { return m_event; }
  int GetWheelDelta() const override { return m_notches; }
  // Any modifier other than Shift reads as up.
  bool IsModifierDown(int modifier) const override { return modifier == Modifier::Shift && m_shift; }

 private:
  // Mutable because the const GetNativeEvent hands out a non-const reference.
  mutable CNativeEvent m_event;
  int m_notches;
  bool m_shift;
};

TEST(OpenGLView, CameraSettersNotifyOnlyRealChanges) {
  CBareView view;
  EventLog log(view);
  view.SetRotateY(30);
  EXPECT_NEAR(view.GetRotateY(), 30.0f, 1e-5);
  view.SetRotateY(30);
  view.SetTranslateX(0.5f);
  view.SetTranslateX(0.5f);
  view.SetScaleZ(2);
  EXPECT_EQ(view.GetScaleZ(), 2.0f);
  // Five setter calls leave two entries: the repeated values are silent, and scaling along Z
  // raises none of the six events.
  EXPECT_EQ(log.events, (std::vector<std::string>{"ry", "tx"}));

  // A reset tells every value, changed or not.
  log.events.clear();
  view.SetDefaultTranslateZ(-2);
  view.SetDefaultRotateX(10);
  view.ResetView();
  // Exactly six entries also shows that setting the defaults raised nothing, as the log was
  // cleared before them.
  EXPECT_EQ(log.events, (std::vector<std::string>{"tx", "ty", "tz", "rx", "ry", "rz"}));
  EXPECT_EQ(view.GetTranslateX(), 0.0f);
  EXPECT_EQ(view.GetTranslateZ(), -2.0f);
  EXPECT_NEAR(view.GetRotateX(), 10.0f, 1e-5);
  EXPECT_EQ(view.GetRotateY(), 0.0f);
  log.events.clear();
  // Everything already holds its default here, yet all six events come again.
  view.ResetView();
  EXPECT_EQ(log.events.size(), 6u);
}

TEST(OpenGLView, TheWheelMovesTheSceneWithinItsLimitsInsideOneCapture) {
  CBareView view;
  EventLog log(view);
  int begins = 0, ends = 0;
  CFunctionCommand begin([&] { ++begins; }), end([&] { ++ends; });
  view.GetViewpointCapture().GetBeginCaptureEvents().AddListener(&begin);
  view.GetViewpointCapture().GetEndCaptureEvents().AddListener(&end);
  view.SetTranslateZ(-9.9f);
  log.events.clear();
  IMouseTarget& mouse = *view.GetMouseTarget();
  mouse.OnMouseWheel(CWheel(1, false));
  EXPECT_EQ(view.GetTranslateZ(), -10.0f);
  mouse.OnMouseWheel(CWheel(1, false));
  // The first notch stops at the limit and logs one change; the second finds the value already at
  // -10 and logs none. Each notch still opens and closes a capture, hence two begins and two ends.
  EXPECT_EQ(log.events, std::vector<std::string>{"tz"});
  EXPECT_EQ(begins, 2);
  EXPECT_EQ(ends, 2);
  EXPECT_FALSE(view.GetViewpointCapture().IsCapturing());
  mouse.OnMouseWheel(CWheel(-2, true));
  // Two notches back with Shift add 2 * 0.03 to -10.
  EXPECT_FLOAT_EQ(view.GetTranslateZ(), -9.94f);
  // Both commands are locals declared after the view and so die before it; they leave its listener
  // lists first.
  view.GetViewpointCapture().GetBeginCaptureEvents().RemoveListener(&begin);
  view.GetViewpointCapture().GetEndCaptureEvents().RemoveListener(&end);
}

}  // namespace
}  // namespace Wexel::GUI::OpenGL
