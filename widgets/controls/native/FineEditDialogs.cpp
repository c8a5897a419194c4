#include "widgets/controls/native/FineEditDialogs.h"

#include <memory>

#include "gui/controls/ControlDrawing.h"
#include "gui/graphics/surface/DrawSurface.h"
#include "gui/windowing/GuiSystemFunctions.h"
#include "gui/windowing/NativeWindowFunctions.h"

namespace Wexel::DataModel::GUIWidgets {

namespace {

// At scale one; the window follows the display scale, as the box's font does.
constexpr int kMargin = 3;
constexpr int kEditWidth = 110;
constexpr int kEditHeight = 23;

// The character a native edit box receives for Enter.
constexpr std::uintptr_t kEnterChar = 13;

// Escape in the box closes the dialog (the window never sees the key the box had). Enter commits
// and closes it inside the dialog's one edit: the box would end its edit and begin another.
template <class TBox>
class TDialogBox : public TBox {
 public:
  template <class TSource>
  TDialogBox(TSource* source, CFineEditDialog& dialog) : TBox(source), m_dialog(dialog) {}
  void HandleNativeEvent(GUI::INativeEvent& event) override {
    if (event.GetMessage() == GUI::Message::KeyDown &&
        GUI::TranslateKeySym(event.GetWParam()) == GUI::Key::Esc)
      return m_dialog.Cancel();
    if (event.GetMessage() == GUI::Message::Char && event.GetWParam() == kEnterChar) {
      event.SetResult(0);
      TBox::Commit();
      return m_dialog.Destroy();
    }
    TBox::HandleNativeEvent(event);
  }

 private:
  CFineEditDialog& m_dialog;
};

}  // namespace

// The window's background behind the box.
class CFineEditDialog::CFace : public GUI::CWidget {
 public:
  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }

 private:
  class CGraphics : public Graphics::C2DGraphicsBase {
   public:
    void Draw(Graphics::IDrawSurface& surface) override {
      auto* cr = static_cast<cairo_t*>(surface.GetInterface(Graphics::CairoContextInterfaceId));
      const Core::C2DSize size = GetCurrentSize();
      GUI::Widgets::FillRect(cr, {0, 0, size.width, size.height}, GUI::Widgets::Palette::Track);
    }
    bool IsOpaque(const Core::C2DPoint&) override { return true; }
    bool IsTransparent() override { return false; }
  };
  CGraphics m_graphics;
};

CFineEditDialog::CFineEditDialog() : CWidgetEventsTarget(&m_defaults) { SetTakesKeyboardWhenShown(true); }

// The derived dialogs destroy the window and drop their subscriptions: both need the box.
CFineEditDialog::~CFineEditDialog() = default;

void CFineEditDialog::SetEditWidth(int width) { m_editWidth = width; }

// The box would commit what was typed when it loses the focus on the way out.
void CFineEditDialog::Cancel() {
  DropEdit();
  Destroy();
}

bool CFineEditDialog::OpenOnScreen(GUI::NativeHandle owner, Core::C2DPoint screenPoint) {
  Show(false);
  SetPosition(screenPoint);
  const Core::C2DSize box{GUI::Widgets::ScaledPixels(m_editWidth), GUI::Widgets::ScaledPixels(kEditHeight)};
  GetEditBox().SetSize(box);
  const int margin = GUI::Widgets::ScaledPixels(kMargin);
  SetSize({box.width + 2 * margin, box.height + 2 * margin});
  m_closeQueued = false;
  m_hadFocus = false;
  if (!Create(owner)) return false;
  SetTopMost();
  Show(true);
  return true;
}

bool CFineEditDialog::OpenAt(GUI::ILightWidget* widget, Core::C2DPoint point) {
  GUI::IWidget* host = widget != nullptr ? widget->GetParentWidget() : nullptr;
  if (host == nullptr) return OpenOnScreen(0, point);
  const Core::C2DPoint origin = widget->GetPositionInWindow();
  const Core::C2DPoint screen = GUI::ConvertClientToScreen(*host, {origin.x + point.x, origin.y + point.y});
  return OpenOnScreen(GUI::GetTopLevelWindow(*host), screen);
}

// Typed text has to reach the box: the window takes the keyboard as soon as it is mapped (and
// gives it back to the editor when it closes with it), the box takes it inside.
void CFineEditDialog::HandleMessage(GUI::INativeEvent& event) {
  const bool mapped = event.GetMessage() == GUI::Message::ShowWindow && event.GetWParam() != 0;
  CWindow::HandleMessage(event);
  if (mapped && GetHandle() != 0) GetEditBox().SetFocus(true);
}

bool CFineEditDialog::BuildContent() {
  const Core::C2DSize client = GetClientSize();
  m_face = std::make_unique<CFace>();
  m_face->SetSize(client);
  if (!m_face->CreateInWindow(this)) return false;
  GUI::Widgets::CTextEditBoxBase& box = GetEditBox();
  const int margin = GUI::Widgets::ScaledPixels(kMargin);
  box.SetPosition({margin, margin});
  if (!box.CreateOwnedByWidget(m_face.get())) return false;
  box.SelectAll();
  box.SetFocus(true);
  return true;
}

void CFineEditDialog::SubscribeClosing() {
  UnsubscribeClosing();
  GetEditBox().GetFocusEvents().AddListener(&m_editFocus);
  GetEditBox().GetEnterEvents().AddListener(&m_closeOnEnter);
  GetFocusEvents().AddListener(&m_windowFocus);
  m_subscribed = true;
}

