// The check box and the drop-down list bound to a parameter through a control binding.
// A user's choice writes the control's position inside one capture; a change of the
// parameter from anywhere else moves the control without writing back.
#pragma once

#include <string>
#include <vector>

#include "core/Command.h"
#include "gui/controls/CheckBox.h"
#include "gui/controls/DropDownList.h"
#include "widgets/controls/bindings/ParamBindings.h"
#include "widgets/controls/bindings/TextBindings.h"

namespace Wexel::DataModel::GUIWidgets {

// Checked while the control's position is above 0.5; a click writes 1 or 0.
class CGUISysParamCheckBox : public GUI::Widgets::CCheckBoxBase, private GUI::IButtonEventsHandler {
 public:
  explicit CGUISysParamCheckBox(ICaptureParam* param = nullptr);
  ~CGUISysParamCheckBox() override;
  CGUISysParamCheckBox(const CGUISysParamCheckBox&) = delete;
  CGUISysParamCheckBox& operator=(const CGUISysParamCheckBox&) = delete;

  Controls::CParamControl& GetControl() noexcept { return m_control; }
  GUI::IButtonEventsHandler* GetButtonEventsHandler() override { return this; }
  bool CreateOwnedByWidget(GUI::IObject* parent) override;
  // Brings the mark in step with the control.
  void Refresh();

 private:
  void OnClicked() override;

  Controls::CParamControl m_control;
  Core::TCommand<CGUISysParamCheckBox> m_refresh{this, &CGUISysParamCheckBox::Refresh};
};

// With n items, item k stands for the position k / (n - 1); a single item for 0. A
// filling list makes its items from the parameter's positions and the text viewer's
// format, and makes them again when either changes; otherwise its owner gives them.
class CGUISysParamDropDownList : public GUI::Widgets::CDropDownListWidgetBase,
                                 private GUI::IDropDownListEventsHandler {
 public:
  explicit CGUISysParamDropDownList(ICaptureParam* param = nullptr, bool filling = true);
  ~CGUISysParamDropDownList() override;
  CGUISysParamDropDownList(const CGUISysParamDropDownList&) = delete;
  CGUISysParamDropDownList& operator=(const CGUISysParamDropDownList&) = delete;

  Controls::CParamControl& GetControl() noexcept { return m_control; }
  Controls::CParamTextViewer& GetTextViewer() noexcept { return m_textViewer; }
  // The owner's items, kept so that they may be given before the list has a window.
  void SetItems(std::vector<std::string> items);
  bool IsFilling() const noexcept { return m_filling; }
  GUI::IDropDownListEventsHandler* GetEventsHandler() override { return this; }
  bool CreateOwnedByWidget(GUI::IObject* parent) override;
  void RebuildItems();
  // Selects the item of the control's position.
  void Refresh();

  // A parameter of more positions than this is not listed: the list stays empty.
  static constexpr int kMaxItems = 4096;

 private:
  void OnSelectionEndOk() override;
  void OnSelectionChanged(int index) override;
  void OnSelectionEndCancel() override;
  void AddOwnItems();

  Controls::CParamControl m_control;
  Controls::CParamTextViewer m_textViewer;
  std::vector<std::string> m_ownItems;
  const bool m_filling;
  // Off while the items are made, so that nothing the rebuild causes writes the model.
  bool m_active = true;
  Core::TCommand<CGUISysParamDropDownList> m_rebuild{this, &CGUISysParamDropDownList::RebuildItems};
  Core::TCommand<CGUISysParamDropDownList> m_select{this, &CGUISysParamDropDownList::Refresh};
};

}  // namespace Wexel::DataModel::GUIWidgets
