#include "widgets/controls/native/ModelChoiceControls.h"

#include <cmath>
#include <string>

#include "datamodel/CaptureParam.h"

namespace Wexel::DataModel::GUIWidgets {

namespace {
// The item of a position among n items: the nearest, halves rounding up.
int ItemOf(double position, int n) { return static_cast<int>(std::trunc(position * (n - 1) + 0.5)); }
double PositionOf(int item, int n) { return n > 1 ? static_cast<double>(item) / (n - 1) : 0.0; }
}  // namespace

CGUISysParamCheckBox::CGUISysParamCheckBox(ICaptureParam* param) : m_control(param) {
  m_control.GetControlPositionChangedEvents().AddListener(&m_refresh);
}

CGUISysParamCheckBox::~CGUISysParamCheckBox() {
  m_control.GetControlPositionChangedEvents().RemoveListener(&m_refresh);
}

bool CGUISysParamCheckBox::CreateOwnedByWidget(GUI::IObject* parent) {
  if (!CCheckBoxBase::CreateOwnedByWidget(parent)) return false;
  Refresh();
  return true;
}

void CGUISysParamCheckBox::Refresh() {
  const bool checked = m_control.GetControlPosition() > 0.5;
  if (checked != IsChecked()) SetChecked(checked);
  Repaint();
}

void CGUISysParamCheckBox::OnClicked() {
  m_control.BeginCapture();
  // The position it starts from, then the new one: one edit from here to there.
  m_control.SetControlPosition(m_control.GetControlPosition());
  m_control.SetControlPosition(IsChecked() ? 1.0 : 0.0);
  m_control.EndCapture();
}

CGUISysParamDropDownList::CGUISysParamDropDownList(ICaptureParam* param, bool filling)
    : m_control(param), m_textViewer(param), m_filling(filling) {
  m_control.GetControlPositionChangedEvents().AddListener(&m_select);
  if (!m_filling) return;
  m_control.GetConfigChangedEvents().AddListener(&m_rebuild);
  m_textViewer.GetConverter().GetChangedEvents().AddListener(&m_rebuild);
}

CGUISysParamDropDownList::~CGUISysParamDropDownList() {
  m_control.GetControlPositionChangedEvents().RemoveListener(&m_select);
  if (!m_filling) return;
  m_control.GetConfigChangedEvents().RemoveListener(&m_rebuild);
  m_textViewer.GetConverter().GetChangedEvents().RemoveListener(&m_rebuild);
}

void CGUISysParamDropDownList::SetItems(std::vector<std::string> items) {
  m_ownItems = std::move(items);
  if (!m_filling) AddOwnItems();
}

bool CGUISysParamDropDownList::CreateOwnedByWidget(GUI::IObject* parent) {
  if (!CDropDownListWidgetBase::CreateOwnedByWidget(parent)) return false;
  if (m_filling) {
    RebuildItems();
  } else {
    AddOwnItems();
  }
  return true;
}

void CGUISysParamDropDownList::AddOwnItems() {
  if (GetHandle() == 0) return;
  m_active = false;
  ResetContent();
  InitStorage(static_cast<int>(m_ownItems.size()), 0);
  for (const std::string& text : m_ownItems) AddItem(text.c_str());
  m_active = true;
  Refresh();
}

void CGUISysParamDropDownList::RebuildItems() {
  if (!m_filling || GetHandle() == 0) return;
  const int n = m_control.GetPositionsCount();
  if (n <= 0) return;
  const bool active = m_active;
  m_active = false;
  ResetContent();
  const IConstCaptureParam* param = m_textViewer.GetCaptureObject();
  if (param && n <= kMaxItems) {
    InitStorage(n, 128);
    // One stand-in of the parameter's description formats every item.
    Objects::CCaptureParam item;
    item.GetInfoObject().CopyFrom(param->GetInfo());
    for (int i = 0; i < n; ++i) {
      item.SetValue(m_control.PositionToValue(PositionOf(i, n)));
      char* text = nullptr;
      m_textViewer.GetConverter().FormatText(item, &text);
      AddItem(text ? text : "");
      delete[] text;
    }
    SetSelection(ItemOf(m_control.GetControlPosition(), n));
  }
  m_active = active;
}

void CGUISysParamDropDownList::Refresh() {
  const int n = GetCount();
  if (n > 0) SetSelection(ItemOf(m_control.GetControlPosition(), n));
  Repaint();
}

void CGUISysParamDropDownList::OnSelectionEndOk() {
  if (m_active) m_control.BeginCapture();
}

void CGUISysParamDropDownList::OnSelectionChanged(int index) {
  if (!m_active) return;
  // A key on the closed list comes without a confirmation: its change is an edit too.
  if (!m_control.IsCapturing()) m_control.BeginCapture();
  const int n = GetCount();
  if (n > 0 && index >= 0) m_control.SetControlPosition(PositionOf(index, n));
  m_control.EndCapture();
}

void CGUISysParamDropDownList::OnSelectionEndCancel() {
  if (m_active) m_control.EndCapture();
}

}  // namespace Wexel::DataModel::GUIWidgets
