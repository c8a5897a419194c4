#include "product/engines/synth/shared/SynthParSet.h"

#include "product/engines/synth/shared/SynthMessages.h"

namespace Qor::Synth {

void ParSet::Release() noexcept {
  --refCount_;
  if (refCount_ < 0) PrintMessage("error releasing parset\n");
}

}  // namespace Qor::Synth
