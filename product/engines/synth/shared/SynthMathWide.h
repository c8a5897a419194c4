// The eight-lane table lookups (SynthMathLanes.inc) for kernels still written on raw AVX2
// registers, compiled for AVX2 and chosen at run time. Each lane takes the scalar lookup's
// operations and table reads.
#pragma once

#include <immintrin.h>

// This level's types directly: the raw AVX2 callers are x86 code whatever level the build
// keeps for the kernels written over the layer.
#include "product/dsp/simd/SimdAvx2.h"
#include "product/dsp/simd/SimdTarget.h"
#include "product/engines/synth/shared/SynthMath.h"

QOR_SIMD_AVX2_BEGIN

namespace Qor::Synth::wide {

namespace lanes {
using namespace ::Qor::simd::avx2;
#include "product/engines/synth/shared/SynthMathLanes.inc"
}  // namespace lanes

[[gnu::always_inline]] inline __m256 SineLookup8(__m256 x) noexcept { return lanes::SineLookupLanes({x}).v; }
[[gnu::always_inline]] inline __m256 Exp2Lookup8(__m256 x) noexcept { return lanes::Exp2LookupLanes({x}).v; }

// Whether the processor runs the eight-lane kernels (the vector layer's level).
bool Available() noexcept;

}  // namespace Qor::Synth::wide

QOR_SIMD_AVX2_END
