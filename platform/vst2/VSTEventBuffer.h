// An event list with its records preallocated: a VstEvents header with room for `capacity`
// pointers, each pointing to its own zeroed MIDI record. Filling it never allocates.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/vst2/VSTInterface.h"

namespace Wexel::Vst2 {

class CVstEventBuffer {
 public:
  explicit CVstEventBuffer(int capacity);
  CVstEventBuffer(const CVstEventBuffer&) = delete;
  CVstEventBuffer& operator=(const CVstEventBuffer&) = delete;

  VstEvents* Events() noexcept { return reinterpret_cast<VstEvents*>(m_storage.data()); }
  VstMidiEvent& Record(int index) noexcept { return m_records[std::size_t(index)]; }
  int GetCapacity() const noexcept { return int(m_records.size()); }

 private:
  std::vector<VstIntPtr> m_storage;
  std::vector<VstMidiEvent> m_records;
};

}  // namespace Wexel::Vst2
