#include "gui/controls/Tooltip.h"

#include <algorithm>

#include "gui/controls/ControlDrawing.h"
#include "gui/controls/ControlWidget.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/NativeWindowRegistry.h"
#include "gui/windowing/VirtualChildren.h"

namespace Wexel::GUI::Widgets {

namespace {
// The widest tip; lines break at line feeds and at this width.
constexpr int kMaxTipWidth = 4096;
constexpr int kTipPadding = 4;
constexpr int kBelowPointer = 20;
}  // namespace

// One area: a widget whose text the tip shows while the pointer rests on it.
struct CTooltipBase::Area : public Core::ICommand {
  explicit Area(CTooltipBase& owner) : tooltip(&owner) {}
  // The text-changed handler.
  void Execute() override { tooltip->OnTextChanged(*this); }
  void MouseOver() { tooltip->OnMouseOver(*this); }

  Core::TOwnership<Text> text;
  Core::ICommand* mouseOverListener = nullptr;
  Core::TIArgCommand<const IEvent&>* eventsListener = nullptr;
  IWidgetBase* widget = nullptr;
  IWidgetBase* host = nullptr;
  CTooltipBase* tooltip;
  bool active = false;
};

// The tip's picture: the text on the tip colour, in lines.
class CTooltipBase::CTipView : public CControlWidget {
 public:
  explicit CTipView(CTooltipBase& owner) : m_owner(owner) {
    m_tabStop = false;
    SetAcceptFocus(false);
    SetMouseSensitive(false);
  }
  Core::C2DSize Measure() {
    m_lines = WrapText(Font(), m_owner.m_tipText.c_str(), kMaxTipWidth);
    double width = 0;
    int count = 0;
    for (std::size_t start = 0; start <= m_lines.size(); ++count) {
      std::size_t end = m_lines.find('\n', start);
      if (end == std::string::npos) end = m_lines.size();
      width = std::max(width, MeasureText(Font(), m_lines.c_str() + start, end - start));
      start = end + 1;
    }
    const int padding = ScaledPixels(kTipPadding, Scale()), frame = ScaledPixels(1, Scale());
    return {static_cast<int>(width + 0.5) + 2 * padding + 2 * frame, count * LineHeight() + 2 * padding};
  }

 protected:
  // The scale of the window the tip is for (a zoomed editor's own, else the display's).
  double Scale() const { return GetNativeWindowScale(m_owner.m_hostWindow); }
  // The tip's own font, else the default font at that scale.
  const Graphics::IFont* Font() const {
    return m_owner.m_fontSet ? m_owner.m_font.get() : &GetScaledDefaultFont(Scale());
  }
  int LineHeight() {
    const TextMetrics m = GetTextMetrics(Font());
    return static_cast<int>(m.ascent + m.descent + 0.5) + 1;
  }
  bool ControlProc(INativeEvent&) override { return false; }
  void Paint(cairo_t* cr, Core::C2DSize size) override {
    FillRect(cr, {0, 0, size.width, size.height}, Palette::TipBackground);
    const int padding = ScaledPixels(kTipPadding, Scale()), frame = ScaledPixels(1, Scale());
    FrameRect(cr, {0, 0, size.width, size.height}, Palette::WindowText, frame);
    SelectControlFont(cr, Font());
    const TextMetrics m = GetTextMetrics(Font());
    double y = padding + m.ascent;
    for (std::size_t start = 0; start <= m_lines.size();) {
      std::size_t end = m_lines.find('\n', start);
      if (end == std::string::npos) end = m_lines.size();
      ShowText(cr, m_lines.substr(start, end - start), padding + frame, y, Palette::WindowText);
      y += LineHeight();
      start = end + 1;
    }
  }

