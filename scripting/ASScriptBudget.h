// What one script run may spend: statements, call depth, stack and the memory of
// script strings and arrays. The limits are fixed, so a skin that loads in one
// editor loads the same in every other; a run past them is stopped and logged.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Wexel::AngelScriptEngine {

// Statements one top-level run may execute, with the runs it starts through the
// base functions: about a tenth of a second of plain script work.
inline constexpr std::uint64_t kScriptStatementBudget = 1'000'000;
// Runs of one script world that may be stopped before the world runs no more.
inline constexpr unsigned kScriptStopsPerWorld = 8;
// Nested script calls, and the bytes of the script stack they may use.
inline constexpr unsigned kScriptCallDepthLimit = 2'000;
inline constexpr unsigned kScriptStackLimit = 1u << 20;
// Heap bytes of script strings and arrays one run may add, and that all scripts
// of the process may hold at once.
inline constexpr std::int64_t kScriptRunMemoryBudget = std::int64_t{256} << 20;
inline constexpr std::int64_t kScriptProcessMemoryLimit = std::int64_t{1} << 30;

// What the scripts of one skin (every script world of one load) may hold of the host's files: open
// files, and the bytes and files they write into the skin's folders over the skin's life.
inline constexpr int kScriptOpenFilesLimit = 32;
inline constexpr std::int64_t kScriptWrittenBytesQuota = std::int64_t{64} << 20;
inline constexpr int kScriptMadeFilesQuota = 256;

// The live heap bytes of script strings and arrays, as the accounting sees them.
std::int64_t ScriptMemoryInUse() noexcept;
// Counts bytes a script is about to hold; false (nothing counted) past a limit.
bool ChargeScriptMemory(std::size_t bytes) noexcept;
void ReleaseScriptMemory(std::size_t bytes) noexcept;

// Marks the start of a top-level run on this thread: its growth is measured from
// here until the matching end. Nested marks are ignored.
class CScriptRunMemoryScope {
 public:
  CScriptRunMemoryScope() noexcept;
  ~CScriptRunMemoryScope();
  CScriptRunMemoryScope(const CScriptRunMemoryScope&) = delete;
  CScriptRunMemoryScope& operator=(const CScriptRunMemoryScope&) = delete;

 private:
  bool m_outer;
};

// Makes script arrays allocate through the accounting (once per process).
void InstallScriptArrayAccounting();

}  // namespace Wexel::AngelScriptEngine
