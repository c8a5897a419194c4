// What one script run may spend: statements and the work they do, time, call depth, stack and
// memory. The limits are fixed, so a skin that loads in one editor loads the same in every other;
// a run past them is stopped and logged.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace Wexel::AngelScriptEngine {

// Statements one top-level run may execute, with the runs it starts through the
// base functions: about a tenth of a second of plain script work.
inline constexpr std::uint64_t kScriptStatementBudget = 1'000'000;
// What one statement may do beyond itself, counted in statements against the same budget: the
// library's arrays copy their elements at each growth, and each object made for the collector
// costs its making and its share of a later collection.
inline constexpr std::size_t kScriptBytesCopiedPerStatement = 256;
inline constexpr std::uint64_t kScriptStatementsPerCollectedObject = 8;
// The time a top-level run may take, read between statements: what no count foresaw. Under
// ThreadSanitizer a script's allocations and copies run many times slower, and the time would
// stop a run before the counted budgets that would stop it in the product.
#if defined(__SANITIZE_THREAD__)
inline constexpr std::chrono::milliseconds kScriptRunTimeLimit{20000};
#else
inline constexpr std::chrono::milliseconds kScriptRunTimeLimit{2000};
#endif
// Runs of one script world that may be stopped before the world runs no more.
inline constexpr unsigned kScriptStopsPerWorld = 8;
// Nested script calls, and the bytes of the script stack they may use.
inline constexpr unsigned kScriptCallDepthLimit = 2'000;
inline constexpr unsigned kScriptStackLimit = 1u << 20;
// Heap bytes that script memory may grow by in one run, and that all scripts of the process may
// hold at once: strings, arrays, dictionary keys and what the library allocates for scripts.
inline constexpr std::int64_t kScriptRunMemoryBudget = std::int64_t{256} << 20;
inline constexpr std::int64_t kScriptProcessMemoryLimit = std::int64_t{1} << 30;

// What the scripts of one skin (every script world of one load) may hold of the host's files: open
// files, and the bytes and files they write into the skin's folders over the skin's life.
inline constexpr int kScriptOpenFilesLimit = 32;
inline constexpr std::int64_t kScriptWrittenBytesQuota = std::int64_t{64} << 20;
inline constexpr int kScriptMadeFilesQuota = 256;

// The live heap bytes of script strings, arrays and dictionary keys, as the accounting sees them.
std::int64_t ScriptMemoryInUse() noexcept;
// Counts bytes a script is about to hold; false (nothing counted) past a limit.
bool ChargeScriptMemory(std::size_t bytes) noexcept;
// Counts bytes that are held already, past a limit or not: the run is stopped at its next
// statement when they take it past one.
void AddScriptMemory(std::int64_t bytes) noexcept;
void ReleaseScriptMemory(std::size_t bytes) noexcept;
// Whether this thread's run, and the process, are within their memory budgets.
bool ScriptMemoryWithinBudgets() noexcept;
bool ScriptProcessMemoryPastLimit() noexcept;

// The bytes of script strings and arrays this thread has made since the last call: every key a
// dictionary keeps was one of them, so they tell when its keys must be counted again.
std::uint64_t TakeScriptBytesMade() noexcept;

// Work this thread's run did inside one statement, in statements; outside a run it is not counted.
void ChargeScriptWork(std::uint64_t statements) noexcept;
// The work charged since the last call, which the running world adds to its count.
std::uint64_t TakeScriptWork() noexcept;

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

// Makes script arrays allocate through the accounting, and counts what the library allocates for
// its engines (script objects, values, compiled code) against the same limits. Once per process,
// before the library's first allocation. The library's blocks are never refused where they are
// asked for, since it does not expect that everywhere: a run past a limit stops at its next
// statement instead.
void InstallScriptMemoryAccounting();

}  // namespace Wexel::AngelScriptEngine
