/*
 * Gives a widget a native window with an OpenGL context and runs the drawing hooks inside it.
 * Create picks the format and makes the window; the Create event makes the context, and size,
 * paint and destroy events then make it current around their hooks. Without a format or context
 * the window still works but draws nothing.
 */
#include "widgets/opengl/OpenGLWidgetBase.h"

#include <GL/gl.h>

#include "gui/lightwidgets/LightWidgetAdapter.h"

namespace Wexel::GUI::OpenGL {

namespace {
constexpr std::uint32_t kOwnDeviceContext = 0x20;
}

template <class TWidget>
TOpenGLWidgetBase<TWidget>::~TOpenGLWidgetBase() {
  // Derived overrides are out of reach by now, so a class whose ReleaseGL must run destroys its
  // window in its own destructor.
  if (this->m_handle != 0) this->Destroy();
}

template <class TWidget>
bool TOpenGLWidgetBase<TWidget>::CreateOwnedByWidget(IObject* parent) {
  auto* widget = dynamic_cast<IWidget*>(parent);
  return widget != nullptr && Create(widget->GetHandle());
}

template <class TWidget>
bool TOpenGLWidgetBase<TWidget>::Create(NativeHandle parent) {
  // Chosen once, failure included; a window created again reuses the answer.
  if (!m_formatChosen) {
    m_formatChosen = true;
    m_hasFormat = m_platform.ChooseFormat(m_multisample, m_format);
  }
  this->SetOwnNativeWindow(true);
  // An X window's visual is fixed at creation, so it must be set before the next call.
  if (m_hasFormat) this->SetNativeVisual(m_format.visual, m_format.depth, 0);
  if (!this->CreateChildWindow(parent, true, false, kOwnDeviceContext)) return false;
  // A missing context is no failure: the window exists, just without drawing.
  if (m_context == nullptr || !MakeCurrent()) return true;
  if (m_vendor.empty() && m_renderer.empty() && m_version.empty()) {
    m_vendor = m_platform.GetString(GL_VENDOR);
    m_renderer = m_platform.GetString(GL_RENDERER);
    m_version = m_platform.GetString(GL_VERSION);
  }
  InitializeGL();
  DoneCurrent();
  return true;
}

template <class TWidget>
bool TOpenGLWidgetBase<TWidget>::MakeCurrent() {
  // The result is remembered so that DoneCurrent releases only what was gained. It is a flag, not
  // a count: pairs must not nest.
  m_current = this->m_handle != 0 && m_platform.MakeCurrent(this->m_handle, m_context);
  return m_current;
}

template <class TWidget>
void TOpenGLWidgetBase<TWidget>::DoneCurrent() {
  if (!m_current) return;
  m_current = false;
  m_platform.DoneCurrent();
}

template <class TWidget>
void TOpenGLWidgetBase<TWidget>::HandleNativeEvent(INativeEvent& event) {
  switch (event.GetMessage()) {
    case Message::Create:
      OnCreate(event);
      return;
    case Message::Destroy:
      OnDestroy(event);
      return;
    case Message::Size:
      OnSize(event);
      return;
    case Message::Paint:
      OnPaint(event);
      return;
    default:
      TWidget::HandleNativeEvent(event);
      return;
  }
}

template <class TWidget>
void TOpenGLWidgetBase<TWidget>::OnCreate(INativeEvent& event) {
  TWidget::HandleNativeEvent(event);
  // The ordinary handling refused the window, so no context is made.
  if (event.GetResult() == -1) return;
  if (m_hasFormat) m_context = m_platform.CreateContext(m_format);
  event.SetResult(0);
}

template <class TWidget>
void TOpenGLWidgetBase<TWidget>::OnDestroy(INativeEvent& event) {
  if (m_context != nullptr) {
    // Resources are released while the window and context still exist; the context is destroyed
    // even if it could not be made current.
    if (MakeCurrent()) {
      ReleaseGL();
      DoneCurrent();
    }
    m_platform.DestroyContext(m_context);
    m_context = nullptr;
  }
  TWidget::HandleNativeEvent(event);
}

template <class TWidget>
void TOpenGLWidgetBase<TWidget>::OnSize(INativeEvent& event) {
  TWidget::HandleNativeEvent(event);
  // Sizes that arrive before the context exists reach only the ordinary handling.
  if (m_context == nullptr || !MakeCurrent()) return;
  ResizeGL();
  DoneCurrent();
}

template <class TWidget>
void TOpenGLWidgetBase<TWidget>::OnPaint(INativeEvent& event) {
  // A context that cannot be made current paints nothing: no hook, no swap.
  if (m_context != nullptr && MakeCurrent()) {
    PaintGL();
    PaintGLArea({{0, 0}, this->GetSize()});
    // Swapped after both hooks have drawn, with the context still current.
    m_platform.SwapBuffers(this->m_handle);
    DoneCurrent();
  }
  event.SetResult(0);
}

// The member bodies live in this source file, so a further base class needs its own line here to
// link.
template class TOpenGLWidgetBase<CWidget>;
template class TOpenGLWidgetBase<CLightWidgetAdapter>;

}  // namespace Wexel::GUI::OpenGL
