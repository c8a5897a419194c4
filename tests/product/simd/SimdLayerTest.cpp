#include "product/dsp/simd/Simd.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

namespace {

#define QOR_SIMD_KERNEL "tests/product/simd/LayerKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

using Qor::simd::Level;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
// Lanes that make the operations differ: NaN on either side, signed zeros, infinities,
// a denormal, values outside the integer range, equal lanes.
constexpr std::array<float, 8> kA = {kNan, -0.0f, 1.5f, -kInf, 1e-40f, 3e9f, -2.75f, 4.0f};
constexpr std::array<float, 8> kB = {1.0f, 0.0f, kNan, 2.0f, -1e-40f, -7.0f, -2.75f, 0.5f};

template <class T, std::size_t N>
bool SameBits(const std::array<T, N>& a, const std::array<T, N>& b) {
  return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

struct Results {
  std::array<float, 8 * simd_scalar::kFloatResults> floats{};
  std::array<double, 4 * simd_scalar::kDoubleResults> doubles{};
  int masks = 0;
};

template <class FloatFn, class DoubleFn, class MaskFn>
Results RunLevel(FloatFn floatOps, DoubleFn doubleOps, MaskFn masks) {
  Results r;
  // Hidden from the optimiser: folded at compile time, out-of-range conversions would follow
  // the compiler's rules instead of the processor's.
  std::array<float, 8> fa = kA, fb = kB;
  std::array<double, 4> a, b;
  for (int i = 0; i < 4; ++i) a[i] = kA[2 * i], b[i] = kB[2 * i + 1];
  asm volatile("" : : "r"(fa.data()), "r"(fb.data()), "r"(a.data()), "r"(b.data()) : "memory");
  floatOps(fa.data(), fb.data(), r.floats.data());
  doubleOps(a.data(), b.data(), r.doubles.data());
  r.masks = masks(fa.data(), fb.data());
  return r;
}

TEST(SimdLayer, EveryLevelThisProcessorRunsGivesTheScalarBits) {
  const Results scalar = RunLevel(simd_scalar::FloatOps, simd_scalar::DoubleOps, simd_scalar::Masks);
#if QOR_SIMD_HAS_X86
  struct Build {
    Level level;
    Results results;
  };
  const Build builds[] = {
      {Level::Sse2, RunLevel(simd_sse2::FloatOps, simd_sse2::DoubleOps, simd_sse2::Masks)},
      {Level::Avx2, Qor::simd::ProcessorLevel() >= Level::Avx2
                        ? RunLevel(simd_avx2::FloatOps, simd_avx2::DoubleOps, simd_avx2::Masks)
                        : scalar},
  };
  for (const Build& build : builds) {
    SCOPED_TRACE(Qor::simd::LevelName(build.level));
    for (std::size_t i = 0; i < scalar.floats.size(); ++i)
      EXPECT_EQ(std::bit_cast<std::uint32_t>(build.results.floats[i]),
                std::bit_cast<std::uint32_t>(scalar.floats[i]))
          << "float result " << i / 8 << " lane " << i % 8;
    for (std::size_t i = 0; i < scalar.doubles.size(); ++i)
      EXPECT_EQ(std::bit_cast<std::uint64_t>(build.results.doubles[i]),
                std::bit_cast<std::uint64_t>(scalar.doubles[i]))
          << "double result " << i / 4 << " lane " << i % 4;
    EXPECT_EQ(build.results.masks, scalar.masks);
  }
#endif
}

// The scalar level against what the processors are documented to do.
TEST(SimdLayer, ScalarLevelFollowsTheProcessorsRules) {
  using namespace Qor::simd::scalar;
  const F32x8 x = F32x8::Load(kA.data()), y = F32x8::Load(kB.data());
  std::array<float, 8> r;
  Min(x, y).Store(r.data());
  EXPECT_EQ(r[0], 1.0f);                     // NaN first: the second operand
  EXPECT_TRUE(r[2] != r[2]);                 // NaN second: NaN
  EXPECT_TRUE(std::signbit(r[1]) == false);  // min(-0, 0) is the second operand when equal
  Max(x, y).Store(r.data());
  EXPECT_EQ(r[0], 1.0f);
  EXPECT_EQ(r[5], 3e9f);
  std::array<std::int32_t, 8> t;
  TruncToI32(x).Store(t.data());
  EXPECT_EQ(t[0], std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(t[5], std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(t[6], -2);
  Shuffle<1, 3, 0, 2>(x, y).Store(r.data());
  EXPECT_EQ(std::bit_cast<std::uint32_t>(r[0]), std::bit_cast<std::uint32_t>(-0.0f));
  EXPECT_EQ(r[1], -kInf);
  EXPECT_EQ(r[2], 1.0f);
  EXPECT_EQ(r[4], 3e9f);
  EXPECT_EQ(r[6], -1e-40f);
  // Lanes 0 and 2 compare with NaN: false; -2.75 < -2.75 false; 1e-40 < -1e-40 false.
  EXPECT_EQ(MoveMask(CmpLt(x, y)), 0b00001000);
  EXPECT_EQ(MoveMask(CmpNeq(x, y)), 0b10111101);
  EXPECT_EQ(MoveMask(x), 0b01001010 | (std::signbit(kNan) ? 1 : 0));
  std::array<std::int32_t, 4> w;
  (I32x4::Splat(std::numeric_limits<std::int32_t>::max()) + I32x4::Splat(1)).Store(w.data());
  EXPECT_EQ(w[0], std::numeric_limits<std::int32_t>::min());
  // Row i lane j to row j lane i; a mask lane is all ones where its bit is set.
  F32x4 square[4];
  for (int i = 0; i < 4; ++i) square[i] = F32x4::Set(4 * i, 4 * i + 1, 4 * i + 2, 4 * i + 3);
  Transpose(square);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) EXPECT_EQ(square[i].v[j], float(4 * j + i)) << i << ' ' << j;
  EXPECT_EQ(MoveMask(F64x4::Mask(0b1001)), 0b1001);
  std::array<double, 4> m;
  F64x4::Mask(0b0100).Store(m.data());
  EXPECT_EQ(std::bit_cast<std::uint64_t>(m[2]), ~std::uint64_t(0));
  EXPECT_EQ(std::bit_cast<std::uint64_t>(m[1]), 0u);
}

// The double lane moves, lane by lane.
TEST(SimdLayer, ScalarDoubleLaneMovesPlaceEachLane) {
  using namespace Qor::simd::scalar;
  const F64x4 x = F64x4::Set(1.0, 2.0, 3.0, 4.0), y = F64x4::Set(5.0, 6.0, 7.0, 8.0);
  struct Case {
    const char* name;
    F64x4 result;
    std::array<double, 4> expected;
  };
  const Case cases[] = {
      {"SwapHalves", SwapHalves(x), {3.0, 4.0, 1.0, 2.0}},
      {"SwapPairs", SwapPairs(x), {2.0, 1.0, 4.0, 3.0}},
      {"EvenOdd", EvenOdd(x, y), {1.0, 6.0, 3.0, 8.0}},
      {"Reverse", Reverse(x), {4.0, 3.0, 2.0, 1.0}},
  };
  for (const Case& c : cases) {
    std::array<double, 4> lanes;
    c.result.Store(lanes.data());
    EXPECT_EQ(lanes, c.expected) << c.name;
  }
}

TEST(SimdLevel, RequestsBelowTheProcessorAreTakenOthersIgnored) {
  using Qor::simd::ParseLevel;
  using Qor::simd::ResolveLevel;
  struct Case {
    Level processor;
    const char* requested;
    Level expected;
  };
  const Case cases[] = {
      {Level::Avx2, "scalar", Level::Scalar}, {Level::Avx2, "sse2", Level::Sse2},
      {Level::Avx2, "avx2", Level::Avx2},     {Level::Sse2, "avx2", Level::Sse2},
      {Level::Avx2, "AVX2", Level::Avx2},     {Level::Avx2, "", Level::Avx2},
      {Level::Scalar, "sse2", Level::Scalar}, {Level::Sse2, nullptr, Level::Sse2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested ? c.requested : "(unset)");
    EXPECT_EQ(ResolveLevel(c.processor, c.requested ? ParseLevel(c.requested) : std::nullopt), c.expected);
  }
}

TEST(SimdLevel, KernelsRunAtTheActiveLevel) {
  const Level active = Qor::simd::ActiveLevel();
  EXPECT_LE(active, Qor::simd::ProcessorLevel());
  EXPECT_EQ(QOR_SIMD_CHOOSE(BuiltLevel)(), active);
  // The tests run once per level with QOR_SIMD_LEVEL set: the setting must take.
  if (const char* requested = std::getenv("QOR_SIMD_LEVEL")) {
    EXPECT_TRUE(Qor::simd::ParseLevel(requested)) << requested;
    EXPECT_EQ(active, Qor::simd::ResolveLevel(Qor::simd::ProcessorLevel(), Qor::simd::ParseLevel(requested)));
  }
}

// The denormal scopes nest: each gives back the mode it found, whatever ran inside.
TEST(SimdLevel, DenormalScopesSetClearAndRestoreTheThreadsMode) {
#if defined(__x86_64__)
  const bool before = Qor::simd::DenormalsFlushedOnThisThread();
  {
    const Qor::simd::CDenormalsKeptScope kept;
    EXPECT_FALSE(Qor::simd::DenormalsFlushedOnThisThread());
    {
      const Qor::simd::CDenormalScope flushed;
      EXPECT_TRUE(Qor::simd::DenormalsFlushedOnThisThread());
      // Below the smallest normal float: flushed to zero.
      volatile float tiny = 1e-38f;
      EXPECT_EQ(tiny * 0.01f, 0.0f);
    }
    EXPECT_FALSE(Qor::simd::DenormalsFlushedOnThisThread());
  }
  EXPECT_EQ(Qor::simd::DenormalsFlushedOnThisThread(), before);
#else
  EXPECT_FALSE(Qor::simd::DenormalsFlushedOnThisThread());
#endif
}

}  // namespace
