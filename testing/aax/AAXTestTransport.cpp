/*
 * Holds the transport answers that fill several values at once. Each call is counted first, then
 * checked against its name in failing, and only then writes its outputs, so a failed call leaves
 * the caller's variables as they were. The output pointers must not be null.
 */
#include "testing/aax/AAXTestTransport.h"

namespace Wexel::Testing {

AAX_Result CAAXTestTransport::GetCurrentMeter(std::int32_t* n, std::int32_t* d) const {
  ++calls;
  if (failing.count("meter")) return AAX_ERROR_UNIMPLEMENTED;
  *n = numerator;
  *d = denominator;
  return AAX_SUCCESS;
}

AAX_Result CAAXTestTransport::GetCurrentLoopPosition(bool* l, std::int64_t* start, std::int64_t* end) const {
  ++calls;
  if (failing.count("loop")) return AAX_ERROR_UNIMPLEMENTED;
  *l = looping;
  *start = loopStart;
  *end = loopEnd;
  return AAX_SUCCESS;
}

AAX_Result CAAXTestTransport::GetBarBeatPosition(std::int32_t* b, std::int32_t* beat, std::int64_t* display,
                                                 std::int64_t location) const {
  ++calls;
  // Stored ahead of the failure check, so a test can see which location was asked for even when
  // the call fails.
  askedLocation = location;
  if (failing.count("barBeat")) return AAX_ERROR_UNIMPLEMENTED;
  *b = bars;
  *beat = beats;
  *display = displayTicks;
  return AAX_SUCCESS;
}

AAX_Result CAAXTestTransport::GetTimeCodeInfo(std::int32_t* rate, std::int32_t* off) const {
  ++calls;
  if (failing.count("timeCode")) return AAX_ERROR_UNIMPLEMENTED;
  *rate = frameRate;
  *off = offset;
  return AAX_SUCCESS;
}

}  // namespace Wexel::Testing
