// The modal I/O window of a hosted plug-in: the input and output counts, one channel list per
// hosted input and output (shown while the count reaches it, in columns of at most 420 pixels
// that grow sideways), the mute choice, "Ok" and "Cancel". The choices edit the map at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/controls/Button.h"
#include "gui/controls/CheckBox.h"
#include "gui/controls/DropDownList.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/Window.h"
#include "plugin-host/AudioPluginIOEditor.h"

namespace Wexel::Audio::PluginHost {

class CAudioPluginIOWindow : public GUI::CWindow {
 public:
  using Side = CAudioPluginIOEditor::Side;
  static constexpr int kRowsHeight = 420;

  // editor: the choices and the map they edit, borrowed.
  explicit CAudioPluginIOWindow(CAudioPluginIOEditor& editor);
  ~CAudioPluginIOWindow() override;

  // A resizable dialog over the owner, built and sized to its content.
  bool Create(GUI::NativeHandle owner) override;
  // Created over the owner, centred on it, then its modal loop; true when "Ok" closed it.
  bool DoModal(GUI::NativeHandle owner);

  GUI::Widgets::CDropDownList& GetCountList(Side side) { return *m_count[side]; }
  GUI::Widgets::CDropDownList& GetRowList(Side side, std::int32_t row) {
    return *m_rows[side][std::size_t(row)];
  }
  GUI::Widgets::CCheckBoxBase& GetMuteBox();
  GUI::Widgets::CButton& GetOkButton() { return m_ok; }
  GUI::Widgets::CButton& GetCancelButton() { return m_cancel; }

 private:
  class CFace;
  class CMuteBox;
  struct CLabel {
    std::string text;
    int x, y;
  };

  void Build();
  // Places what is displayed and sizes the window to it.
  void Layout();
  // The lists from the editor; their selection events change nothing meanwhile.
  void Refill();
  void OnCountChosen(Side side);
  void OnRowChosen(Side side, std::int32_t row);
  void Close(bool accepted);
  // The channel rows of one side from x, y; the width they take (0 when none is displayed).
  int PlaceRows(Side side, int x, int y, int& bottom);

  CAudioPluginIOEditor& m_editor;
  std::unique_ptr<CFace> m_face;
  std::unique_ptr<GUI::Widgets::CDropDownList> m_count[2];
  std::vector<std::unique_ptr<GUI::Widgets::CDropDownList>> m_rows[2];
  std::unique_ptr<CMuteBox> m_mute;
  GUI::Widgets::CButton m_ok, m_cancel;
  std::vector<std::unique_ptr<GUI::CFunctionCommand>> m_commands;
  std::vector<CLabel> m_labels;
  bool m_refreshing = false;
  bool m_accepted = false;
  GUI::CFunctionCommand m_okClicked{[this] { Close(true); }};
  GUI::CFunctionCommand m_cancelClicked{[this] { Close(false); }};
};

}  // namespace Wexel::Audio::PluginHost
