#include "widgets/controls/text/TextWidgets.h"

#include "gui/windowing/NativeWindowFunctions.h"

namespace Wexel::DataModel::GUIWidgets {

namespace {

Graphics::CRGBColor SystemColor(int kind) {
  const GUI::SystemColor c = GUI::GetSystemColor(kind);
  return {c.red, c.green, c.blue};
}

const Graphics::CRGBColor kWindowText = SystemColor(0);
const Graphics::CRGBColor kWindow = SystemColor(1);

}  // namespace

CGUIParamTextWidget::CGUIParamTextWidget(IConstCaptureParam* param, bool autoSize)
    : m_viewer(param), m_drawer(&m_viewer, autoSize) {
  m_drawer.SetBackgroundColor(kWindow);
  m_drawer.SetTextColor(kWindowText);
  ConnectGraphics();
  SetMouseSensitive(false);
}

CGUIParamTextWidget::~CGUIParamTextWidget() { DisconnectGraphics(); }

CTextControlGraphics::CTextControlGraphics(Core::TIConstValue<const char*>* text,
                                           Core::TIConstValue<PushableWidget::EStateValue>* state,
                                           bool autoSize)
    : m_drawer(text, autoSize), m_state(state) {
  m_drawer.GetInvalidateEvents().AddListener(&m_relay);
  m_drawer.GetSizeEvents().AddListener(&m_sizeCommand);
  m_state->GetValueChangedEvents().AddListener(&m_stateCommand);
  ApplyStateColor();
  FollowDrawerSize();
}

CTextControlGraphics::~CTextControlGraphics() {
  m_state->GetValueChangedEvents().RemoveListener(&m_stateCommand);
  m_drawer.GetSizeEvents().RemoveListener(&m_sizeCommand);
  m_drawer.GetInvalidateEvents().RemoveListener(&m_relay);
}

void CTextControlGraphics::SetStateColor(int state, const Graphics::CRGBColor& color) {
  if (state < 0 || state > 4 || m_colors[state] == color) return;
  m_colors[state] = color;
  ApplyStateColor();
}

void CTextControlGraphics::ApplyStateColor() { m_drawer.SetTextColor(m_colors[Clamp(m_state->GetValue())]); }

void CTextControlGraphics::SetSize(const Core::C2DSize& size) {
  m_drawer.SetSize(size);
  C2DGraphicsBase::SetSize(size);
}

CGUIParamTextControl::CGUIParamTextControl(ICaptureParam* param, System::ITimerProvider* timers,
                                           bool transparent, bool autoSize)
    : m_binding(param),
      m_viewer(param),
      m_state(this),
      m_graphics(&m_viewer, &m_state, autoSize),
      m_mouse(&m_mouseHandler, this, &m_state, &m_binding, timers),
      m_keyboard(&m_keyboardHandler, this, &m_binding) {
  m_keyboard.SetFocusLostCommand(&m_endGesture);
  SetAutoFocus(true);
  ConnectGraphics();
  Graphics::CTextDrawer& drawer = m_graphics.GetTextDrawer();
  drawer.SetTransparent(transparent);
  drawer.SetBackgroundColor(kWindow);
  drawer.SetTextColor(kWindowText);
  for (int state = 0; state < 5; ++state) m_graphics.SetStateColor(state, kWindowText);
}

CGUIParamTextControl::~CGUIParamTextControl() { DisconnectGraphics(); }

void CGUIParamTextControl::Connect(ICaptureParam* param) {
  m_binding.Connect(param);
  m_viewer.Connect(param);
}

void CGUIParamTextControl::SetPixelRange(int pixels) {
  m_mouse.SetPixelRange(pixels);
  m_keyboard.SetPixelRange(pixels);
}

CGUIStringViewer::CGUIStringViewer(IConstCaptureString* source, bool transparent, bool autoSize)
    : m_viewer(source), m_drawer(&m_viewer, autoSize) {
  m_drawer.SetTransparent(transparent);
  ConnectGraphics();
}

CGUIStringViewer::~CGUIStringViewer() { DisconnectGraphics(); }

CGUIStringEditableViewer::CGUIStringEditableViewer(ICaptureString* source, bool transparent, bool autoSize)
    : m_control(source), m_drawer(&m_control, autoSize), m_mouse(&m_mouseHandler, *this) {
  m_drawer.SetTransparent(transparent);
  ConnectGraphics();
}

CGUIStringEditableViewer::~CGUIStringEditableViewer() { DisconnectGraphics(); }

void CGUIStringEditableViewer::CMouseEvents::OnLeftClick(const GUI::IMouseEvent& e) {
  m_dialog.reset();
  m_dialog = std::make_unique<CGUISysStringFineEditDialog>(&m_owner.m_control);
  m_dialog->OpenAt(&m_owner, e.GetPosition());
  CMouseTarget::OnLeftClick(e);
}

// The reset is one edit and is not passed on.
void CGUIStringEditableViewer::CMouseEvents::OnRightButtonDown(const GUI::IMouseEvent&) {
  Controls::CStringControl& control = m_owner.m_control;
  if (control.GetControlledString() == nullptr) return;
  control.BeginCapture();
  control.SetValue(control.GetInfo().GetDefaultValue());
  control.EndCapture();
}

}  // namespace Wexel::DataModel::GUIWidgets
