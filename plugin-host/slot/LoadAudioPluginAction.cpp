/*
 * Keeps a slot's linked objects in step with the plug-in that its property holds. Link subscribes
 * the commands and then takes over the current state; later changes of the property run
 * BindPlugin, which swaps the held plug-in and refreshes the name, error, loaded and bypass
 * objects. The parts all work on the shared m_slot. Oversampling and I/O map edits build a new
 * value and set it on the property, so their results come back through the same events. Unlink
 * takes it all down in a fixed order, both before a new Link and on destruction.
 */
#include "plugin-host/slot/LoadAudioPluginAction.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/ObjectFactory.h"
#include "datamodel/CaptureObjectTimerProxy.h"
#include "datamodel/CustomPropertyDeSerializer.h"
#include "gui/windowing/GuiSystemFunctions.h"
#include "gui/windowing/WidgetInterfaces.h"
#include "plugin-host/PluginActionSupport.h"
#include "plugin-host/slot/SlotMenuBuilder.h"
#include "plugin-host/slot/SlotSystemDialogs.h"
#include "serialization/MemDataObject.h"

namespace Wexel::Audio::PluginHost {

CLoadAudioPluginAction::CLoadAudioPluginAction(Core::ILock* guiLock, Core::ICommand* changeCommand,
                                               const Containers::IConstNamedAttributes& attributes)
    : m_slot(guiLock, attributes),
      m_undo(m_slot, changeCommand),
      m_mapping(m_slot),
      m_editor(m_slot),
      m_pluginFiles(m_slot, *this),
      m_clipboard(m_slot, m_mapping, *this),
      m_objectFiles(m_slot, *this, attributes),
      m_routing(m_slot) {
  // The capture gets the slot's own identifiers, so both look for the same plug-in property,
  // sample rate and block size.
  m_capture.SetIdentifiers(m_slot.propertyId, m_slot.sampleRateId, m_slot.maxBlockSizeId);
}

// Unlink calls into the parts, so it has to run here, while the members are still alive.
CLoadAudioPluginAction::~CLoadAudioPluginAction() {
  Unlink();
  m_slot.token.reset();
}

// The capture and the object files get the log at once, but m_slot is given it only in Link. Set
// the log before linking.
Core::IMessageLog* CLoadAudioPluginAction::SetMessageLog(Core::IMessageLog* log) {
  Core::IMessageLog* previous = m_log;
  m_log = log;
  m_capture.SetMessageLog(log);
  m_objectFiles.SetMessageLog(log);
  return previous;
}

bool CLoadAudioPluginAction::Link(AppEngine::IAppModelConnect& connect) {
  Unlink();
  m_slot.Link(connect, m_log);
  // Each object may be missing from the skin; its subscription is then left out and the rest of
  // the slot still works.
  if (m_slot.constProperty) m_slot.Subscribe(m_slot.constProperty->GetValueChangedEvents(), m_pluginChanged);
  for (const DataModel::IConstCaptureParam* setting :
       {m_slot.sampleRate, m_slot.maxBlockSize, m_slot.connectedInputs, m_slot.connectedOutputs,
        m_slot.inputBuses, m_slot.outputBuses})
    if (setting) m_slot.Subscribe(setting->GetValueChangedEvents(), m_settingsChanged);
  if (m_slot.mapping) m_slot.Subscribe(m_slot.mapping->GetValueChangedEvents(), m_mappingChanged);
  if (m_slot.customName) m_slot.Subscribe(m_slot.customName->GetValueChangedEvents(), m_customNameChanged);
  if (m_slot.trackUndo)
    m_slot.Subscribe(m_slot.trackUndo->GetValueChangedEvents(), m_undo.GetTrackUndoChanged());
  if (m_slot.alive) m_slot.Subscribe(m_slot.alive->GetValueChangedEvents(), m_aliveChanged);
  if (m_slot.bypass) m_slot.Subscribe(m_slot.bypass->GetValueChangedEvents(), m_bypassChanged);
  m_editor.Subscribe();
  // Delayed loads end with a write to the property, so the handler needs the writable one; the
  // const property is enough to show a plug-in.
  if (m_slot.property) {
    m_delayLoad =
        std::make_unique<DataModel::CCustomPropertyDelayLoadHandler>(*m_slot.property, m_slot.invoker);
    m_slot.Subscribe(m_delayLoad->GetAppliedEvents(), m_loadFinished);
  }
  // Events tell only of later changes, so what the objects hold already is taken over by direct
  // calls.
  if (m_slot.constProperty) BindPlugin();
  if (m_slot.mapping) m_mapping.Rebuild();
  if (m_slot.customName) UpdateDisplayedName();
  // Kept in locals so that both links are tried. Inside the && chain, a missing property or a
  // failed capture link would skip the files.
  const bool captureLinked = m_capture.Link(connect);
  const bool filesLinked = m_objectFiles.Link(connect);
  return m_slot.constProperty && m_slot.sampleRate && m_slot.alive && captureLinked && filesLinked;
}

void CLoadAudioPluginAction::Unlink() {
  m_editor.DropEditorWindow();
  m_renameDialog.reset();
  m_capture.Unlink();
  m_objectFiles.Unlink();
  // Comes before the unbinding below, so that its changes do not call back into a slot that is
  // half taken down.
  m_slot.Unsubscribe();
  // A load that finishes later sets nothing.
  if (m_delayLoad) m_delayLoad->Unbind();
  m_delayLoad.reset();
  // The mapping property goes first, so that unbinding leaves the enabled parameters alone.
  m_slot.mapping = nullptr;
  // Must run before Clear, because it still uses the slot's timers and holder.
  UnbindPlugin();
  m_slot.Clear();
  m_mapping.ForgetPending();
}

bool CLoadAudioPluginAction::WatchLoading(DataModel::Objects::IDynamicPropertyValue& value) {
  if (!m_delayLoad) return false;
  m_delayLoad->Attach(&value);
  return m_delayLoad->HasLink();
}

void CLoadAudioPluginAction::UseSystemDialogs() {
  // The window is asked for at each use, not stored, so the dialogs follow the widget linked at
  // that time. With no widget the handle is 0.
  m_systemDialogs = std::make_unique<CSystemSlotDialogs>(
      [this] { return m_slot.widget ? m_slot.widget->GetWindow() : GUI::NativeHandle(0); });
  m_slot.dialogs = m_systemDialogs.get();
}

void CLoadAudioPluginAction::SetError(bool missing) {
  if (m_slot.error) m_slot.error->SetValue(missing ? 1.0 : 0.0);
}

// Runs on each change of the property and once from Link. The old plug-in is let go completely
// before the new one is held, so the parts never watch two at once.
void CLoadAudioPluginAction::BindPlugin() {
  // Read before UnbindPlugin releases the editor, so that OnPluginBound can be told whether the
  // former plug-in's editor was showing.
  const bool wasShown = IsEditorShown();
  const IAudioPluginPropertyValue* value = PluginValueOf(m_slot.constProperty);
  PluginHolder* holder = value ? value->GetPlugin() : nullptr;
  // A new value with the same holder keeps the bindings and the open editor. Two null holders are
  // not treated as equal, because the value may have gone from loading to missing, and the error
  // and name must follow.
  if (holder && holder == m_slot.holder) return;
  m_pluginFiles.ForgetLastPreset();
  if (m_slot.holder) {
    if (!holder) m_editor.OnSlotEmptied();
    UnbindPlugin();
  }
  if (holder) {
    // The slot's own reference keeps the plug-in alive after the property has dropped its value;
    // UnbindPlugin gives it back.
    holder->AddRef();
    m_slot.holder = holder;
  }
  Plugin::IAudioPlugin* plugin = m_slot.BoundPlugin();
  if (plugin) {
    HandAudioSettings();
    Plugin::IAudioProcessor& processor = plugin->GetAudioProcessor();
    m_undo.Watch(processor);
    SetError(false);
    WatchBypass(processor);
    m_mapping.OnPluginBound();
  } else {
    // With no plug-in there are three cases: no value is an empty slot and no error, a value with
    // the delay-load interface is still loading and no error, and a value without it counts as
    // missing and sets the error to 1.
    const bool loading = value && m_slot.constProperty->GetValue().GetConstInterface(
                                      DataModel::IDelayLoadedPropertyValue::InterfaceId) != nullptr;
    SetError(value && !loading);
    // A slot without a plug-in cannot stay bypassed. The comparison avoids a gesture when the
    // object is at 0 already.
    if (m_slot.bypass && IsAlive() && m_slot.bypass->GetValue() != 0.0) SetInGesture(*m_slot.bypass, 0.0);
  }
  UpdateDisplayedName();
  // Set once the binding is done, so a listener that reacts to it finds the plug-in in place.
  if (m_slot.loaded) m_slot.loaded->SetValue(plugin ? 1.0 : 0.0);
  if (plugin) m_editor.OnPluginBound(wasShown);
}

// The holder is released near the end because the steps before it still reach into the plug-in.
// Without a plug-in the guards make the listener, timer and release steps do nothing.
void CLoadAudioPluginAction::UnbindPlugin() {
  // The window must let go of the editor before the plug-in that owns it may go.
  m_editor.ReleaseEditor();
  m_mapping.OnPluginUnbound();
  m_undo.Unwatch();
  // The event provider came from the processor, so the listener is removed while the plug-in is
  // still held.
  if (m_processorBypassEvents) m_processorBypassEvents->RemoveListener(&m_processorBypass);
  m_processorBypassEvents = nullptr;
  if (m_polling && m_slot.timers) m_slot.timers->RemoveTimer(&m_bypassPoll, false);
  m_polling = false;
  // Disconnected from the plug-in before it may go.
  m_editor.DropGenericEditor();
  if (m_slot.holder) m_slot.holder->Release();
  m_slot.holder = nullptr;
  m_undo.ForgetEdits();
}

void CLoadAudioPluginAction::OnMappingChanged() {
  if (m_slot.BoundPlugin()) m_mapping.Rebuild();
}

void CLoadAudioPluginAction::OnAliveChanged() {
  m_editor.OnAliveChanged();
  m_mapping.OnAliveChanged();
}

// The processor tells its bypass changes, or is polled for them.
void CLoadAudioPluginAction::WatchBypass(Plugin::IAudioProcessor& processor) {
  // On binding, the processor's state wins: the object takes it over instead of forcing its old
  // value on the new plug-in.
  if (m_slot.bypass && IsAlive()) SetInGesture(*m_slot.bypass, processor.IsBypassed() ? 1.0 : 0.0);
  m_processorBypassEvents = processor.GetBypassEvents();
  if (m_processorBypassEvents) {
    m_processorBypassEvents->AddListener(&m_processorBypass);
  } else if (m_slot.bypass && m_slot.timers && !m_polling) {
    // Polling is for processors that give no event provider. m_polling records the timer, so it is
    // added once and UnbindPlugin knows to remove it.
    m_slot.timers->AddTimer(100, &m_bypassPoll);
    m_polling = true;
  }
}

void CLoadAudioPluginAction::UpdateDisplayedName() {
  if (!m_slot.name) return;
  std::string name;
  if (Plugin::IAudioPlugin* plugin = m_slot.BoundPlugin()) {
    // The plug-in's own name is the fallback; a custom name replaces it only when it is not empty.
    // An own name of null is shown as empty text.
    const char* own = plugin->GetProductInfo().GetName();
    name = own ? own : "";
    const char* custom = m_slot.customName ? m_slot.customName->GetValue() : nullptr;
    if (custom && *custom) name = custom;
  } else if (const IAudioPluginPropertyValue* value = PluginValueOf(m_slot.constProperty)) {
    (void)value;
    const bool loading = m_slot.constProperty->GetValue().GetConstInterface(
                             DataModel::IDelayLoadedPropertyValue::InterfaceId) != nullptr;
    name = loading ? "Loading..." : "Plug-In Missing!";
  } else {
    name = m_slot.noPluginString;
  }
  m_slot.name->SetValue(name.c_str());
}

AudioInitSettings CLoadAudioPluginAction::MakeAudioInitSettings() const {
  AudioInitSettings settings;
  // A missing rate parameter gives 0, which HandAudioSettings takes as not known yet.
  settings.sampleRate = m_slot.sampleRate ? m_slot.sampleRate->GetValue() : 0.0;
  settings.maxBlockSize = TruncatedParamValue(m_slot.maxBlockSize, 0);
  // The fallback of -1 keeps a missing channel parameter apart from a real count of 0.
  settings.connectedInputs = TruncatedParamValue(m_slot.connectedInputs, -1);
  settings.connectedOutputs = TruncatedParamValue(m_slot.connectedOutputs, -1);
  settings.inputBuses = TruncatedParamValue(m_slot.inputBuses, 0);
  settings.outputBuses = TruncatedParamValue(m_slot.outputBuses, 0);
  return settings;
}

void CLoadAudioPluginAction::ConnectNewValue(CAudioPluginPropertyValue& value) const {
  if (m_slot.property) value.ConnectMetadata(m_slot.property->GetInfo().GetMetadataFactory());
  value.ConnectObjects(m_slot.global);
  // Init comes last, when the value already has its metadata and global objects.
  value.Init(MakeAudioInitSettings());
}

void CLoadAudioPluginAction::ReleaseNewValue(CAudioPluginPropertyValue& value) const {
  value.ConnectMetadata(nullptr);
  value.ConnectObjects(nullptr);
}

// A property of the skin's own is nobody else's: whatever put a plug-in into it (a load, the
// skin's state, a paste, an undo step, a reload for new oversampling) and whenever the product's
// rate, block size or channels change, the slot sets the plug-in up. The settings are no part of
// what the property shows, so handing them to its value changes nothing a listener or the undo
// history sees; the value ignores settings it already has. A property of the plug-in core, seen
// here through its proxy, is the core's to set up (it prepares every value it publishes and
// refreshes them when the settings change), on the thread that sets the core up.
void CLoadAudioPluginAction::HandAudioSettings() {
  if (!m_slot.constProperty || !m_slot.BoundPlugin()) return;
  if (dynamic_cast<const DataModel::CConstCustomPropertyTimerProxy*>(m_slot.constProperty)) return;
  const AudioInitSettings settings = MakeAudioInitSettings();
  // Written as a negated comparison so that NaN is turned away along with zero and negative rates.
  if (!(settings.sampleRate > 0.0)) return;
  // Asking by class identifier gives null for a value of another class, and the cast is then
  // harmless.
  const auto* value = static_cast<const CAudioPluginPropertyValue*>(
      m_slot.constProperty->GetValue().GetConstInterface(CAudioPluginPropertyValue::ClassId));
  if (value) const_cast<CAudioPluginPropertyValue*>(value)->Init(settings);
}

void CLoadAudioPluginAction::OnBypassParamChanged() {
  if (Plugin::IAudioPlugin* plugin = m_slot.BoundPlugin(); plugin && m_slot.bypass)
    plugin->GetAudioProcessor().SetBypass(m_slot.bypass->GetValue() != 0.0);
}

// No state is passed along: UpdateBypassFromProcessor asks the processor when it runs, and looks
// the plug-in up again because it may have been unbound by then.
void CLoadAudioPluginAction::OnProcessorBypassChanged() { m_slot.OnModelThread(m_bypassUpdate); }

void CLoadAudioPluginAction::UpdateBypassFromProcessor() {
  Plugin::IAudioPlugin* plugin = m_slot.BoundPlugin();
  if (m_slot.bypass && IsAlive() && plugin)
    m_slot.bypass->SetValue(plugin->GetAudioProcessor().IsBypassed() ? 1.0 : 0.0);
}

void CLoadAudioPluginAction::OnBypassPoll() {
  Plugin::IAudioPlugin* plugin = m_slot.BoundPlugin();
  if (m_slot.bypass && plugin) m_slot.bypass->SetValue(plugin->GetAudioProcessor().IsBypassed() ? 1.0 : 0.0);
}

// The new state is the opposite of the processor's, not of the object's. With a bypass object,
// only that is set and OnBypassParamChanged passes it to the processor; without one, the processor
// is set directly.
void CLoadAudioPluginAction::ToggleBypass() {
  Plugin::IAudioPlugin* plugin = m_slot.BoundPlugin();
  if (!plugin) return;
  const bool on = !plugin->GetAudioProcessor().IsBypassed();
  if (m_slot.bypass)
    SetInGesture(*m_slot.bypass, on ? 1.0 : 0.0);
  else
    plugin->GetAudioProcessor().SetBypass(on);
}

// The GUI lock is not held while the menu runs its loop: a host thread saving the state would
// wait for the user. The commands that change the slot take it themselves.
void CLoadAudioPluginAction::Execute() {
  if (!m_slot.widget) return;
  GUI::CPopupMenu menu;
  // Kept until the pop-up returns: the shared "Select" menu is bound to this slot meanwhile.
  const CSlotMenuItem items = BuildMenu();
  FillMenu(menu, items);
  // Stored because RenamePlugin, when chosen from this menu, opens its dialog at the same place.
  m_menuPosition = GUI::GetNativeCursorPosition();
  menu.PopupForWidget(m_slot.widget, m_menuPosition);
}

// The loop does not disable the skin: the dialog closes as soon as it loses the focus.
void CLoadAudioPluginAction::RenamePlugin() {
  if (!m_slot.customName || !m_slot.widget) return;
  m_renameDialog.reset();
  // The dialog edits the custom name object itself, so a new name reaches the display through
  // m_customNameChanged and nothing is copied back here.
  m_renameDialog = std::make_unique<DataModel::GUIWidgets::CGUISysStringFineEditDialog>(m_slot.customName);
  m_renameDialog->SetEditWidth(120);
  if (!m_renameDialog->OpenOnScreen(m_slot.widget->GetWindow(), m_menuPosition)) return;
  m_renameDialog->SetTopMost();
  m_renameDialog->RunModalLoop(false);
}

CSlotMenuItem CLoadAudioPluginAction::BuildMenu() const {
  return CSlotMenuBuilder(const_cast<CLoadAudioPluginAction&>(*this), m_slot).Build();
}

// Changes one setting and keeps the other; setRatio tells which argument counts. With ratio 2 and
// quality 1 in the slot, SetOversamplingRatio(4.0) passes a quality of 0 that is ignored, and the
// value gets ratio 4 and quality 1.
void CLoadAudioPluginAction::EditOversampling(double ratio, std::int32_t quality, bool setRatio) {
  if (!m_slot.property || !PluginValueOf(m_slot.constProperty)) return;
  // The property's value is edited as a clone and set back, so the change goes through SetValue
  // and reaches the listeners.
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(m_slot.property->GetValue().Clone());
  auto* value = clone ? static_cast<IAudioPluginPropertyValue*>(
                            clone->GetInterface(IAudioPluginPropertyValue::InterfaceId))
                      : nullptr;
  if (!value) return;
  if (setRatio)
    value->SetOversampling(ratio, value->GetOversamplingQuality());
  else
    value->SetOversampling(value->GetOversamplingRatio(), quality);
  // A reload that finishes later reaches the slot through the delay-load handler, as a load does.
  WatchLoading(*clone);
  m_slot.property->BeginCapture();
  m_slot.property->SetValue(*clone);
  m_slot.property->EndCapture();
}

void CLoadAudioPluginAction::SetOversamplingRatio(double ratio) { EditOversampling(ratio, 0, true); }

void CLoadAudioPluginAction::SetOversamplingQuality(std::int32_t quality) {
  EditOversampling(0.0, quality, false);
}

namespace {

// Rounds to the nearest count, so 1.6 gives 2 and 2.4 gives 2. A missing parameter counts as 0.
std::int32_t RoundedCount(const DataModel::IConstCaptureParam* param) {
  return param ? static_cast<std::int32_t>(param->GetValue() + 0.5) : 0;
}

}  // namespace

void CLoadAudioPluginAction::OpenIOWindow() {
  if (!m_slot.property || !m_slot.dialogs) return;
  const auto* value = static_cast<const CAudioPluginPropertyValue*>(
      m_slot.property->GetValue().GetConstInterface(CAudioPluginPropertyValue::ClassId));
  Plugin::IAudioPlugin* plugin = value ? value->GetHeldPlugin() : nullptr;
  if (!plugin) return;
  DSP::CProcessorIOMap map = value->GetIOMap();
  // The larger count serves both sides: 2 inputs and 6 outputs open the editor with 6 and 6.
  const std::int32_t n =
      std::max(RoundedCount(m_slot.connectedInputs), RoundedCount(m_slot.connectedOutputs));
  CAudioPluginIOEditor editor(map, plugin->GetAudioProcessor(), n, n);
  const char* custom = m_slot.customName ? m_slot.customName->GetValue() : nullptr;
  std::string name;
  if (custom && *custom)
    name = custom;
  else
    value->GetPluginName(name);
  // The editor works on the local map, so cancelling leaves the slot untouched. Confirming an
  // unchanged map also ends here, which spares rebuilding the value.
  if (!m_slot.dialogs->EditIOMap(name + " Audio I/O", editor) || map == value->GetIOMap()) return;
  Serialization::CMemDataObject state;
  if (!value->SerializeTo(state)) return;
  const char* valueInterface =
      Runtime::TInterfaceIdentifier<DataModel::Objects::IDynamicPropertyValue>::Get();
  // Created by the current value's type identifier, so the replacement is of the same type. fresh
  // owns it; replacement is just a typed view and must not be deleted.
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> fresh(
      static_cast<DataModel::Objects::IDynamicPropertyValue*>(
          Runtime::CreateObject(value->GetTypeId(), valueInterface)));
  auto* replacement = dynamic_cast<CAudioPluginPropertyValue*>(fresh.get());
  if (!replacement) return;
  ConnectNewValue(*replacement);
  replacement->DeSerializeFrom(state);
  // Set after the state has been read, so that reading cannot put the old map back over the new
  // one.
  replacement->SetIOMap(map);
  WatchLoading(*replacement);
  // Taken for the property change alone, after the window has closed.
  Locked(m_slot.guiLock, [&] {
    m_slot.property->BeginCapture();
    m_slot.property->SetValue(*replacement);
    m_slot.property->EndCapture();
  });
  ReleaseNewValue(*replacement);
}

AppEngine::ICustomAction* CLoadAudioPluginActionFactory::CreateAction(
    const Containers::IConstNamedAttributes& attributes) {
  // The action is set up fully before it is returned, so its first Link already has the log.
  // Without system dialogs, the commands that need one do nothing until SetDialogs is called.
  auto* action = new CLoadAudioPluginAction(m_guiLock, m_changeCommand, attributes);
  action->SetMessageLog(m_log);
  action->SetHostedEditorMaker(m_editorMaker);
  if (m_systemDialogs) action->UseSystemDialogs();
  return action;
}

}  // namespace Wexel::Audio::PluginHost
