// The OpenGL view with a camera: a translation, three angles and three scales put on
// the model-view matrix before the derived class draws its scene, a fixed perspective,
// and a mouse target that turns the scene like a trackball, pans it (Ctrl, or both
// buttons), moves it nearer or farther with the wheel and resets it (right button).
// The translation and the angles have defaults that a reset restores and change
// events that skin values follow.
#pragma once

#include "core/EventProvider.h"
#include "core/StateObjects.h"
#include "gui/lightwidgets/InputTargets.h"
#include "widgets/opengl/OpenGLWidgetBase.h"

namespace Wexel::GUI::OpenGL {

class COpenGLWidget : public COpenGLWidgetBase {
 public:
  explicit COpenGLWidget(IGLPlatform* platform = nullptr);
  ~COpenGLWidget() override;

  IMouseTarget* GetMouseTarget() override { return &m_mouse; }

  void SetTranslateX(float x) { SetTranslate(0, x); }
  void SetTranslateY(float y) { SetTranslate(1, y); }
  void SetTranslateZ(float z) { SetTranslate(2, z); }
  float GetTranslateX() const noexcept { return m_translate[0]; }
  float GetTranslateY() const noexcept { return m_translate[1]; }
  float GetTranslateZ() const noexcept { return m_translate[2]; }
  void SetDefaultTranslateX(float x) noexcept { m_defaultTranslate[0] = x; }
  void SetDefaultTranslateY(float y) noexcept { m_defaultTranslate[1] = y; }
  void SetDefaultTranslateZ(float z) noexcept { m_defaultTranslate[2] = z; }
  // Degrees; kept in radians.
  void SetRotateX(float degrees) { SetAngle(0, degrees); }
  void SetRotateY(float degrees) { SetAngle(1, degrees); }
  void SetRotateZ(float degrees) { SetAngle(2, degrees); }
  float GetRotateX() const noexcept { return Degrees(m_angle[0]); }
  float GetRotateY() const noexcept { return Degrees(m_angle[1]); }
  float GetRotateZ() const noexcept { return Degrees(m_angle[2]); }
  void SetDefaultRotateX(float degrees) noexcept { m_defaultAngle[0] = Radians(degrees); }
  void SetDefaultRotateY(float degrees) noexcept { m_defaultAngle[1] = Radians(degrees); }
  void SetDefaultRotateZ(float degrees) noexcept { m_defaultAngle[2] = Radians(degrees); }
  void SetScaleX(float x) { SetScale(0, x); }
  void SetScaleY(float y) { SetScale(1, y); }
  void SetScaleZ(float z) { SetScale(2, z); }
  float GetScaleX() const noexcept { return m_scale[0]; }
  float GetScaleY() const noexcept { return m_scale[1]; }
  float GetScaleZ() const noexcept { return m_scale[2]; }
  // The defaults back, a redraw, then all six change events (translation x, y, z, angle x, y, z).
  void ResetView();

  Core::IEventProvider& GetTranslateXEvents() noexcept { return m_events[0]; }
  Core::IEventProvider& GetTranslateYEvents() noexcept { return m_events[1]; }
  Core::IEventProvider& GetTranslateZEvents() noexcept { return m_events[2]; }
  Core::IEventProvider& GetRotateXEvents() noexcept { return m_events[3]; }
  Core::IEventProvider& GetRotateYEvents() noexcept { return m_events[4]; }
  Core::IEventProvider& GetRotateZEvents() noexcept { return m_events[5]; }
  Core::CCapture& GetViewpointCapture() noexcept { return m_capture; }

  class CMouseTarget : public GUI::CMouseTarget {
   public:
    CMouseTarget(COpenGLWidget& view, IMouseTarget* next) noexcept : GUI::CMouseTarget(next), m_view(view) {}
    void OnLeftButtonDown(const IMouseEvent& e) override;
    void OnLeftButtonUp(const IMouseEvent& e) override;
    void OnRightButtonDown(const IMouseEvent& e) override;
    bool OnMouseDrag(const IMouseEvent& e) override;
    void OnMouseWheel(const IMouseWheelEvent& e) override;

   private:
    void Pan(Core::C2DPoint p, const int viewport[4], const double projection[16]);
    void Rotate(Core::C2DPoint p, int w, int h, const int viewport[4], const double projection[16]);

    COpenGLWidget& m_view;
    bool m_dragging = false;
    Core::C2DPoint m_last;
  };

 protected:
  void ResizeGL() override;
  void PaintGL() override;
  virtual void DrawScene() = 0;

 private:
  static float Radians(float degrees) noexcept {
    return static_cast<float>(static_cast<double>(degrees) * 0.017453292519943295);
  }
  static float Degrees(float radians) noexcept {
    return static_cast<float>(radians * 180 * 0.3183098861837907);
  }
  void SetTranslate(int axis, float value);
  void SetAngle(int axis, float degrees);
  void SetScale(int axis, float value);
  // The angles of a matrix straight into the members, a redraw, the three angle events.
  void TakeAngles(const float m[16]);

  float m_translate[3] = {0, 0, 0};
  float m_defaultTranslate[3] = {0, 0, 0};
  float m_scale[3] = {1, 1, 1};
  float m_angle[3] = {0, 0, 0};
  float m_defaultAngle[3] = {0, 0, 0};
  CMouseTarget m_mouse;
  Core::CEventProvider m_events[6];
  Core::CCapture m_capture;
};

}  // namespace Wexel::GUI::OpenGL
