// Compiles the functions between QOR_SIMD_AVX2_BEGIN and QOR_SIMD_AVX2_END for AVX2, with
// either compiler (GCC's target pragma is not clang's).
#pragma once

#if defined(__clang__)
#define QOR_SIMD_AVX2_BEGIN \
  _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define QOR_SIMD_AVX2_END _Pragma("clang attribute pop")
#else
#define QOR_SIMD_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define QOR_SIMD_AVX2_END _Pragma("GCC pop_options")
#endif
