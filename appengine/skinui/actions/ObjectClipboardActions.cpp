/*
 * Copies a model object to the clipboard and pastes it back, leaving the data formats to a
 * provider and a receiver object. Linking gives these the model object, and fails without one. The
 * paste action also keeps a parameter in step with the clipboard through a timer, from linking
 * until unlinking.
 */
#include "appengine/skinui/actions/GuiActionServices.h"
#include "appengine/skinui/actions/ObjectActions.h"

namespace Wexel::AppEngine::GUIActions {

namespace {

Runtime::IDynamicObject* FindObject(IAppModelConnect& connect, const std::string& id,
                                    Core::IMessageLog* log) {
  Runtime::IDynamicObject* object = id.empty() ? nullptr : connect.GetObject(id.c_str());
  if (!object && log)
    log->Log(Core::kMessageError, (id + ": Unknown identifier (object does not exist).").c_str(), 0);
  return object;
}

// Gives null without a log entry when the object or its interface is absent, as the parts looked
// up this way are optional.
template <class I>
I* SilentPart(IAppModelConnect& connect, const std::string& id) {
  Runtime::IDynamicObject* object = id.empty() ? nullptr : connect.GetObject(id.c_str());
  return object ? static_cast<I*>(object->GetInterface(Runtime::TInterfaceIdentifier<I>::Get())) : nullptr;
}

}  // namespace

bool CCopyObjectAction::OnLink(IAppModelConnect& connect) {
  m_provider.SetObject(FindObject(connect, m_objectId, GetMessageLog()));
  return m_provider.GetObject() != nullptr;
}

void CCopyObjectAction::Run() {
  System::IClipboard& clipboard = GetGuiActionServices().GetClipboard();
  // The clipboard is cleared first so that formats of its earlier content do not stay beside the
  // new one. The null type accepts whichever format the provider has.
  if (!clipboard.Clear() || !m_provider.SaveDataForType(clipboard, nullptr))
    ShowActionError("Could not copy data to clipboard.", "Copy Error");
}

bool CPasteObjectAction::OnLink(IAppModelConnect& connect) {
  m_receiver.SetObject(FindObject(connect, m_objectId, GetMessageLog()));
  m_receiver.SetAlive(SilentPart<DataModel::ICaptureParam>(connect, "alive"));
  m_timers = connect.GetTimerProvider();
  m_enabled = SilentPart<DataModel::ICaptureParam>(connect, enabledParamId);
  if (m_enabled && m_receiver.GetObject()) {
    // Makes the first Refresh write the parameter, even if the sequence number is the one seen
    // before an earlier unlink.
    m_sequenceKnown = false;
    if (m_timers) {
      m_timers->AddTimer(kRefreshMs, &m_refresh);
      m_timerAdded = true;
    }
    // Sets the parameter at once rather than at the first tick; without a timer provider this is
    // its only update. The receiver must already have its object, whose kind decides the format
    // looked for.
    Refresh();
  }
  return m_receiver.GetObject() != nullptr;
}

void CPasteObjectAction::OnUnlink() {
  // The timer goes first, before the pointers Refresh uses are cleared. The flag makes a second
  // call harmless, such as the one from the destructor.
  if (m_timerAdded && m_timers) m_timers->RemoveTimer(&m_refresh, false);
  m_timerAdded = false;
  m_receiver.Disconnect();
  m_receiver.SetAlive(nullptr);
  m_enabled = nullptr;
  m_timers = nullptr;
}

void CPasteObjectAction::Refresh() {
  if (!m_enabled) return;
  System::IClipboard& clipboard = GetGuiActionServices().GetClipboard();
  const std::uint32_t sequence = clipboard.GetSequenceNumber();
  // An unchanged sequence number means unchanged content, which saves examining the clipboard at
  // each tick.
  if (m_sequenceKnown && sequence == m_sequence) return;
  m_sequenceKnown = true;
  m_sequence = sequence;
  const bool wasEditing = m_enabled->IsCapturing();
  m_enabled->BeginCapture();
  m_enabled->SetValue(m_receiver.CanLoadData(clipboard) ? 1.0 : 0.0);
  if (!wasEditing) m_enabled->EndCapture();
}

void CPasteObjectAction::Run() {
  // The enabled parameter is not consulted: the paste is tried and a failure is shown.
  if (!m_receiver.LoadData(GetGuiActionServices().GetClipboard()))
    ShowActionError("Could not paste data from clipboard.", "Paste Error");
}

}  // namespace Wexel::AppEngine::GUIActions
