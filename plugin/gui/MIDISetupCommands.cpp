/*
 * Shows the context menu of a control or of a preset-change trigger and carries out the chosen
 * item. Execute builds the menu, lets the runner it was given show it between the begin and end of
 * the skin's capture, and acts on the position that comes back. A running learner is held as a
 * member, so learning goes on after the menu closes, and its existence is what the check mark
 * shows. Both commands do nothing without their setting or trigger.
 */
#include "plugin/gui/MIDISetupCommands.h"

namespace Wexel::Audio::Plugin {

namespace {

// The values are menu positions, so they must follow the order of the AddItem calls. The trigger's
// menu shares only the first two; its position 2 is the settings item, not kAutomation.
enum Item { kLearn = 0, kUnlearn, kAutomation, kControlSettings, kAllSettings };

// The menu inside one interactive edit of the skin.
int RunInCapture(Core::ICapture* capture, const SetupMenuRunner& run, GUI::CPopupMenu& menu) {
  // Begin and end stay paired around the runner even when there is none, in which case -1 leads to
  // no action.
  if (capture) capture->BeginCapture();
  const int chosen = run ? run(menu) : -1;
  if (capture) capture->EndCapture();
  return chosen;
}

}  // namespace

CMIDIAutomSetupCommand::CMIDIAutomSetupCommand(CParts parts, SetupMenuRunner run)
    : m_parts(std::move(parts)), m_run(std::move(run)) {
  if (!m_parts.refresh) return;
  if (m_parts.setting) m_parts.setting->GetChangedEvents().AddListener(m_parts.refresh);
  if (m_parts.usesDefaults) m_parts.usesDefaults->GetValueChangedEvents().AddListener(m_parts.refresh);
}

CMIDIAutomSetupCommand::~CMIDIAutomSetupCommand() {
  // The learner goes first: its destructor takes its listener off the last message, so learning
  // writes nothing to the setting from here on.
  m_learner.reset();
  if (!m_parts.refresh) return;
  if (m_parts.setting) m_parts.setting->GetChangedEvents().RemoveListener(m_parts.refresh);
  if (m_parts.usesDefaults) m_parts.usesDefaults->GetValueChangedEvents().RemoveListener(m_parts.refresh);
}

void CMIDIAutomSetupCommand::Execute() {
  if (!m_parts.setting) return;
  GUI::CPopupMenu menu;
  const bool output = m_parts.output;
  menu.AddItem("MIDI Learn", nullptr);
  menu.AddItem("MIDI Unlearn", nullptr);
  menu.AddItem(output ? "Enable Automation Output" : "Enable Automation", nullptr);
  menu.AddItem(output ? "Control Output Settings..." : "Control Settings...", nullptr);
  menu.AddItem(output ? "All Controls Output Settings..." : "All Controls Settings...", nullptr);
  menu.CheckItem(kLearn, m_learner != nullptr);
  menu.CheckItem(kAutomation, m_parts.setting->IsAutomationEnabled());
  // Host automation reaches inputs anyway: the item only shows the state there.
  menu.EnableItem(kAutomation, output);
  Choose(RunInCapture(m_parts.capture, m_run, menu));
}

void CMIDIAutomSetupCommand::UsesDefaultsOff() {
  if (m_parts.usesDefaults) m_parts.usesDefaults->SetValue(false);
}

void CMIDIAutomSetupCommand::Choose(int item) {
  IMIDICCSetting& setting = *m_parts.setting;
  switch (item) {
    case kLearn:
      // A second choice ends learning but keeps the assignment and leaves MIDI enabled.
      if (m_learner) {
        m_learner.reset();
        return;
      }
      m_learner = std::make_unique<CMIDILearner>(m_parts.lastMessage, &setting, false);
      m_learner->Enable(true);
      // The control now gets an assignment of its own, so the flag for following the defaults is
      // cleared.
      UsesDefaultsOff();
      setting.SetMIDIEnabled(true);
      return;
    case kUnlearn:
      m_learner.reset();
      setting.SetMIDIEnabled(false);
      return;
    case kAutomation:
      // Inputs stop here even if a runner returns the disabled item.
      if (!m_parts.output) return;
      UsesDefaultsOff();
      setting.SetAutomationEnabled(!setting.IsAutomationEnabled());
      return;
    case kControlSettings:
      if (m_parts.showSetupDialog) m_parts.showSetupDialog();
      return;
    case kAllSettings:
      if (m_parts.settings) m_parts.settings->Execute();
      return;
    default:
      return;
  }
}

CMIDITriggerSetupCommand::CMIDITriggerSetupCommand(CParts parts, SetupMenuRunner run)
    : m_parts(std::move(parts)), m_run(std::move(run)) {
  if (m_parts.refresh && m_parts.trigger) m_parts.trigger->GetChangedEvents().AddListener(m_parts.refresh);
}

CMIDITriggerSetupCommand::~CMIDITriggerSetupCommand() {
  m_learner.reset();
  if (m_parts.refresh && m_parts.trigger) m_parts.trigger->GetChangedEvents().RemoveListener(m_parts.refresh);
}

void CMIDITriggerSetupCommand::Execute() {
  if (!m_parts.trigger) return;
  GUI::CPopupMenu menu;
  menu.AddItem("MIDI Learn", nullptr);
  menu.AddItem("MIDI Unlearn", nullptr);
  menu.AddItem("Control Settings...", nullptr);
  menu.CheckItem(kLearn, m_learner != nullptr);
  switch (RunInCapture(m_parts.capture, m_run, menu)) {
    case kLearn:
      if (m_learner) {
        m_learner.reset();
        break;
      }
      m_learner = std::make_unique<CMIDITriggerLearner>(m_parts.lastMessage, m_parts.trigger, false);
      m_learner->Enable(true);
      m_parts.trigger->SetMIDIEnabled(true);
      break;
    case kUnlearn:
      m_learner.reset();
      m_parts.trigger->SetMIDIEnabled(false);
      break;
    case 2:
      if (m_parts.showSetupDialog) m_parts.showSetupDialog();
      break;
    default:
      break;
  }
}

}  // namespace Wexel::Audio::Plugin
