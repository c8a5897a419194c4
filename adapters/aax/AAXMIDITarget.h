// The filter's MIDI output as packets posted to the host's MIDI output node; built for one block.
#pragma once

#include "audio/dsp/MIDIEvent.h"
#include "platform/aax/AAXMIDI.h"

namespace WexelExt::AAXPlugin {

class CAAXMIDITarget : public Wexel::Audio::MIDI::IMIDITarget {
 public:
  explicit CAAXMIDITarget(AAX_IMIDINode* node) noexcept : m_node(node) {}
  // False without a node or when the node refuses the packet; nothing is retried.
  bool SendEvent(const Wexel::Audio::MIDI::IConstMIDIEvent& event) override;
  // Stops at the first event not taken.
  bool SendEvents(const Wexel::Audio::MIDI::IConstMIDIEvents& events) override;

 private:
  AAX_IMIDINode* m_node;
};

}  // namespace WexelExt::AAXPlugin
