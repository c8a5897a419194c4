// The host of a light-widget tree in an OpenGL window of its own: the tree is drawn by
// cairo into an image the size of the root's graphics, uploaded as a premultiplied
// texture and drawn as one screen quad. The window keeps the root's size and enabled
// state, and the root the window's, both ways. Mouse and keys go to the root's own
// targets; focus and capture are kept by a small input manager of this host.
#pragma once

#include <cairo.h>

#include "core/Command.h"
#include "gui/windowing/LightWidgetInterfaces.h"
#include "widgets/opengl/OpenGLWidgetBase.h"

namespace Wexel::GUI::OpenGL {

// The process's one-time OpenGL set-up (GLEW), run with the first context current.
void EnsureGLExtensions();

class CGLLightWidgetAdapter : public COpenGLWidgetBase {
 public:
  // The root is not owned.
  explicit CGLLightWidgetAdapter(ILightWidget* root, IGLPlatform* platform = nullptr);
  ~CGLLightWidgetAdapter() override;

  virtual ILightWidget* GetRootLightWidget() { return m_root; }
  Graphics::I2DGraphics* GetGraphics() override { return m_root->GetGraphics(); }
  IWidgetEventsTarget* GetEventsTarget() override { return &m_events; }
  IMouseTarget* GetMouseTarget() override { return m_root->GetMouseTarget(); }
  IKeyboardTarget* GetKeyboardTarget() override { return m_root->GetKeyboardTarget(); }
  bool HitTestPoint(const Core::C2DPoint& point) override;
  void SetCursor(Graphics::ICursor* cursor) override { m_root->SetCursor(cursor); }
  Graphics::ICursor* GetCursor() override { return m_root->GetCursor(); }
  void SetMouseSensitive(bool sensitive) override;

 protected:
  void InitializeGL() override;
  void ReleaseGL() override;
  void ResizeGL() override {}
  void PaintGL() override {}
  void PaintGLArea(const Core::C2DRectangle& area) override;

 private:
  class CInputManager : public IInputManager {
   public:
    ILightWidget* SetFocusedWidget(ILightWidget* widget) override;
    ILightWidget* GetFocusedWidget() override { return m_focused; }
    void NotifyLayoutChanged() override {}
    ILightWidget* SetCapturedWidget(ILightWidget* widget) override;
    ILightWidget* GetCapturedWidget() override { return m_captured; }
    bool IsCapturedWidget(ILightWidget* widget) override { return widget == m_captured; }
    void SetDragSourceActive(bool) override {}
    void RegisterDropType(const char*, bool) override {}
    void ForgetWidget(ILightWidget* widget) override;

   private:
    ILightWidget* m_focused = nullptr;
    ILightWidget* m_captured = nullptr;
  };

  // Size and enable of the window reach the root first; the rest goes on as usual.
  class CEvents : public IWidgetEventsTarget {
   public:
    explicit CEvents(CGLLightWidgetAdapter& host) noexcept : m_host(host) {}
    void OnSize(const ISizeEvent& e) override;
    void OnMove(const IPositionEvent& e) override { Base()->OnMove(e); }
    void OnEnable(const IEnableEvent& e) override;
    void OnOtherEvent(const IEvent& e) override { Base()->OnOtherEvent(e); }
    bool OnCreate(const IWindowCreateEvent& e) override { return Base()->OnCreate(e); }
    void OnDestroy(const IEvent& e) override;
    void OnWidgetEvent(const IEvent& e) override { Base()->OnWidgetEvent(e); }

   private:
    IWidgetEventsTarget* Base() { return m_host.COpenGLWidgetBase::GetEventsTarget(); }
    CGLLightWidgetAdapter& m_host;
  };

  void OnRootSize();
  void OnRootEnable();
  // The tree drawn into the image of its size; false for an empty tree.
  bool Render(int width, int height);

  ILightWidget* m_root;
  CInputManager m_inputManager;
  CEvents m_events{*this};
  Core::TCommand<CGLLightWidgetAdapter> m_sizeCommand{this, &CGLLightWidgetAdapter::OnRootSize};
  Core::TCommand<CGLLightWidgetAdapter> m_enableCommand{this, &CGLLightWidgetAdapter::OnRootEnable};
  cairo_surface_t* m_image = nullptr;
  unsigned m_texture = 0;
  int m_textureWidth = 0, m_textureHeight = 0;
};

}  // namespace Wexel::GUI::OpenGL
