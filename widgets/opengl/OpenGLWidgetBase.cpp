#include "widgets/opengl/OpenGLWidgetBase.h"

#include <GL/gl.h>

namespace Wexel::GUI::OpenGL {

namespace {
constexpr std::uint32_t kOwnDeviceContext = 0x20;
}

COpenGLWidgetBase::COpenGLWidgetBase(bool multisample, IGLPlatform* platform)
    : m_platform(platform != nullptr ? *platform : GetSystemGLPlatform()), m_multisample(multisample) {
  // The OpenGL double buffer takes the place of the window's back buffer.
  SetDoubleBuffering(0);
}

COpenGLWidgetBase::~COpenGLWidgetBase() {
  if (m_handle != 0) Destroy();
}

bool COpenGLWidgetBase::CreateOwnedByWidget(IObject* parent) {
  auto* widget = dynamic_cast<IWidget*>(parent);
  return widget != nullptr && Create(widget->GetHandle());
}

bool COpenGLWidgetBase::Create(NativeHandle parent) {
  if (!m_formatChosen) {
    m_formatChosen = true;
    m_hasFormat = m_platform.ChooseFormat(m_multisample, m_format);
  }
  SetOwnNativeWindow(true);
  if (m_hasFormat) SetNativeVisual(m_format.visual, m_format.depth, 0);
  if (!CreateChildWindow(parent, true, false, kOwnDeviceContext)) return false;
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

bool COpenGLWidgetBase::MakeCurrent() {
  m_current = m_handle != 0 && m_platform.MakeCurrent(m_handle, m_context);
  return m_current;
}

void COpenGLWidgetBase::DoneCurrent() {
  if (!m_current) return;
  m_current = false;
  m_platform.DoneCurrent();
}

void COpenGLWidgetBase::HandleNativeEvent(INativeEvent& event) {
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
      CWidget::HandleNativeEvent(event);
      return;
  }
}

void COpenGLWidgetBase::OnCreate(INativeEvent& event) {
  CWidget::HandleNativeEvent(event);
  if (event.GetResult() == -1) return;
  if (m_hasFormat) m_context = m_platform.CreateContext(m_format);
  event.SetResult(0);
}

void COpenGLWidgetBase::OnDestroy(INativeEvent& event) {
  if (m_context != nullptr) {
    if (MakeCurrent()) {
      ReleaseGL();
      DoneCurrent();
    }
    m_platform.DestroyContext(m_context);
    m_context = nullptr;
  }
  CWidget::HandleNativeEvent(event);
}

void COpenGLWidgetBase::OnSize(INativeEvent& event) {
  CWidget::HandleNativeEvent(event);
  if (m_context == nullptr || !MakeCurrent()) return;
  ResizeGL();
  DoneCurrent();
}

void COpenGLWidgetBase::OnPaint(INativeEvent& event) {
  // A context that cannot be made current paints nothing: no hook, no swap.
  if (m_context != nullptr && MakeCurrent()) {
    PaintGL();
    PaintGLArea({{0, 0}, GetSize()});
    m_platform.SwapBuffers(m_handle);
    DoneCurrent();
  }
  event.SetResult(0);
}

}  // namespace Wexel::GUI::OpenGL
