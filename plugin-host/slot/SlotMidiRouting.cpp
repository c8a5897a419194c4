/*
 * Adds and removes the slot's MIDI connections. The public methods describe a change as a function
 * on a routing table and pass it to Edit, which alone reads and writes the property. The bool
 * returned by that function decides whether anything is stored.
 */
#include "plugin-host/slot/SlotMidiRouting.h"

namespace Wexel::Audio::PluginHost {

namespace {

using Connection = MIDI::CMIDIRoutingTable::MIDIConnection;

}  // namespace

void CSlotMidiRouting::Edit(const std::function<bool(MIDI::CMIDIRoutingTable&)>& change) {
  // Connections name the slot by mappingIndex, so a slot without a number cannot be routed.
  if (!m_slot.midiRouting || m_slot.mappingIndex == -1) return;
  const auto* table = static_cast<const MIDI::CMIDIRoutingTable*>(
      m_slot.midiRouting->GetValue().GetConstInterface(MIDI::CMIDIRoutingTable::ClassId));
  if (!table) return;
  MIDI::CMIDIRoutingTable copy = *table;
  if (!change(copy)) return;
  m_slot.midiRouting->BeginCapture();
  m_slot.midiRouting->SetValue(copy);
  m_slot.midiRouting->EndCapture();
}

void CSlotMidiRouting::ConnectMidiInput(std::int32_t port, std::int32_t channel) {
  const std::int32_t ports = std::int32_t(m_slot.midiInputs.size());
  Edit([&](MIDI::CMIDIRoutingTable& table) {
    bool changed = false;
    // With three ports, port -1 visits 0, 1 and 2, while port 2 visits only 2. AddConnection
    // stands left of the || so that it still runs after an earlier port has reported a change.
    for (std::int32_t p = port < 0 ? 0 : port; p < (port < 0 ? ports : port + 1); ++p)
      changed = table.AddConnection(
                    Connection(kRoutingPortKind, p, kRoutingPluginKind, m_slot.mappingIndex, channel)) ||
                changed;
    return changed;
  });
}

void CSlotMidiRouting::DisconnectMidiInput(std::int32_t port, std::int32_t channel) {
  Edit([&](MIDI::CMIDIRoutingTable& table) {
    // Takes one call and no loop: the port is passed on as given, -1 included.
    return table.RemoveConnections(
        Connection(kRoutingPortKind, port, kRoutingPluginKind, m_slot.mappingIndex, channel));
  });
}

void CSlotMidiRouting::ConnectMidiOutput(std::int32_t port) {
  const std::int32_t ports = std::int32_t(m_slot.midiOutputs.size());
  Edit([&](MIDI::CMIDIRoutingTable& table) {
    bool changed = false;
    // Uses the same port range as ConnectMidiInput, with the channel fixed at 0.
    for (std::int32_t p = port < 0 ? 0 : port; p < (port < 0 ? ports : port + 1); ++p)
      changed =
          table.AddConnection(Connection(kRoutingPluginKind, m_slot.mappingIndex, kRoutingPortKind, p, 0)) ||
          changed;
    return changed;
  });
}

void CSlotMidiRouting::DisconnectMidiOutput(std::int32_t port) {
  Edit([&](MIDI::CMIDIRoutingTable& table) {
    return table.RemoveConnections(
        Connection(kRoutingPluginKind, m_slot.mappingIndex, kRoutingPortKind, port, 0));
  });
}

}  // namespace Wexel::Audio::PluginHost
