#include "platform/vst2/VSTEventBuffer.h"

namespace Wexel::Vst2 {

CVstEventBuffer::CVstEventBuffer(int capacity)
    // The header's two fields, then one pointer per record (at least the two it declares).
    : m_storage(2 + std::size_t(std::max(capacity, 2)), 0), m_records(std::size_t(std::max(capacity, 0))) {
  VstEvent** pointers = EventPointers(*Events());
  for (std::size_t i = 0; i < m_records.size(); ++i) pointers[i] = reinterpret_cast<VstEvent*>(&m_records[i]);
}

}  // namespace Wexel::Vst2
