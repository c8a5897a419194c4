#include "widgets/controls/ModelChoiceControls.h"

#include <cmath>
#include <string>

#include "datamodel/ParamValueToText.h"

namespace Wexel::DataModel::GUIWidgets {

namespace {
// A user's write, framed as one edit for the links and the host.
void WriteAsEdit(ICaptureParam& param, double value) {
  param.BeginCapture();
  param.SetValue(value);
  param.EndCapture();
}
}  // namespace

CGUISysParamCheckBox::CGUISysParamCheckBox(ICaptureParam* param) : m_param(param) {
  if (m_param) m_param->GetValueChangedEvents().AddListener(&m_changed);
}

CGUISysParamCheckBox::~CGUISysParamCheckBox() {
  if (m_param) m_param->GetValueChangedEvents().RemoveListener(&m_changed);
}

void CGUISysParamCheckBox::Connect(ICaptureParam* param) {
  if (m_param) m_param->GetValueChangedEvents().RemoveListener(&m_changed);
  m_param = param;
  if (m_param) m_param->GetValueChangedEvents().AddListener(&m_changed);
  OnValueChanged();
}

bool CGUISysParamCheckBox::CreateOwnedByWidget(GUI::IObject* parent) {
  if (!CCheckBoxBase::CreateOwnedByWidget(parent)) return false;
  OnValueChanged();
  return true;
}

void CGUISysParamCheckBox::OnClicked() {
  if (!m_param) return;
  const IConstParamInfo& info = m_param->GetInfo();
  WriteAsEdit(*m_param, IsChecked() ? info.GetMax() : info.GetMin());
  OnValueChanged();
}

void CGUISysParamCheckBox::OnValueChanged() {
  if (m_param) SetChecked(m_param->GetValue() > m_param->GetInfo().GetMin());
}

CGUISysParamDropDownList::CGUISysParamDropDownList(ICaptureParam* param) : m_param(param) {
  if (m_param) m_param->GetValueChangedEvents().AddListener(&m_changed);
}

CGUISysParamDropDownList::~CGUISysParamDropDownList() {
  if (m_param) m_param->GetValueChangedEvents().RemoveListener(&m_changed);
}

void CGUISysParamDropDownList::SetItems(std::vector<std::string> items) {
  m_texts = std::move(items);
  FillItems();
}

void CGUISysParamDropDownList::Connect(ICaptureParam* param) {
  if (m_param) m_param->GetValueChangedEvents().RemoveListener(&m_changed);
  m_param = param;
  std::vector<std::string> texts;
  if (m_param) {
    m_param->GetValueChangedEvents().AddListener(&m_changed);
    const IConstParamInfo& info = m_param->GetInfo();
    const Objects::IParamValueToText* converter = info.GetValueToText();
    // Bounded so that a wide range cannot make a list of millions.
    for (double v = info.GetMin(); v <= info.GetMax() && texts.size() < 1024; v += 1) {
      char* text = nullptr;
      if (converter) converter->ValueToText(v, &text);
      texts.emplace_back(text ? text : std::to_string(static_cast<long long>(v)));
      delete[] text;
    }
  }
  SetItems(std::move(texts));
}

bool CGUISysParamDropDownList::CreateOwnedByWidget(GUI::IObject* parent) {
  if (!CDropDownListWidgetBase::CreateOwnedByWidget(parent)) return false;
  FillItems();
  return true;
}

void CGUISysParamDropDownList::FillItems() {
  ResetContent();
  InitStorage(static_cast<int>(m_texts.size()), 0);
  for (const std::string& text : m_texts) AddItem(text.c_str());
  OnValueChanged();
}

void CGUISysParamDropDownList::OnSelectionChanged(int index) {
  if (!m_param || index < 0) return;
  WriteAsEdit(*m_param, m_param->GetInfo().GetMin() + index);
  OnValueChanged();
}

void CGUISysParamDropDownList::OnValueChanged() {
  if (!m_param) return;
  const double index = std::round(m_param->GetValue() - m_param->GetInfo().GetMin());
  const bool inside = index >= 0 && index < static_cast<double>(GetCount());
  SetSelection(inside ? static_cast<int>(index) : -1);
}

}  // namespace Wexel::DataModel::GUIWidgets
