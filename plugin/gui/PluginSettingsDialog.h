// The modal settings dialog: the "General", "Control Input" and "Control Output" pages
// on tabs, with "Ok" and "Cancel". It edits only what its caller hands in (copies made
// for it); the caller applies them when DoModal answers true.
#pragma once

#include <memory>
#include <vector>

#include "gui/controls/Button.h"
#include "gui/controls/TabWidget.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/Window.h"
#include "plugin/gui/GeneralSettingsPane.h"
#include "plugin/gui/MIDICCSettingsPane.h"
#include "serialization/DataStream.h"

namespace Wexel::Audio::Plugin {

struct CPluginSettingsValues {
  IConstMIDICCMessage* lastMessage = nullptr;
  DataModel::ICaptureString* skinPath = nullptr;
  std::vector<const IConstCaptureParam*> inputParameters;
  std::vector<IMIDICCSetting*> inputSettings;
  std::vector<const IConstCaptureParam*> outputParameters;
  std::vector<IMIDICCSetting*> outputSettings;
  // Each may be absent; an absent value has no control.
  Core::TIValue<double>* refreshRate = nullptr;
  Core::TIValue<bool>* useGlobalSkin = nullptr;
  Core::TIValue<bool>* useGlobalInput = nullptr;
  Core::TIValue<bool>* useGlobalOutput = nullptr;
  Core::TIValue<bool>* sendMIDIEvents = nullptr;
};

class CPluginSettingsDialog : public GUI::CWindow, public virtual Serialization::ISerializable {
 public:
  // Nothing is owned; everything outlives the dialog.
  explicit CPluginSettingsDialog(const CPluginSettingsValues& values);
  ~CPluginSettingsDialog() override;

  // Before Create: whether the General page shows the skin file row.
  void SetSkinFileChoiceShown(bool shown) { m_general.SetSkinFileChoiceShown(shown); }
  // A modal dialog window over the parent, its pages on the tabs that have settings.
  bool Create(GUI::NativeHandle parent) override;
  // By index in General, Control Input, Control Output; an absent General tab is not
  // counted. Negative does nothing.
  void SelectTab(int index);
  // Runs the modal loop with the owner disabled; true only when "Ok" closed it.
  bool DoModal();

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  GUI::Widgets::CTabWidget& GetTabWidget() noexcept { return m_tabs; }
  GUI::Widgets::CButton& GetOkButton() noexcept { return m_ok; }
  GUI::Widgets::CButton& GetCancelButton() noexcept { return m_cancel; }
  CGeneralSettingsPane& GetGeneralPane() noexcept { return m_general; }
  CMIDICCSettingsPane& GetInputPane() noexcept { return m_input; }
  CMIDICCSettingsPane& GetOutputPane() noexcept { return m_output; }

 private:
  void OnCreate();
  void WidenToThePages(GUI::IWidget& face);
  void Close(bool accepted);

  GUI::Widgets::CTabWidget m_tabs;
  CGeneralSettingsPane m_general;
  CMIDICCSettingsPane m_input;
  CMIDICCSettingsPane m_output;
  GUI::Widgets::CButton m_ok;
  GUI::Widgets::CButton m_cancel;
  bool m_result = false;
  std::unique_ptr<GUI::IWidget> m_face;
  GUI::CFunctionCommand m_okClicked{[this] { Close(true); }};
  GUI::CFunctionCommand m_cancelClicked{[this] { Close(false); }};
};

}  // namespace Wexel::Audio::Plugin