 private:
  CTooltipBase& m_owner;
  std::string m_lines;
};

CTooltipBase::CTooltipBase(Text* ownText, int style, bool ownsText)
    : CWidgetEventsTarget(CWidget::GetEventsTarget()),
      m_style(style),
      m_font(Graphics::GetDefaultGUIFont().Clone()),
      m_ownText(ownText, ownsText ? 1 : 0),
      m_view(std::make_unique<CTipView>(*this)),
      m_tip(std::make_unique<CPopupWindow>(PopupKind::Tooltip)) {}

CTooltipBase::~CTooltipBase() {
  DisarmTimer();
  m_tip.reset();
  m_view.reset();
  // The areas go first: the native window's end must find none to detach.
  DetachAll(true);
  Destroy();
}

bool CTooltipBase::IsTipShown() const { return m_tip->IsOpen(); }

NativeHandle CTooltipBase::GetTipWindow() const { return m_tip->GetHandle(); }

void CTooltipBase::SetFont(const Graphics::IFont& font) {
  m_fontSet = true;
  m_font.reset(font.Clone());
  if (IsTipShown()) ShowTip();
}

CTooltipBase::Area* CTooltipBase::AreaOf(IWidgetBase* widget) {
  for (auto& area : m_areas)
    if (area->widget == widget) return area.get();
  return nullptr;
}

bool CTooltipBase::AddTool(IWidgetBase* host, Text* text, bool ownsText) {
  if (host != nullptr) host->SetMouseSensitive(true);
  auto area = std::make_unique<Area>(*this);
  area->widget = host;
  area->host = host;
  area->text.SetObject(text, ownsText ? 1 : 0);
  m_areas.push_back(std::move(area));
  if (m_handle != 0) Attach(*m_areas.back());
  return true;
}

bool CTooltipBase::CreateOwnedByParentWidget(IWidgetBase* host) {
  Destroy();
  IWidget* parent = host != nullptr ? host->GetParentWidget() : nullptr;
  if (parent == nullptr) return false;
  bool added = false;
  if (AreaOf(host) == nullptr) {
    AddTool(host, m_ownText.Get(), false);
    added = true;
  }
  return CreateNativeTooltip(parent) && added;
}

bool CTooltipBase::CreateOwnedByWidget(IObject* parent) {
  auto* widget = dynamic_cast<IWidget*>(parent);
  if (widget == nullptr) return false;
  widget->SetMouseSensitive(true);
  if (AreaOf(widget) == nullptr) {
    auto area = std::make_unique<Area>(*this);
    area->widget = widget;
    area->text.SetObject(m_ownText.Get(), 0);
    m_areas.push_back(std::move(area));
  }
  return CreateNativeTooltip(widget);
}

bool CTooltipBase::CreateNativeTooltip(IWidget* parent) {
  Destroy();
  Show(false);
  if (!CreateChildWindow(parent->GetHandle(), false, false, 0)) return false;
  for (auto& area : m_areas) Attach(*area);
  m_hostWindow = parent->GetHandle();
  m_activated = true;
  // The tool registered for the host window starts with this text.
  m_tipText = "No text";
  if (m_ownText.Get() != nullptr) UpdateTipText(m_ownText.Get()->GetValue());
  return true;
}

void CTooltipBase::Attach(Area& area) {
  if (area.widget != nullptr && area.eventsListener == nullptr) {
    area.eventsListener =
        new Core::TArgCommand<CTooltipBase, const IEvent&>(this, &CTooltipBase::OnHostEvent);
    area.widget->GetEvents().AddListener(area.eventsListener);
  }
  if (area.host != nullptr && area.mouseOverListener == nullptr) {
    area.mouseOverListener = new Core::TCommand<Area>(&area, &Area::MouseOver);
    area.widget->GetMouseOverEvents().AddListener(area.mouseOverListener);
  }
  if (area.text.Get() != nullptr) area.text.Get()->GetValueChangedEvents().AddListener(&area);
}

void CTooltipBase::Detach(Area& area, bool final) {
  if (area.widget != nullptr) {
    area.widget->GetEvents().RemoveListenerAndDelete(area.eventsListener, true);
    area.widget->GetMouseOverEvents().RemoveListenerAndDelete(area.mouseOverListener, true);
    area.eventsListener = nullptr;
    area.mouseOverListener = nullptr;
  } else if (final) {
    delete area.eventsListener;
    delete area.mouseOverListener;
    area.eventsListener = nullptr;
    area.mouseOverListener = nullptr;
  }
  if (area.text.Get() != nullptr) {
    area.text.Get()->GetValueChangedEvents().RemoveListener(&area);
    if (final) area.text.SetObject(nullptr, 0);
  }
}

void CTooltipBase::DetachAll(bool final) {
  for (auto& area : m_areas) Detach(*area, final);
  if (final) m_areas.clear();
}

void CTooltipBase::OnDestroy(const IEvent& event) {
  DisarmTimer();
  HideTip();
  DetachAll(false);
  CWidgetEventsTarget::OnDestroy(event);
}

void CTooltipBase::OnHostEvent(const IEvent& event) {
  switch (event.GetNativeEvent().GetMessage()) {
    case Message::MouseMove:
      Relay();
      break;
    case Message::LButtonDown:
    case Message::RButtonDown:
    case Message::MButtonDown:
      if (m_showOnClick) {
        Activate(true);
        ShowTip();
      } else {
        Activate(false);
      }
      break;
    case Message::LButtonUp:
    case Message::RButtonUp:
    case Message::MButtonUp:
      Activate(true);
      break;
    case Message::MouseLeave:
      Activate(false);
      Activate(true);
      break;
    default:
      break;
  }
}

void CTooltipBase::OnMouseOver(Area& area) {
  if (area.host != nullptr && !area.host->IsMouseOver()) {
    Activate(false);
    Activate(true);
  }
  area.active = area.host == nullptr || area.host->IsMouseOver();
  if (!area.active) return;
  Text* text = area.text.Get() != nullptr ? area.text.Get() : m_ownText.Get();
  if (text != nullptr) UpdateTipText(text->GetValue());
}

void CTooltipBase::OnTextChanged(Area& area) {
  if (!area.active) return;
  Text* text = area.text.Get() != nullptr ? area.text.Get() : m_ownText.Get();
  if (text != nullptr) UpdateTipText(text->GetValue());
}

// ---------------------------------------------------------------- the tip control

void CTooltipBase::UpdateTipText(const char* text) {
  // A null text is an empty tip.
  m_tipText = text != nullptr ? text : "";
  if (IsTipShown()) ShowTip();
}

void CTooltipBase::DisarmTimer() {
  if (m_timerLoop != nullptr && m_timerLoop == CGuiLoop::Current()) m_timerLoop->RemoveTimer(&m_hover);
  m_timerLoop = nullptr;
}

void CTooltipBase::Relay() {
  if (!m_activated || m_handle == 0 || IsTipShown()) return;
  DisarmTimer();
  m_timerLoop = CGuiLoop::Current();
  if (m_timerLoop != nullptr) m_timerLoop->AddTimer(&m_hover, kHoverMs);
}

void CTooltipBase::Activate(bool on) {
  m_activated = on;
  if (on) return;
  DisarmTimer();
  HideTip();
}

void CTooltipBase::OnHoverElapsed() {
  DisarmTimer();
  if (!m_activated || m_handle == 0) return;
  // Only while the pointer is still over the tool's window.
  const Core::C2DPoint pointer = GetNativeCursorPosition();
  const Core::C2DPoint origin = GetNativeClientOrigin(m_hostWindow);
  const Core::C2DSize size = GetNativeClientSize(m_hostWindow);
  if (pointer.x < origin.x || pointer.y < origin.y || pointer.x >= origin.x + size.width ||
      pointer.y >= origin.y + size.height)
    return;
  ShowTip();
}

void CTooltipBase::ShowTip() {
  if (m_handle == 0) return;
  const Core::C2DSize size = m_view->Measure();
  if (IsTipShown()) {
    m_tip->SetSize(size);
    m_view->SetSize(size);
    m_view->Repaint();
    return;
  }
  Core::C2DPoint at = GetNativeCursorPosition();
  at.y += ScaledPixels(kBelowPointer, GetNativeWindowScale(m_hostWindow));
  const Core::C2DPoint place = ClampToVirtualScreen({at, size});
  if (!m_tip->Open(m_hostWindow != 0 ? GetTopLevelAncestor(m_hostWindow) : 0, {place, size}, false)) return;
  m_view->SetPosition({0, 0});
  m_view->SetSize(size);
  m_view->CreateInWindow(m_tip.get());
}

void CTooltipBase::HideTip() {
  if (m_tip != nullptr) m_tip->Close();
}

// ---------------------------------------------------------------- own text

CTooltip::CTooltip(int style) : CTooltipBase(&heldText, style, false) {}

CTooltip::~CTooltip() = default;

}  // namespace Wexel::GUI::Widgets
