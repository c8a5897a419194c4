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

// The oscillators of every unison entry, one entry at a time over the run, adding into left and
// right. Per sample the entries are summed in the same order as entry by entry within a sample,
// so the sums are the same. Mix mode, distortion type and table reader are fixed per call and
// chosen here at compile time.
template <int kMix, int kType, bool kPlain>
void RenderUnisonFrom(const UnisonRun& run, int m, float* __restrict left, float* __restrict right,
                      int first) noexcept {
  const UnisonRun u = run;  // a local copy, not reloaded after every store
  for (int k = first; k < u.count; ++k) {
    const double ratio = double(u.ratio[k]);
    const float panL = u.panLeft[k], panR = u.panRight[k];
    double phase1 = u.phase1[k], phase2 = u.phase2[k];
    for (int j = 0; j < m; ++j) {
      const double rf1 = ratio * u.f1[j];
      const double rf2 = ratio * u.f2[j];
      const double inc1 = double(u.fm1[j]) + rf1 * u.radiansPerHz;
      const double inc2 = double(u.fm2[j]) + rf2 * u.radiansPerHz;
      const float b1 = float(std::fabs(rf1 * u.invRate)), b2 = float(std::fabs(rf2 * u.invRate));
      float o1 = 0.0f, o2 = 0.0f;
      if (kMix != 0 || u.read1)
        o1 = kPlain ? detail::LookupSetTables(u.tables1, u.tableLength, u.toPosition, float(phase1), b1, u.aa,
                                              u.offset)
                    : LookupTableInterpolated(*u.content, float(phase1), b1, u.aa, u.shape1, u.offset);
      if (kMix != 0 || u.read2)
        o2 = kPlain ? detail::LookupSetTables(u.tables2, u.tableLength, u.toPosition, float(phase2), b2, u.aa,
                                              u.offset)
                    : LookupTableInterpolated(*u.content, float(phase2), b2, u.aa, u.shape2, u.offset);
      phase1 += inc1;
      phase2 += inc2;
      if (u.sync) {
        if ((inc1 < 0.0 && phase1 < 0.0) || (inc1 >= 0.0 && phase1 >= kTwoPi)) phase2 = 0.0;
        const float x = float((phase1 - 3.141592653589793) / 3.141592653589793);
        const float x2 = x * x;
        o2 *= std::max(1.0f - x2 * x2, 0.0f);
      }
      phase1 = WrapPhase(phase1);
      phase2 = WrapPhase(phase2);

      float y;
      if constexpr (kMix == 0) {
        y = o1 * u.g1 + o2 * u.g2;
      } else {
        float q;
        if constexpr (kMix == 1) {
          q = o1 * u.wB * o2;
        } else {
          u.ringA[k].Step();
          u.ringB[k].Step();
          const float pr = float(u.ringA[k].Filter(o1)) * float(u.ringB[k].Filter(o2));
          const float sign = pr > 0.0f ? 1.0f : (pr < 0.0f ? -1.0f : 0.0f);
          q = sign * FastCbrt(std::fabs(pr)) * u.wB;
        }
        y = u.wA * o1 + SoftClip(q) + u.wC * o2;
      }

      y *= u.pre;
      float shaped;
      const float x = u.amount * u.follower[j] * y * 4.0f;
      if constexpr (kType == kWaveFold) {
        shaped = WaveFold(u, k, x);
      } else {
        shaped = Shape(kType, x, u.drive);
      }
      y = (0.25f * u.amount * shaped + (1.0f - u.amount) * y) * u.makeup;

      left[j] += y * panL;
      right[j] += y * panR;
    }
    u.phase1[k] = phase1;
    u.phase2[k] = phase2;
  }
}

#define QOR_SIMD_KERNEL "product/engines/synth/voice/SynthUnisonKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

template <int kMix, int kType, bool kPlain>
void RenderUnison(const UnisonRun& run, int m, float* left, float* right) noexcept {
  RenderUnisonFrom<kMix, kType, kPlain>(run, m, left, right, 0);
}

template <int kMix, int kType>
constexpr UnisonRenderer PickReader(bool plain) {
  return plain ? &RenderUnison<kMix, kType, true> : &RenderUnison<kMix, kType, false>;
}

template <int kMix, std::size_t... kTypes>
UnisonRenderer PickType(int type, bool plain, std::index_sequence<kTypes...>) {
  UnisonRenderer r = nullptr;
  ((type == int(kTypes) ? (r = PickReader<kMix, int(kTypes)>(plain), 0) : 0), ...);
  return r;
}

}  // namespace

bool UnisonRendererSets(bool tables) { return tables; }

UnisonRenderer PickUnisonRenderer(int mix, int type, bool plain, bool sync, bool tables) {
  if (UnisonRendererSets(tables)) return QOR_SIMD_CHOOSE(PickWide)(mix, sync);
  return PickSampleRenderer(mix, type, plain);
}

UnisonRenderer PickSampleRenderer(int mix, int type, bool plain) {
  constexpr auto types = std::make_index_sequence<8>();
  if (mix == 0) return PickType<0>(type, plain, types);
  if (mix == 1) return PickType<1>(type, plain, types);
  return PickType<2>(type, plain, types);
}

}  // namespace Qor::Synth
