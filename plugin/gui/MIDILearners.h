// MIDI learning for one assignment: while enabled, each change of the last received
// controller message is written into the assignment as a controller change on that
// message's channel and number. Learning goes on until the owner disables or destroys
// the learner, so a later message overwrites an earlier one.
#pragma once

#include "core/Command.h"
#include "core/Enable.h"
#include "core/EventProvider.h"
#include "datamodel/MIDICCSetting.h"
#include "plugin/MIDIController.h"

namespace Wexel::Audio::Plugin {

// TSetting is a parameter's controller setting or an action's trigger setting; both
// are written the same way. Neither the message nor the setting is owned; both outlive
// the learner.
template <class TSetting>
class TMIDILearner : public virtual Core::IEnable {
 public:
  TMIDILearner(IConstMIDICCMessage* message, TSetting* setting, bool enabled)
      : m_message(message), m_setting(setting), m_enabled(enabled) {
    if (m_message) m_message->GetChangedEvents().AddListener(&m_changed);
  }
  TMIDILearner(const TMIDILearner&) = delete;
  TMIDILearner& operator=(const TMIDILearner&) = delete;
  ~TMIDILearner() override {
    if (m_message) m_message->GetChangedEvents().RemoveListener(&m_changed);
  }

  void Enable(bool enable) override {
    if (enable == m_enabled) return;
    m_enabled = enable;
    m_enableEvents.Notify();
  }
  bool IsEnabled() override { return m_enabled; }
  Core::IEventProvider& GetEnableEvents() override { return m_enableEvents; }

 private:
  static constexpr int kControllerChange = 0;

  void OnMessageChanged() {
    if (!m_enabled || !m_setting || !m_message) return;
    const MIDICCMessageData message = m_message->GetMessage();
    m_setting->SetType(kControllerChange);
    m_setting->SetNumber(message.number);
    m_setting->SetChannel(message.channel);
  }

  IConstMIDICCMessage* m_message;
  TSetting* m_setting;
  Core::TCommand<TMIDILearner> m_changed{this, &TMIDILearner::OnMessageChanged};
  bool m_enabled;
  Core::CEventProvider m_enableEvents;
};

using CMIDILearner = TMIDILearner<IMIDICCSetting>;
using CMIDITriggerLearner = TMIDILearner<IMIDIActionTriggerSetting>;

}  // namespace Wexel::Audio::Plugin
