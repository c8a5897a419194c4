// The check box and the drop-down list bound to a parameter. A user's choice writes
// the parameter inside a capture; a change of the parameter from anywhere else moves
// the control without writing back.
#pragma once

#include <string>
#include <vector>

#include "core/Command.h"
#include "core/Disconnect.h"
#include "datamodel/CaptureObject.h"
#include "gui/controls/CheckBox.h"
#include "gui/controls/DropDownList.h"

namespace Wexel::DataModel::GUIWidgets {

// Checked while the value is above the parameter's minimum; a click writes the
// maximum or the minimum.
class CGUISysParamCheckBox : public GUI::Widgets::CCheckBoxBase,
                             public Core::IDisconnect,
                             private GUI::IButtonEventsHandler {
 public:
  explicit CGUISysParamCheckBox(ICaptureParam* param = nullptr);
  ~CGUISysParamCheckBox() override;
  CGUISysParamCheckBox(const CGUISysParamCheckBox&) = delete;
  CGUISysParamCheckBox& operator=(const CGUISysParamCheckBox&) = delete;

  // A skin connects the box once its parameter is found; null lets it go.
  void Connect(ICaptureParam* param);
  void Disconnect() override { Connect(nullptr); }
  ICaptureParam* GetParam() const noexcept { return m_param; }
  GUI::IButtonEventsHandler* GetButtonEventsHandler() override { return this; }
  bool CreateOwnedByWidget(GUI::IObject* parent) override;

 private:
  void OnClicked() override;
  void OnValueChanged();

  ICaptureParam* m_param;
  Core::TCommand<CGUISysParamCheckBox> m_changed{this, &CGUISysParamCheckBox::OnValueChanged};
};

// Item i stands for the value minimum + i. The items are kept here, so they may be set
// before the list has a window.
class CGUISysParamDropDownList : public GUI::Widgets::CDropDownListWidgetBase,
                                 public Core::IDisconnect,
                                 private GUI::IDropDownListEventsHandler {
 public:
  explicit CGUISysParamDropDownList(ICaptureParam* param = nullptr);
  ~CGUISysParamDropDownList() override;
  CGUISysParamDropDownList(const CGUISysParamDropDownList&) = delete;
  CGUISysParamDropDownList& operator=(const CGUISysParamDropDownList&) = delete;

  void SetItems(std::vector<std::string> items);
  // Connecting fills the items with the texts of the parameter's whole values, from its
  // minimum to its maximum; null lets it go.
  void Connect(ICaptureParam* param);
  void Disconnect() override { Connect(nullptr); }
  ICaptureParam* GetParam() const noexcept { return m_param; }
  const std::vector<std::string>& GetItems() const noexcept { return m_texts; }
  GUI::IDropDownListEventsHandler* GetEventsHandler() override { return this; }
  bool CreateOwnedByWidget(GUI::IObject* parent) override;

 private:
  void OnSelectionEndOk() override {}
  void OnSelectionChanged(int index) override;
  void OnSelectionEndCancel() override {}
  void OnValueChanged();
  void FillItems();

  ICaptureParam* m_param;
  std::vector<std::string> m_texts;
  Core::TCommand<CGUISysParamDropDownList> m_changed{this, &CGUISysParamDropDownList::OnValueChanged};
};

}  // namespace Wexel::DataModel::GUIWidgets
