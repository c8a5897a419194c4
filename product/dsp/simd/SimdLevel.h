// The instruction-set levels the wide kernels are built for, and the one cached choice of
// level that every kernel dispatches on.
#pragma once

#include <optional>
#include <string_view>

namespace Qor::simd {

// Ordered: a processor that runs a level runs every level below it.
enum class Level { Scalar = 0, Sse2 = 1, Avx2 = 2 };

// The highest level this processor (and this build) can run.
Level ProcessorLevel() noexcept;

// The processor's level, lowered by QOR_SIMD_LEVEL ("scalar", "sse2" or "avx2") when that is
// set; a request above what the processor runs, or an unknown name, is ignored so that no
// setting can crash.
Level RequestedLevel() noexcept;

// The level the kernels run at: RequestedLevel, decided once per process. Inline, as kernels
// ask on every call.
inline Level ActiveLevel() noexcept {
  static const Level level = RequestedLevel();
  return level;
}

// "scalar", "sse2", "avx2".
const char* LevelName(Level level) noexcept;
std::optional<Level> ParseLevel(std::string_view name) noexcept;

// The level to use for a processor level and a requested one (the request may be absent).
Level ResolveLevel(Level processor, std::optional<Level> requested) noexcept;

// Flush-to-zero and denormals-are-zero for the calling thread on x86 (at every level; nothing
// on other processors yet).
void FlushDenormalsOnThisThread() noexcept;

// Whether flush-to-zero and denormals-are-zero are both set for the calling thread (false on
// processors without these modes).
bool DenormalsFlushedOnThisThread() noexcept;

// Flush-to-zero and denormals-are-zero for a scope; the thread's previous setting (a host's,
// say) comes back when the scope ends.
class CDenormalScope {
 public:
  CDenormalScope() noexcept;
  ~CDenormalScope();
  CDenormalScope(const CDenormalScope&) = delete;
  CDenormalScope& operator=(const CDenormalScope&) = delete;

 private:
  unsigned m_saved = 0;
};

// Flush-to-zero and denormals-are-zero cleared for a scope, as a host may hand over a thread;
// the thread's previous setting comes back when the scope ends.
class CDenormalsKeptScope {
 public:
  CDenormalsKeptScope() noexcept;
  ~CDenormalsKeptScope();
  CDenormalsKeptScope(const CDenormalsKeptScope&) = delete;
  CDenormalsKeptScope& operator=(const CDenormalsKeptScope&) = delete;

 private:
  unsigned m_saved = 0;
};

}  // namespace Qor::simd
