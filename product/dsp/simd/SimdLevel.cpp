/*
 * Picks the instruction-set level from the processor and the QOR_SIMD_LEVEL environment variable,
 * and controls how the calling thread treats denormals. The scope classes save the thread's x86
 * control register on entry and write it back on exit, so nested scopes must end in reverse order
 * on the thread that opened them.
 */
#include "product/dsp/simd/SimdLevel.h"

#include "product/dsp/simd/Simd.h"

#include <cstdlib>

namespace Qor::simd {

Level ProcessorLevel() noexcept {
#if QOR_SIMD_HAS_X86
  __builtin_cpu_init();
  // x86-64 always has SSE2.
  return __builtin_cpu_supports("avx2") ? Level::Avx2 : Level::Sse2;
#else
  return Level::Scalar;
#endif
}

Level ResolveLevel(Level processor, std::optional<Level> requested) noexcept {
  // Relies on the enum's order: Avx2 asked of an Sse2 processor gives Sse2, while Scalar asked of
  // an Avx2 one gives Scalar.
  if (!requested || *requested > processor) return processor;
  return *requested;
}

Level RequestedLevel() noexcept {
  const char* requested = std::getenv("QOR_SIMD_LEVEL");
  return ResolveLevel(ProcessorLevel(), requested ? ParseLevel(requested) : std::nullopt);
}

void FlushDenormalsOnThisThread() noexcept {
  // A mode of the processor, not of a level: set on x86 even in a build of the plain level.
#if defined(__x86_64__)
  __builtin_ia32_ldmxcsr(__builtin_ia32_stmxcsr() | 0x8040u);  // FTZ (bit 15) and DAZ (bit 6)
#endif
}

CDenormalScope::CDenormalScope() noexcept {
#if defined(__x86_64__)
  // Must be read before the flush call below, or the destructor would restore the changed mode.
  m_saved = __builtin_ia32_stmxcsr();
#endif
  FlushDenormalsOnThisThread();
}

CDenormalScope::~CDenormalScope() {
#if defined(__x86_64__)
  // Writes back the whole register, so rounding mode and exception flags also return to their
  // values at entry.
  __builtin_ia32_ldmxcsr(m_saved);
#endif
}

bool DenormalsFlushedOnThisThread() noexcept {
#if defined(__x86_64__)
  // Both bits must be set; either one alone gives false.
  return (__builtin_ia32_stmxcsr() & 0x8040u) == 0x8040u;
#else
  return false;
#endif
}

CDenormalsKeptScope::CDenormalsKeptScope() noexcept {
#if defined(__x86_64__)
  m_saved = __builtin_ia32_stmxcsr();
  __builtin_ia32_ldmxcsr(m_saved & ~0x8040u);
#endif
}

CDenormalsKeptScope::~CDenormalsKeptScope() {
#if defined(__x86_64__)
  __builtin_ia32_ldmxcsr(m_saved);
#endif
}

const char* LevelName(Level level) noexcept {
  switch (level) {
    case Level::Scalar:
      return "scalar";
    case Level::Sse2:
      return "sse2";
    case Level::Avx2:
      return "avx2";
  }
  return "scalar";
}

// The match is exact and case-sensitive: "AVX2" gives no level.
std::optional<Level> ParseLevel(std::string_view name) noexcept {
  for (Level level : {Level::Scalar, Level::Sse2, Level::Avx2})
    if (name == LevelName(level)) return level;
  return std::nullopt;
}

}  // namespace Qor::simd
