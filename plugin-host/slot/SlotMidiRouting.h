// The routing of the slot's MIDI in the routing table property: which host input ports (and
// channels) feed the slot's plug-in and which output ports it feeds. Each edit goes into a copy
// of the table, stored in one gesture only when it changed something.
#pragma once

#include <cstdint>
#include <functional>

#include "audio/dsp/MIDIRoutingTable.h"
#include "plugin-host/slot/SlotObjects.h"

namespace Wexel::Audio::PluginHost {

class CSlotMidiRouting {
 public:
  explicit CSlotMidiRouting(CSlotObjects& slot) : m_slot(slot) {}
  CSlotMidiRouting(const CSlotMidiRouting&) = delete;
  CSlotMidiRouting& operator=(const CSlotMidiRouting&) = delete;

  // Port -1 stands for every port, channel 0 for all channels.
  void ConnectMidiInput(std::int32_t port, std::int32_t channel);
  void DisconnectMidiInput(std::int32_t port, std::int32_t channel);
  void ConnectMidiOutput(std::int32_t port);
  void DisconnectMidiOutput(std::int32_t port);

 private:
  // Applies change to a copy of the table; stores the copy when change reports a change.
  void Edit(const std::function<bool(MIDI::CMIDIRoutingTable&)>& change);

  CSlotObjects& m_slot;
};

}  // namespace Wexel::Audio::PluginHost
