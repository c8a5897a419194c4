// The drop-down choice dialog: a prompt, a drop-down list of entries and the buttons
// "Ok" and "Cancel"; Run answers whether "Ok" was pressed and the chosen index.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/controls/Button.h"
#include "gui/controls/DropDownList.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/Window.h"

namespace Wexel::GUI::Dialogs {

class CDropDownDialog : public CWindow {
 public:
  CDropDownDialog();
  ~CDropDownDialog() override;

  // Null adds an empty entry.
  void AddEntry(const char* text);
  void SetPrompt(const char* text);
  // A titled window with a close box over the owner, built and sized to its content.
  bool Create(NativeHandle owner) override;
  // The modal loop; index gets the selection read when a button closed the dialog
  // (-1 when it was closed otherwise). True for "Ok".
  bool Run(int& index);

  Widgets::CDropDownList& GetList();
  Widgets::CButton& GetOkButton() { return m_ok; }
  Widgets::CButton& GetCancelButton() { return m_cancel; }

 private:
  class CList;
  class CFace;
  void Build();
  void Close(bool accepted);
  // Closed without a button: not accepted, no selection.
  void Dismiss();

  std::string m_prompt;
  std::unique_ptr<CFace> m_face;
  std::unique_ptr<CList> m_list;
  Widgets::CButton m_ok, m_cancel;
  bool m_accepted = false;
  std::vector<std::string> m_entries;
  int m_longest = 0;
  int m_selection = -1;
  CFunctionCommand m_okClicked{[this] { Close(true); }};
  CFunctionCommand m_cancelClicked{[this] { Close(false); }};
};

}  // namespace Wexel::GUI::Dialogs
