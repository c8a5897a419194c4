// The unison renderers of one mix mode and sync choice at one level of the vector layer. Each mix
// mode is built in three translation units (over SynthUnisonMix.inc): the plain level without
// sync and with it, which take longest, and the x86 levels; the build compiles the nine side by
// side, each instantiating only its own part of the one kernel.
#pragma once

#include "product/dsp/simd/SimdLevel.h"
#include "product/engines/synth/voice/SynthUnison.h"

namespace Qor::Synth {

struct UnisonMixRenderers {
  UnisonRenderer wide;        // whole blocks
  UnisonRenderer partial;     // runs of at most eight samples, adding
  UnisonRenderer missingSet;  // a voice without a wave set, adding
};

template <int kMix, bool kSync, simd::Level kLevel>
UnisonMixRenderers UnisonRenderersOfMix() noexcept;

}  // namespace Qor::Synth
