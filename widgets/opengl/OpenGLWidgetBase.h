// A widget with an X window of its own that owns one OpenGL context: the window's
// create, destroy, size and paint messages become calls of a few hooks, each with
// the context current, and every paint ends with a swap. The format (with 4, then
// 2 samples when multisampling is asked) is chosen before the window is made, so
// the window is made once. Everything runs on the window's thread.
// The widget class it builds on is a parameter, so that the host of light widgets
// keeps the ordinary host's input routing (TWidget is CWidget or CLightWidgetAdapter).
#pragma once

#include <string>
#include <utility>

#include "gui/windowing/Widget.h"
#include "widgets/opengl/GLPlatform.h"

namespace Wexel::GUI::OpenGL {

template <class TWidget>
class TOpenGLWidgetBase : public TWidget {
 public:
  // platform: the OpenGL binding (null: the system's); the rest goes to TWidget.
  template <class... A>
  explicit TOpenGLWidgetBase(bool multisample, IGLPlatform* platform, A&&... args);
  // Destroys the window while this class still handles its messages.
  ~TOpenGLWidgetBase() override;

  // Makes the window under the parent and its context; false when no window was made.
  // A display without OpenGL still gets the window, which then shows nothing.
  virtual bool Create(NativeHandle parent);
  bool CreateOwnedByWidget(IObject* parent) override;

  // The context current on the window outside a paint, and none again.
  bool MakeCurrent();
  void DoneCurrent();
  GLContext GetGLContext() const noexcept { return m_context; }
  const char* GetGLVendor() const noexcept { return m_vendor.c_str(); }
  const char* GetGLRenderer() const noexcept { return m_renderer.c_str(); }
  const char* GetGLVersion() const noexcept { return m_version.c_str(); }
  // The samples of the chosen format (0: none chosen or not multisampled).
  int GetSamples() const noexcept { return m_format.samples; }

  void HandleNativeEvent(INativeEvent& event) override;
  // The OpenGL double buffer takes the place of any back buffer asked for (a skin's
  // "offscreen_type"): a window served from a back buffer would never paint itself.
  void SetDoubleBuffering(int /*mode*/) override { TWidget::SetDoubleBuffering(0); }

 protected:
  virtual void InitializeGL() {}
  virtual void ReleaseGL() {}
  virtual void ResizeGL() = 0;
  virtual void PaintGL() = 0;
  virtual void PaintGLArea(const Core::C2DRectangle& /*area*/) {}

  IGLPlatform& GetPlatform() noexcept { return m_platform; }

 private:
  void OnCreate(INativeEvent& event);
  void OnDestroy(INativeEvent& event);
  void OnSize(INativeEvent& event);
  void OnPaint(INativeEvent& event);

  IGLPlatform& m_platform;
  GLContext m_context = nullptr;
  bool m_current = false;
  bool m_formatChosen = false;
  bool m_hasFormat = false;
  GLFormat m_format;
  std::string m_vendor;
  std::string m_version;
  std::string m_renderer;
  bool m_multisample;
};

template <class TWidget>
template <class... A>
TOpenGLWidgetBase<TWidget>::TOpenGLWidgetBase(bool multisample, IGLPlatform* platform, A&&... args)
    : TWidget(std::forward<A>(args)...),
      m_platform(platform != nullptr ? *platform : GetSystemGLPlatform()),
      m_multisample(multisample) {
  // The OpenGL double buffer takes the place of the window's back buffer.
  this->SetDoubleBuffering(0);
}

// The view and the 3D viewer build on the plain widget.
class COpenGLWidgetBase : public TOpenGLWidgetBase<CWidget> {
 public:
  explicit COpenGLWidgetBase(bool multisample, IGLPlatform* platform = nullptr)
      : TOpenGLWidgetBase<CWidget>(multisample, platform) {}
};

}  // namespace Wexel::GUI::OpenGL
