#include "scripting/ASScriptBudget.h"

#include <angelscript.h>
#include <angelscript/scriptarray.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace Wexel::AngelScriptEngine {

namespace {

std::atomic<std::int64_t> g_inUse{0};
// The process total when this thread's top-level run began; -1 outside runs.
thread_local std::int64_t t_runStart = -1;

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
  return block + kHeader;
}

void FreeArray(void* memory) {
  if (!memory) return;
  unsigned char* block = static_cast<unsigned char*>(memory) - kHeader;
  ReleaseScriptMemory(*reinterpret_cast<std::size_t*>(block));
  std::free(block);
}

}  // namespace

std::int64_t ScriptMemoryInUse() noexcept { return g_inUse.load(std::memory_order_relaxed); }

bool ChargeScriptMemory(std::size_t bytes) noexcept {
  const auto amount = static_cast<std::int64_t>(bytes);
  if (amount < 0) return false;
  const std::int64_t now = g_inUse.fetch_add(amount, std::memory_order_relaxed) + amount;
  const bool overRun = t_runStart >= 0 && now - t_runStart > kScriptRunMemoryBudget;
  if (now <= kScriptProcessMemoryLimit && !overRun) return true;
  g_inUse.fetch_sub(amount, std::memory_order_relaxed);
  return false;
}

void ReleaseScriptMemory(std::size_t bytes) noexcept {
  // Strings that native code made were never counted: never go below nothing.
  auto amount = static_cast<std::int64_t>(bytes);
  std::int64_t current = g_inUse.load(std::memory_order_relaxed);
  while (!g_inUse.compare_exchange_weak(current, current > amount ? current - amount : 0,
                                        std::memory_order_relaxed)) {
  }
}

CScriptRunMemoryScope::CScriptRunMemoryScope() noexcept : m_outer(t_runStart < 0) {
  if (m_outer) t_runStart = ScriptMemoryInUse();
}

CScriptRunMemoryScope::~CScriptRunMemoryScope() {
  if (m_outer) t_runStart = -1;
}

void InstallScriptArrayAccounting() {
  static std::once_flag installed;
  std::call_once(installed, [] { AngelScript::CScriptArray::SetMemoryFunctions(AllocateArray, FreeArray); });
}

}  // namespace Wexel::AngelScriptEngine
