// The slot's MIDI routing and oversampling commands.
#include <algorithm>
#include <memory>

#include "core/ObjectFactory.h"
#include "serialization/MemDataObject.h"

#include "plugin-host/LoadAudioPluginAction.h"

namespace Wexel::Audio::PluginHost {

namespace {

using Connection = MIDI::CMIDIRoutingTable::MIDIConnection;

}  // namespace

// Runs one change against a copy of the routing table and stores the result as a single gesture. A
// callback that returns false therefore leaves the parameter untouched and opens no capture.
// Connections name the slot by its mapping index, so an index of -1 has nothing to connect.
void CLoadAudioPluginAction::EditRouting(const std::function<bool(MIDI::CMIDIRoutingTable&)>& change) {
  if (!m_midiRouting || m_mappingIndex == -1) return;
  const auto* table = static_cast<const MIDI::CMIDIRoutingTable*>(
      m_midiRouting->GetValue().GetConstInterface(MIDI::CMIDIRoutingTable::ClassId));
  if (!table) return;
  MIDI::CMIDIRoutingTable copy = *table;
  if (!change(copy)) return;
  m_midiRouting->BeginCapture();
  m_midiRouting->SetValue(copy);
  m_midiRouting->EndCapture();
}

void CLoadAudioPluginAction::ConnectMidiInput(std::int32_t port, std::int32_t channel) {
  const std::int32_t ports = std::int32_t(m_midiInputs.size());
  EditRouting([&](MIDI::CMIDIRoutingTable& table) {
    bool changed = false;
    // A negative port means every port: with three ports, -1 takes p through 0, 1 and 2, while
    // port 2 takes p through 2 alone. AddConnection stands before "|| changed" because
    // short-circuiting would otherwise skip the remaining ports after the first success.
    for (std::int32_t p = port < 0 ? 0 : port; p < (port < 0 ? ports : port + 1); ++p)
      changed =
          table.AddConnection(Connection(kRoutingPortKind, p, kRoutingPluginKind, m_mappingIndex, channel)) ||
          changed;
    return changed;
  });
}

// No loop here: the port, -1 for the menu's "None", goes into the pattern as it is, and
// RemoveConnections decides what matches.
void CLoadAudioPluginAction::DisconnectMidiInput(std::int32_t port, std::int32_t channel) {
  EditRouting([&](MIDI::CMIDIRoutingTable& table) {
    return table.RemoveConnections(
        Connection(kRoutingPortKind, port, kRoutingPluginKind, m_mappingIndex, channel));
  });
}

void CLoadAudioPluginAction::ConnectMidiOutput(std::int32_t port) {
  const std::int32_t ports = std::int32_t(m_midiOutputs.size());
  EditRouting([&](MIDI::CMIDIRoutingTable& table) {
    bool changed = false;
    for (std::int32_t p = port < 0 ? 0 : port; p < (port < 0 ? ports : port + 1); ++p)
      changed = table.AddConnection(Connection(kRoutingPluginKind, m_mappingIndex, kRoutingPortKind, p, 0)) ||
                changed;
    return changed;
  });
}

void CLoadAudioPluginAction::DisconnectMidiOutput(std::int32_t port) {
  EditRouting([&](MIDI::CMIDIRoutingTable& table) {
    return table.RemoveConnections(Connection(kRoutingPluginKind, m_mappingIndex, kRoutingPortKind, port, 0));
  });
}

// setRatio picks the argument that counts; the other setting is read back from the clone.
// SetOversamplingRatio(4) thus passes a quality of 0 that is ignored.
void CLoadAudioPluginAction::EditOversampling(double ratio, std::int32_t quality, bool setRatio) {
  if (!m_property || !PluginValueOf(m_constProperty)) return;
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> clone(m_property->GetValue().Clone());
  auto* value = clone ? static_cast<IAudioPluginPropertyValue*>(
                            clone->GetInterface(IAudioPluginPropertyValue::InterfaceId))
                      : nullptr;
  if (!value) return;
  if (setRatio)
    value->SetOversampling(ratio, value->GetOversamplingQuality());
  else
    value->SetOversampling(value->GetOversamplingRatio(), quality);
  m_property->BeginCapture();
  m_property->SetValue(*clone);
  m_property->EndCapture();
}

void CLoadAudioPluginAction::SetOversamplingRatio(double ratio) { EditOversampling(ratio, 0, true); }

void CLoadAudioPluginAction::SetOversamplingQuality(std::int32_t quality) {
  EditOversampling(0.0, quality, false);
}

}  // namespace Wexel::Audio::PluginHost

namespace Wexel::Audio::PluginHost {

namespace {

// Adding 0.5 before the truncating cast rounds a non-negative count to the nearest: 1.9999 gives
// 2. A missing parameter counts as 0.
std::int32_t RoundedCount(const DataModel::IConstCaptureParam* param) {
  return param ? static_cast<std::int32_t>(param->GetValue() + 0.5) : 0;
}

}  // namespace

void CLoadAudioPluginAction::OpenIOWindow() {
  if (!m_property || !m_dialogs) return;
  const auto* value = static_cast<const CAudioPluginPropertyValue*>(
      m_property->GetValue().GetConstInterface(CAudioPluginPropertyValue::ClassId));
  Plugin::IAudioPlugin* plugin = value ? value->GetHeldPlugin() : nullptr;
  if (!plugin) return;
  // A local copy for the dialog to edit, so the held value still has the old map to compare with
  // afterwards.
  DSP::CProcessorIOMap map = value->GetIOMap();
  const std::int32_t n = std::max(RoundedCount(m_connectedInputs), RoundedCount(m_connectedOutputs));
  CAudioPluginIOEditor editor(map, plugin->GetAudioProcessor(), n, n);
  const char* custom = m_customName ? m_customName->GetValue() : nullptr;
  std::string name;
  if (custom && *custom)
    name = custom;
  else
    value->GetPluginName(name);
  // An unchanged map stops here as well, which spares the plug-in a needless rebuild.
  if (!m_dialogs->EditIOMap(name + " Audio I/O", editor) || map == value->GetIOMap()) return;
  Serialization::CMemDataObject state;
  if (!value->SerializeTo(state)) return;
  const char* valueInterface =
      Runtime::TInterfaceIdentifier<DataModel::Objects::IDynamicPropertyValue>::Get();
  // The new map goes into a second object of the same type, filled from the saved state, rather
  // than into the value in use. Until SetValue, an early return leaves the slot as it was.
  std::unique_ptr<DataModel::Objects::IDynamicPropertyValue> fresh(
      static_cast<DataModel::Objects::IDynamicPropertyValue*>(
          Runtime::CreateObject(value->GetTypeId(), valueInterface)));
  auto* replacement = dynamic_cast<CAudioPluginPropertyValue*>(fresh.get());
  if (!replacement) return;
  replacement->ConnectMetadata(m_property->GetInfo().GetMetadataFactory());
  replacement->ConnectObjects(m_global);
  replacement->Init(MakeAudioInitSettings());
  replacement->DeSerializeFrom(state);
  // Set after the state is read, so that nothing restored from it can replace the edited map.
  replacement->SetIOMap(map);
  WatchLoading(*replacement);
  Locked(m_guiLock, [&] {
    m_property->BeginCapture();
    m_property->SetValue(*replacement);
    m_property->EndCapture();
  });
  // The replacement is destroyed on return, so it is first detached from the factory and global
  // objects it was connected to.
  replacement->ConnectMetadata(nullptr);
  replacement->ConnectObjects(nullptr);
}

}  // namespace Wexel::Audio::PluginHost
