#include "scripting/ASScriptBudget.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace Wexel::AngelScriptEngine {

namespace {

// Strings, arrays and dictionary keys; the library's own blocks apart, so that what scripts hold
// can be read back exactly.
std::atomic<std::int64_t> g_inUse{0};
std::atomic<std::int64_t> g_libraryInUse{0};
// The process total when this thread's top-level run began; -1 outside runs.
thread_local std::int64_t t_runStart = -1;
thread_local std::uint64_t t_work = 0;
thread_local std::uint64_t t_bytesMade = 0;

std::int64_t Total() noexcept {
  return g_inUse.load(std::memory_order_relaxed) + g_libraryInUse.load(std::memory_order_relaxed);
}

bool OverBudget(std::int64_t total) noexcept {
  return total > kScriptProcessMemoryLimit ||
         (t_runStart >= 0 && total - t_runStart > kScriptRunMemoryBudget);
}

// Never below nothing: blocks made before the accounting, or by native code, were never counted.
void Subtract(std::atomic<std::int64_t>& counter, std::int64_t amount) noexcept {
  std::int64_t current = counter.load(std::memory_order_relaxed);
  while (!counter.compare_exchange_weak(current, current > amount ? current - amount : 0,
                                        std::memory_order_relaxed)) {
  }
}

// Array buffers carry their size in front, so a release gives back what was counted.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* AllocateArray(std::size_t bytes) {
  if (!ChargeScriptMemory(bytes + kHeader)) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(bytes + kHeader));
  if (!block) {
    ReleaseScriptMemory(bytes + kHeader);
    return nullptr;
  }
  *reinterpret_cast<std::size_t*>(block) = bytes + kHeader;
  // The array copies what it held into its new buffer, which is about as large.
  ChargeScriptWork(bytes / kScriptBytesCopiedPerStatement);
  return block + kHeader;
}

void FreeArray(void* memory) {
  if (!memory) return;
  unsigned char* block = static_cast<unsigned char*>(memory) - kHeader;
  ReleaseScriptMemory(*reinterpret_cast<std::size_t*>(block));
  std::free(block);
}

void* AllocateForLibrary(std::size_t bytes) {
  void* block = std::malloc(bytes);
  if (block) g_libraryInUse.fetch_add(std::int64_t(::malloc_usable_size(block)), std::memory_order_relaxed);
  return block;
}

void FreeForLibrary(void* block) {
  if (!block) return;
  Subtract(g_libraryInUse, std::int64_t(::malloc_usable_size(block)));
  std::free(block);
}

}  // namespace

std::int64_t ScriptMemoryInUse() noexcept { return g_inUse.load(std::memory_order_relaxed); }

bool ChargeScriptMemory(std::size_t bytes) noexcept {
  const auto amount = static_cast<std::int64_t>(bytes);
  if (amount < 0) return false;
  const std::int64_t now = g_inUse.fetch_add(amount, std::memory_order_relaxed) + amount +
                           g_libraryInUse.load(std::memory_order_relaxed);
  if (!OverBudget(now)) {
    t_bytesMade += bytes;
    return true;
  }
  g_inUse.fetch_sub(amount, std::memory_order_relaxed);
  return false;
}

std::uint64_t TakeScriptBytesMade() noexcept {
  const std::uint64_t made = t_bytesMade;
  t_bytesMade = 0;
  return made;
}

void AddScriptMemory(std::int64_t bytes) noexcept {
  if (bytes > 0) g_inUse.fetch_add(bytes, std::memory_order_relaxed);
}

void ReleaseScriptMemory(std::size_t bytes) noexcept { Subtract(g_inUse, static_cast<std::int64_t>(bytes)); }

bool ScriptMemoryWithinBudgets() noexcept { return !OverBudget(Total()); }

bool ScriptProcessMemoryPastLimit() noexcept { return Total() > kScriptProcessMemoryLimit; }

void ChargeScriptWork(std::uint64_t statements) noexcept {
  if (t_runStart >= 0) t_work += statements;
}

std::uint64_t TakeScriptWork() noexcept {
  const std::uint64_t work = t_work;
  t_work = 0;
  return work;
}

CScriptRunMemoryScope::CScriptRunMemoryScope() noexcept : m_outer(t_runStart < 0) {
  if (!m_outer) return;
  t_runStart = Total();
  t_work = 0;
}

CScriptRunMemoryScope::~CScriptRunMemoryScope() {
  if (!m_outer) return;
  t_runStart = -1;
  t_work = 0;
}

void InstallScriptMemoryAccounting() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    AngelScript::asSetGlobalMemoryFunctions(AllocateForLibrary, FreeForLibrary);
    AngelScript::CScriptArray::SetMemoryFunctions(AllocateArray, FreeArray);
  });
}

}  // namespace Wexel::AngelScriptEngine
