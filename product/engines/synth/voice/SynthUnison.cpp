/*
 * Turns the run-time mix mode, sync flag and vector level into template arguments, one step at a
 * time, ending in a set of three renderers from which the pick functions take one.
 */
#include "product/engines/synth/voice/SynthUnison.h"

#include "product/dsp/simd/Simd.h"
#include "product/engines/synth/voice/SynthUnisonMixes.h"

namespace Qor::Synth {

namespace {

template <int kMix, bool kSync>
UnisonMixRenderers RenderersAtActiveLevel() noexcept {
#if QOR_SIMD_HAS_X86
  switch (simd::ActiveLevel()) {
    case simd::Level::Avx2:
      return UnisonRenderersOfMix<kMix, kSync, simd::Level::Avx2>();
    case simd::Level::Sse2:
      return UnisonRenderersOfMix<kMix, kSync, simd::Level::Sse2>();
    // Leaves the switch for the shared return below, the sole path when the x86 levels are not
    // built.
    case simd::Level::Scalar:
      break;
  }
#endif
  return UnisonRenderersOfMix<kMix, kSync, simd::Level::Scalar>();
}

template <int kMix>
UnisonMixRenderers RenderersOfSync(bool sync) noexcept {
  return sync ? RenderersAtActiveLevel<kMix, true>() : RenderersAtActiveLevel<kMix, false>();
}

UnisonMixRenderers RenderersOf(int mix, bool sync) noexcept {
  switch (mix) {
    case 1:
      return RenderersOfSync<1>(sync);
    case 2:
      return RenderersOfSync<2>(sync);
    // Mode 0 and any value out of range.
    default:
      return RenderersOfSync<0>(sync);
  }
}

}  // namespace

bool UnisonRendererSets(bool tables) { return tables; }

UnisonRenderer PickUnisonRenderer(int mix, bool sync, bool tables) {
  const UnisonMixRenderers renderers = RenderersOf(mix, sync);
  // Asks the same function as the caller, so the choice and the caller's decision to clear the run
  // agree.
  return UnisonRendererSets(tables) ? renderers.wide : renderers.missingSet;
}

UnisonRenderer PickPartialRenderer(int mix, bool sync) { return RenderersOf(mix, sync).partial; }

}  // namespace Qor::Synth
