// The script type StopWatch: elapsed milliseconds of the core's precise watch.
#pragma once

#include <angelscript.h>

#include <cstdint>

#include "core/PreciseCPUWatch.h"

namespace Wexel::AngelScriptEngine {

class CASStopWatch {
 public:
  // clock: null for the system clock; tests give their own.
  explicit CASStopWatch(System::IMonotonicClock* clock = nullptr) : m_watch(clock) {}
  void AddRef() noexcept { ++m_refCount; }
  void Release() noexcept {
    if (--m_refCount == 0) delete this;
  }
  void Start() { m_watch.Start(); }
  void Stop() { m_watch.Stop(); }
  // Milliseconds with fractions; 0 before the first Start, never negative.
  double GetElapsed();

 private:
  ~CASStopWatch() = default;
  std::int32_t m_refCount = 1;
  System::CPreciseCPUWatch m_watch;
};

void RegisterScriptStopWatch(AngelScript::asIScriptEngine* engine);

}  // namespace Wexel::AngelScriptEngine
