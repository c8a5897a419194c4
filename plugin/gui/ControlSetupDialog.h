// The small modeless windows that set up one control's MIDI controller and host
// automation, or one action's MIDI trigger. Every edit goes into the setting at once;
// closing the window keeps what was set. "Learn" copies incoming controller messages
// into the setting while it is on.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/CaptureObject.h"
#include "core/Command.h"
#include "core/EventProvider.h"
#include "gui/lightwidgets/LightWidgetAdapter.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/Window.h"
#include "plugin/gui/MIDILearners.h"
#include "plugin/gui/SettingsValueWrappers.h"

namespace Wexel::Layout {
class CTableLayoutCell;
}

namespace Wexel::Audio::Plugin {

// What the two dialogs share: the values by identifier, the window and its controls.
class CMIDISetupDialogBase : public GUI::CWindow {
 public:
  CMIDISetupDialogBase(const CMIDISetupDialogBase&) = delete;
  CMIDISetupDialogBase& operator=(const CMIDISetupDialogBase&) = delete;
  ~CMIDISetupDialogBase() override;

  // A utility window over the parent, closed by Escape.
  bool Create(GUI::NativeHandle parent) override;
  // Creates the window when it does not exist, then shows it on top at the position (the
  // pointer's, screen coordinates) moved over the parent and into the screen as far as it fits.
  void Open(GUI::NativeHandle parent, Core::C2DPoint position);

  // Notified each time the user begins changing a control, after the capture began.
  Core::IEventProvider& GetEditStartedEvents() noexcept { return m_editStarted; }
  // The dialog's value by identifier ("midiEnabled", "channel", ...), or null.
  ICaptureParam* FindValue(const std::string& identifier) const;
  // The control row's cells, left to right, as the last build laid them out.
  std::size_t GetColumnCount() const noexcept { return m_columnCount; }
  GUI::IWidget* GetHost() noexcept { return m_host.get(); }

 protected:
  struct CRow;
  CMIDISetupDialogBase(IConstMIDICCMessage* lastMessage, Core::ICapture* capture);

  void AddValue(const std::string& identifier, ICaptureParam* value);
  // For the destructors: the window and every control go while the values they show live.
  void DestroyWithControls();
  CSettingsValueStore& Store() noexcept { return m_values; }
  virtual std::string Title() const = 0;
  virtual void BuildColumns(CRow& header, CRow& controls) = 0;

 private:
  class CEventsTarget : public CDefaultEventsTarget {
   public:
    explicit CEventsTarget(CMIDISetupDialogBase& dialog) : m_dialog(dialog) {}
    bool OnCreate(const GUI::IWindowCreateEvent&) override;
    void OnDestroy(const GUI::IEvent&) override { m_dialog.ReleaseControls(true); }

   private:
    CMIDISetupDialogBase& m_dialog;
  };
  GUI::IWidgetEventsTarget* GetEventsTarget() override { return &m_events; }
  void BuildControls();
  // retire: the window goes, perhaps from inside one of the controls' own calls (Escape typed
  // into one), so they are kept until the next build or the dialog's end.
  void ReleaseControls(bool retire = false);
  void WatchControlCapture(Core::IConstCapture& capture);

 protected:
  IConstMIDICCMessage* m_lastMessage;
  Core::ICapture* m_capture;
  // Set by the derived dialog: switched off whenever the window goes.
  Core::IEnable* m_learner = nullptr;

 private:
  CSettingsValueStore m_values;
  std::map<std::string, ICaptureParam*> m_byIdentifier;
  std::unique_ptr<GUI::CLightWidgetAdapter> m_host, m_retiredHost;
  std::vector<std::unique_ptr<GUI::IWidget>> m_widgets, m_retiredWidgets;
  std::vector<Core::IConstCapture*> m_watched;
  Core::CEventProvider m_editStarted;
  GUI::CFunctionCommand m_beginCapture{[this] {
    if (m_capture) m_capture->BeginCapture();
  }};
  GUI::CFunctionCommand m_endCapture{[this] {
    if (m_capture) m_capture->EndCapture();
  }};
  GUI::CFunctionCommand m_notifyEditStarted{[this] { m_editStarted.Notify(); }};
  GUI::CFunctionCommand m_close{[this] { Destroy(); }};
  CEventsTarget m_events{*this};
  std::size_t m_columnCount = 0;
};

// One parameter control's assignment: ten columns for an output, nine for an input.
class CGUIControlSetupDialog : public CMIDISetupDialogBase {
 public:
  // Nothing is owned; everything outlives the dialog.
  CGUIControlSetupDialog(IMIDICCSetting* setting, IConstMIDICCMessage* lastMessage,
                         const DataModel::IConstParamInfo& control, Core::ICapture* capture, bool output);
  ~CGUIControlSetupDialog() override;

 private:
  std::string Title() const override;
  void BuildColumns(CRow& header, CRow& controls) override;

  IMIDICCSetting* m_setting;
  std::string m_name;
  bool m_output;
  CMIDILearner m_learn;
};

// One action's trigger ("Next Preset", "Previous Preset"): four columns.
class CGUIActionTriggerSetupDialog : public CMIDISetupDialogBase {
 public:
  CGUIActionTriggerSetupDialog(IMIDIActionTriggerSetting* setting, IConstMIDICCMessage* lastMessage,
                               std::string name, Core::ICapture* capture);
  ~CGUIActionTriggerSetupDialog() override;

 private:
  std::string Title() const override;
  void BuildColumns(CRow& header, CRow& controls) override;

  IMIDIActionTriggerSetting* m_setting;
  std::string m_name;
  CMIDITriggerLearner m_learn;
};

}  // namespace Wexel::Audio::Plugin
