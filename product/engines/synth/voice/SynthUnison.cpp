#include "product/engines/synth/voice/SynthUnison.h"

#include "product/engines/synth/voice/SynthUnisonMixes.h"

namespace Qor::Synth {

namespace {

UnisonMixRenderers RenderersOf(int mix) noexcept {
  switch (mix) {
    case 1:
      return UnisonRenderersOfMix<1>();
    case 2:
      return UnisonRenderersOfMix<2>();
    default:
      return UnisonRenderersOfMix<0>();
  }
}

}  // namespace

bool UnisonRendererSets(bool tables) { return tables; }

UnisonRenderer PickUnisonRenderer(int mix, bool sync, bool tables) {
  const UnisonMixRenderers renderers = RenderersOf(mix);
  if (UnisonRendererSets(tables)) return sync ? renderers.wideSync : renderers.wide;
  return renderers.missingSet;
}

UnisonRenderer PickPartialRenderer(int mix) { return RenderersOf(mix).partial; }

}  // namespace Qor::Synth
