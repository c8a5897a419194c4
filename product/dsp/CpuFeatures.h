// Run-time processor checks for the kernels that have a wider variant.
#pragma once

namespace Qor {

// True when the processor runs AVX2 code (the wider kernels are chosen at run time, so one
// build serves every x86-64 machine).
inline bool ProcessorHasAvx2() noexcept {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

// ProcessorHasAvx2 asked once, for the kernels that choose their form on every call.
inline bool Avx2Kernels() noexcept {
  static const bool has = ProcessorHasAvx2();
  return has;
}

}  // namespace Qor