void CFineEditDialog::UnsubscribeClosing() {
  if (!m_subscribed) return;
  GetEditBox().GetFocusEvents().RemoveListener(&m_editFocus);
  GetEditBox().GetEnterEvents().RemoveListener(&m_closeOnEnter);
  GetFocusEvents().RemoveListener(&m_windowFocus);
  m_subscribed = false;
}

void CFineEditDialog::CloseLater() {
  if (m_closeQueued || GetHandle() == 0) return;
  m_closeQueued = true;
  GetThreadInvoker()->InvokeAsync(&m_destroy, false);
}

// Only a loss closes: X focus events arrive late, and a gain that follows the
// subscription must not close the dialog the user is about to type into. The box keeps
// the focus inside the window when the window loses it, so the window's X focus decides.
void CFineEditDialog::OnFocusChange() {
  const GUI::NativeHandle handle = GetHandle();
  if (handle == 0) return;
  if (GUI::HasNativeFocus(handle)) {
    m_hadFocus = true;
    return;
  }
  if (m_hadFocus || !GetEditBox().HasFocus()) CloseLater();
}

class CGUISysParamFineEditDialog::CBox : public TDialogBox<CGUISysParamTextEditBox> {
  using TDialogBox::TDialogBox;
};

CGUISysParamFineEditDialog::CGUISysParamFineEditDialog(Controls::IParamControl* control)
    : m_box(std::make_unique<CBox>(static_cast<ICaptureParam*>(nullptr), *this)), m_control(control) {
  SetEditWidth(kEditWidth);
  m_control->GetParamInfoChangedEvents().AddListener(&m_reconnect);
}

CGUISysParamFineEditDialog::~CGUISysParamFineEditDialog() {
  Destroy();
  UnsubscribeClosing();
  m_control->GetParamInfoChangedEvents().RemoveListener(&m_reconnect);
}

GUI::Widgets::CTextEditBoxBase& CGUISysParamFineEditDialog::GetEditBox() { return *m_box; }
CGUISysParamTextEditBox& CGUISysParamFineEditDialog::GetParamEditBox() { return *m_box; }

bool CGUISysParamFineEditDialog::Create(GUI::NativeHandle owner) {
  const bool created = CreateGenericWindow(owner, kTitleBar | kFloating);
  // A window that failed after its creation began leaves no capture open.
  if (!created && m_capturing) {
    m_capturing = false;
    m_control->EndCapture();
  }
  return created;
}

void CGUISysParamFineEditDialog::DropEdit() { m_box->GetControl().Disconnect(); }

void CGUISysParamFineEditDialog::Reconnect() { m_box->GetControl().Connect(m_control->GetControlledParam()); }

bool CGUISysParamFineEditDialog::OnCreate(const GUI::IWindowCreateEvent&) {
  ICaptureParam* param = m_control->GetControlledParam();
  m_box->GetControl().Connect(param);
  SetEscapeCloses(true);
  UnsubscribeClosing();
  if (param != nullptr) {
    Objects::CParamDataToText title("%.1f", false, "{display_name}");
    char* text = nullptr;
    title.FormatText(*param, &text);
    SetTitle(text);
    delete[] text;
  }
  if (!BuildContent()) {
    m_box->GetControl().Disconnect();
    return false;
  }
  SubscribeClosing();
  m_capturing = true;
  m_control->BeginCapture();
  return true;
}

void CGUISysParamFineEditDialog::OnDestroy(const GUI::IEvent&) {
  UnsubscribeClosing();
  m_box->GetControl().Disconnect();
  if (m_capturing) {
    m_capturing = false;
    m_control->EndCapture();
  }
}

class CGUISysStringFineEditDialog::CBox : public TDialogBox<CGUISysStringEditBox> {
  using TDialogBox::TDialogBox;
};

CGUISysStringFineEditDialog::CGUISysStringFineEditDialog(ICaptureString* string)
    : m_box(std::make_unique<CBox>(string, *this)), m_string(string) {
  SetEditWidth(kEditWidth);
}

CGUISysStringFineEditDialog::~CGUISysStringFineEditDialog() {
  Destroy();
  UnsubscribeClosing();
}

GUI::Widgets::CTextEditBoxBase& CGUISysStringFineEditDialog::GetEditBox() { return *m_box; }

bool CGUISysStringFineEditDialog::Create(GUI::NativeHandle owner) {
  const bool created = CreateGenericWindow(owner, kTitleBar | kFloating);
  if (!created && m_capturing) {
    m_capturing = false;
    if (m_string != nullptr) m_string->EndCapture();
  }
  return created;
}

void CGUISysStringFineEditDialog::DropEdit() { m_box->GetControl().Disconnect(); }

bool CGUISysStringFineEditDialog::OnCreate(const GUI::IWindowCreateEvent&) {
  m_box->GetControl().Connect(m_string);
  if (m_string != nullptr) {
    m_capturing = true;
    m_string->BeginCapture();
  }
  SetEscapeCloses(true);
  UnsubscribeClosing();
  if (m_string != nullptr) SetTitle(m_string->GetInfo().GetName());
  if (!BuildContent()) return false;
  SubscribeClosing();
  return true;
}

void CGUISysStringFineEditDialog::OnDestroy(const GUI::IEvent&) {
  UnsubscribeClosing();
  if (m_capturing) {
    m_capturing = false;
    if (m_string != nullptr) m_string->EndCapture();
  }
}

}  // namespace Wexel::DataModel::GUIWidgets
