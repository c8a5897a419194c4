/*
 * Gives scripts a reference-counted stopwatch: the factory makes the object, the script engine's
 * AddRef and Release calls decide how long it lives, and the other methods pass on to the core's
 * watch.
 */
#include "scripting/ASStopWatch.h"

namespace Wexel::AngelScriptEngine {

using namespace AngelScript;

namespace {

// The new object starts with a count of 1, which becomes the script's own reference, so no AddRef
// is made here.
void StopWatchFactory(asIScriptGeneric* generic) {
  *static_cast<CASStopWatch**>(generic->GetAddressOfReturnLocation()) = new CASStopWatch();
}

}  // namespace

double CASStopWatch::GetElapsed() {
  const std::int64_t ticks = m_watch.GetElapsedTicks();
  // Multiplying before dividing in floating point keeps the fraction: 5 ticks at 2000 ticks a
  // second give 5000 / 2000 = 2.5 ms.
  return static_cast<double>(ticks * 1000) / static_cast<double>(m_watch.GetFrequency());
}

void RegisterScriptStopWatch(asIScriptEngine* engine) {
  engine->RegisterObjectType("StopWatch", 0, asOBJ_REF);
  engine->RegisterObjectBehaviour("StopWatch", asBEHAVE_FACTORY, "StopWatch@ f()",
                                  asFUNCTION(StopWatchFactory), asCALL_GENERIC);
  engine->RegisterObjectBehaviour("StopWatch", asBEHAVE_ADDREF, "void f()", asMETHOD(CASStopWatch, AddRef),
                                  asCALL_THISCALL);
  engine->RegisterObjectBehaviour("StopWatch", asBEHAVE_RELEASE, "void f()", asMETHOD(CASStopWatch, Release),
                                  asCALL_THISCALL);
  engine->RegisterObjectMethod("StopWatch", "double get_elapsed() const property",
                               asMETHOD(CASStopWatch, GetElapsed), asCALL_THISCALL);
  engine->RegisterObjectMethod("StopWatch", "void Start()", asMETHOD(CASStopWatch, Start), asCALL_THISCALL);
  engine->RegisterObjectMethod("StopWatch", "void Stop()", asMETHOD(CASStopWatch, Stop), asCALL_THISCALL);
}

}  // namespace Wexel::AngelScriptEngine
