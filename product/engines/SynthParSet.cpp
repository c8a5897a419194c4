/*
 * Counts a reference down and reports a negative count; frees nothing.
 */
#include "product/engines/SynthParSet.h"

#include "product/engines/SynthMessages.h"

namespace Qor::Synth {

void ParSet::Release() noexcept {
  --refCount_;
  if (refCount_ < 0) PrintMessage("error releasing parset\n");
}

}  // namespace Qor::Synth
