#include "product/views/ToggleSwitchCustomView.h"

#include "product/views/ObjectLinks.h"

namespace Mirel {

ToggleSwitchCustomView::ToggleSwitchCustomView(const char* paramId, const char* param2Id)
    : m_paramId(paramId ? paramId : ""), m_param2Id(param2Id ? param2Id : "") {}

std::int32_t ToggleSwitchCustomView::GetModifierFlags(const WG::IMouseEvent& event) {
  std::int32_t flags = 0;
  if (event.IsModifierDown(WG::Modifier::Alt)) flags += kAltFlag;
  if (event.IsModifierDown(WG::Modifier::Control)) flags += kControlFlag;
  if (event.IsModifierDown(WG::Modifier::Shift)) flags += kShiftFlag;
  return flags;
}

Wexel::Core::IMessageLog* ToggleSwitchCustomView::SetContext(Wexel::Core::IMessageLog* log) {
  Wexel::Core::IMessageLog* previous = m_log;
  m_log = log;
  return previous;
}

bool ToggleSwitchCustomView::Link(WA::IAppGuiConnect& connect) {
  m_pCommandParam = SOLVARAVOCODER::FindLinkedObject<WD::ICaptureParam>(connect, m_paramId, m_log);
  m_pCommandParam2 = SOLVARAVOCODER::FindLinkedObject<WD::ICaptureParam>(connect, m_param2Id, m_log);
  return Linked();
}

void ToggleSwitchCustomView::Unlink() {
  m_pCommandParam = nullptr;
  m_pCommandParam2 = nullptr;
}

bool ToggleSwitchCustomView::Send(double command, double pressed) {
  if (!Linked()) return false;
  m_pCommandParam->SetValue(command);
  m_pCommandParam2->SetValue(pressed);
  return true;
}

bool ToggleSwitchCustomView::OnLeftButtonDown(const WG::IMouseEvent&) { return Send(0, 1); }

bool ToggleSwitchCustomView::OnLeftButtonUp(const WG::IMouseEvent& event) {
  if (!m_inside) return false;
  return Send(kLeft + GetModifierFlags(event), 0);
}

bool ToggleSwitchCustomView::OnLeftDoubleClick(const WG::IMouseEvent& event) {
  const bool down = OnLeftButtonDown(event);
  const bool up = OnLeftButtonUp(event);
  return down && up;
}

bool ToggleSwitchCustomView::OnRightButtonDown(const WG::IMouseEvent& event) {
  return Send(kRight + GetModifierFlags(event), 1);
}

bool ToggleSwitchCustomView::OnRightButtonUp(const WG::IMouseEvent& event) {
  if (!m_inside) return false;
  return Send(kRight + GetModifierFlags(event), 0);
}

bool ToggleSwitchCustomView::OnMouseEnter(const WG::IMouseEvent&) {
  m_inside = true;
  return true;
}

bool ToggleSwitchCustomView::OnMouseLeave(const WG::IMouseEvent&) {
  if (m_pCommandParam2) m_pCommandParam2->SetValue(0);
  m_inside = false;
  return true;
}

Wexel::Core::IMessageLog* ToggleSwitchCustomViewFactory::SetContext(Wexel::Core::IMessageLog* log) {
  Wexel::Core::IMessageLog* previous = m_log;
  m_log = log;
  return previous;
}

WA::ICustomWidget* ToggleSwitchCustomViewFactory::CreateWidget(
    const Wexel::Containers::IConstNamedAttributes& attributes) {
  return new ToggleSwitchCustomView(attributes.GetAttribute("param_id"),
                                    attributes.GetAttribute("param2_id"));
}

}  // namespace Mirel
