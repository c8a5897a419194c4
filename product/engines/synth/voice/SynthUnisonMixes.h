// The unison renderers of one mix mode at the active level of the vector layer. Each mix mode is
// built in a translation unit of its own (SynthUnisonMix0.cpp .. SynthUnisonMix2.cpp, over
// SynthUnisonMix.inc), so that the build compiles the three side by side.
#pragma once

#include "product/engines/synth/voice/SynthUnison.h"

namespace Qor::Synth {

struct UnisonMixRenderers {
  UnisonRenderer wide;        // whole blocks, without sync
  UnisonRenderer wideSync;    // whole blocks, with sync
  UnisonRenderer partial;     // runs of at most eight samples, adding
  UnisonRenderer missingSet;  // a voice without a wave set, adding
};

template <int kMix>
UnisonMixRenderers UnisonRenderersOfMix() noexcept;

}  // namespace Qor::Synth
