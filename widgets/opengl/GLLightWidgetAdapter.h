// The host of a light-widget tree in an OpenGL window of its own: the tree is drawn by
// cairo into an image the size of the root's graphics, uploaded as a premultiplied
// texture and drawn as one screen quad. Input, cursors, focus, drag and drop and the
// enabled state are the ordinary light-widget host's; the window's size also reaches
// the root.
#pragma once

#include <cairo.h>

#include "gui/lightwidgets/LightWidgetAdapter.h"
#include "widgets/opengl/OpenGLWidgetBase.h"

namespace Wexel::GUI::OpenGL {

// The process's one-time OpenGL set-up (GLEW), run with the first context current.
void EnsureGLExtensions();
// Makes skins host their OpenGL light widgets in this class from now on.
void InstallSkinGLLightWidgetHost();

class CGLLightWidgetAdapter : public TOpenGLWidgetBase<CLightWidgetAdapter> {
 public:
  // Ownership 1: the host deletes the root with itself, as the ordinary host does.
  explicit CGLLightWidgetAdapter(ILightWidget* root, IGLPlatform* platform = nullptr, int ownership = 0);
  ~CGLLightWidgetAdapter() override;

  IWidgetEventsTarget* GetEventsTarget() override { return &m_events; }

 protected:
  void InitializeGL() override;
  void ReleaseGL() override;
  void ResizeGL() override {}
  void PaintGL() override {}
  void PaintGLArea(const Core::C2DRectangle& area) override;

 private:
  // A resized window resizes the root first; the rest is the ordinary host's.
  class CEvents : public IWidgetEventsTarget {
   public:
    explicit CEvents(CGLLightWidgetAdapter& host) noexcept : m_host(host) {}
    void OnSize(const ISizeEvent& e) override;
    void OnMove(const IPositionEvent& e) override { Base()->OnMove(e); }
    void OnEnable(const IEnableEvent& e) override { Base()->OnEnable(e); }
    void OnOtherEvent(const IEvent& e) override { Base()->OnOtherEvent(e); }
    bool OnCreate(const IWindowCreateEvent& e) override { return Base()->OnCreate(e); }
    void OnDestroy(const IEvent& e) override { Base()->OnDestroy(e); }
    void OnWidgetEvent(const IEvent& e) override { Base()->OnWidgetEvent(e); }

   private:
    IWidgetEventsTarget* Base() { return m_host.CLightWidgetAdapter::GetEventsTarget(); }
    CGLLightWidgetAdapter& m_host;
  };

  // The tree drawn into the image of its size; false for an empty tree.
  bool Render(int width, int height);

  CEvents m_events{*this};
  cairo_surface_t* m_image = nullptr;
  unsigned m_texture = 0;
  int m_textureWidth = 0, m_textureHeight = 0;
};

}  // namespace Wexel::GUI::OpenGL
