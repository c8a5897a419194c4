#include "product/engines/synth/voice/SynthUnison.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

#include "product/dsp/simd/Simd.h"
#include "product/engines/synth/content/SynthWaveTable.h"
#include "product/engines/synth/shared/SynthMath.h"
#include "product/engines/synth/voice/SynthShapers.h"

namespace Qor::Synth {

using namespace shaping;

namespace {

// One sample of unison entry k's wave folder on x; the fold's slow state follows the input.
inline float WaveFold(const UnisonRun& u, int k, float x) noexcept {
  const float t = 2.0f * x;
  float d = std::fabs(t) - 0.5f;
  d = (std::fabs(d) - 0.25f) * d;
  u.fold[k] = (u.k500 * u.fold[k] + d) * u.inv500;
  float e = (d - u.fold[k] + t) * 0.23f;
  if (u.drive > 1.0f) {
    if (e > u.foldLimit)
      e = 2.0f * u.foldLimit - e;
    else if (e < -u.foldLimit)
      e = -2.0f * u.foldLimit - e;
  }
  return e;
}

#define QOR_SIMD_KERNEL "product/engines/synth/voice/SynthUnisonKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

}  // namespace

bool UnisonRendererSets(bool tables) { return tables; }

UnisonRenderer PickUnisonRenderer(int mix, int, bool, bool sync, bool tables) {
  if (UnisonRendererSets(tables)) return QOR_SIMD_CHOOSE(PickWide)(mix, sync);
  return QOR_SIMD_CHOOSE(PickMissingSet)(mix);
}

UnisonRenderer PickPartialRenderer(int mix) { return QOR_SIMD_CHOOSE(PickPartial)(mix); }

}  // namespace Qor::Synth
