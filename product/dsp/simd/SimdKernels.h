// Builds one kernel file at every level: define QOR_SIMD_KERNEL as the file's include path,
// then include this header (once per kernel file, at namespace scope). The file's functions
// land in simd_scalar::, simd_sse2:: and simd_avx2:: (the last compiled for AVX2), each seeing
// that level's lane types; QOR_SIMD_CHOOSE(name) then gives the one for the active level.
// No include guard: it is meant to be included once per kernel file, inside the namespace the
// kernels belong to, after Simd.h has been included with the file's other headers.

#ifndef QOR_SIMD_HAS_X86
#error "include product/dsp/simd/Simd.h with the other headers first"
#endif
#ifndef QOR_SIMD_KERNEL
#error "define QOR_SIMD_KERNEL as the kernel file to build"
#endif

namespace simd_scalar {
using namespace ::Qor::simd::scalar;
[[maybe_unused]] constexpr ::Qor::simd::Level kLevel = ::Qor::simd::Level::Scalar;
#include QOR_SIMD_KERNEL
}  // namespace simd_scalar

#if QOR_SIMD_HAS_X86
namespace simd_sse2 {
using namespace ::Qor::simd::sse2;
[[maybe_unused]] constexpr ::Qor::simd::Level kLevel = ::Qor::simd::Level::Sse2;
#include QOR_SIMD_KERNEL
}  // namespace simd_sse2

QOR_SIMD_AVX2_BEGIN
namespace simd_avx2 {
using namespace ::Qor::simd::avx2;
[[maybe_unused]] constexpr ::Qor::simd::Level kLevel = ::Qor::simd::Level::Avx2;
#include QOR_SIMD_KERNEL
}  // namespace simd_avx2
QOR_SIMD_AVX2_END
#endif

#undef QOR_SIMD_KERNEL
