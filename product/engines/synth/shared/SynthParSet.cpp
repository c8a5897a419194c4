/*
 * Gives back one ParSet reference and reports a negative count; nothing is deleted here.
 */
#include "product/engines/synth/shared/SynthParSet.h"

#include "product/engines/synth/shared/SynthMessages.h"

namespace Qor::Synth {

void ParSet::Release() noexcept {
  --m_refCount;
  if (m_refCount < 0) PrintMessage("error releasing parset\n");
}

}  // namespace Qor::Synth
