// A host transport with settable answers; each call can be made to fail.
#pragma once

#include <set>
#include <string>

#include "platform/aax/AAXTransport.h"

namespace Wexel::Testing {

// A test sets the public members, hands the object over as the transport, then reads calls and
// askedLocation. Nothing moves by itself: ticks and sampleLocation stay put while playing is true
// until the test changes them.
class CAAXTestTransport final : public AAX_ITransport {
 public:
  AAX_Result GetCurrentTempo(double* value) const override { return Answer("tempo", value, tempo); }
  AAX_Result GetCurrentMeter(std::int32_t* numerator, std::int32_t* denominator) const override;
  AAX_Result IsTransportPlaying(bool* value) const override { return Answer("playing", value, playing); }
  AAX_Result GetCurrentTickPosition(std::int64_t* value) const override {
    return Answer("ticks", value, ticks);
  }
  AAX_Result GetCurrentLoopPosition(bool* looping, std::int64_t* start, std::int64_t* end) const override;
  AAX_Result GetCurrentNativeSampleLocation(std::int64_t* value) const override {
    return Answer("location", value, sampleLocation);
  }
  AAX_Result GetBarBeatPosition(std::int32_t* bars, std::int32_t* beats, std::int64_t* displayTicks,
                                std::int64_t location) const override;
  AAX_Result GetCurrentTicksPerBeat(std::uint32_t* value) const override {
    return Answer("ticksPerBeat", value, ticksPerBeat);
  }
  AAX_Result GetTimeCodeInfo(std::int32_t* frameRate, std::int32_t* offset) const override;

  double tempo = 120.0;
  std::int32_t numerator = 4, denominator = 4;
  bool playing = false;
  std::int64_t ticks = 0, sampleLocation = 0;
  bool looping = false;
  std::int64_t loopStart = 0, loopEnd = 0;
  std::int32_t bars = 1, beats = 1;
  std::int64_t displayTicks = 0;
  std::uint32_t ticksPerBeat = 960000;
  std::int32_t frameRate = 0, offset = 0;
  // Valid names are tempo, meter, playing, ticks, loop, location, barBeat, ticksPerBeat and
  // timeCode; another name has no effect.
  std::set<std::string> failing;  // names of the calls that fail
  // Mutable because the queries are const; failed calls count as well.
  mutable int calls = 0;
  // Stays -1 until GetBarBeatPosition is first called.
  mutable std::int64_t askedLocation = -1;

 private:
  // Serves the queries with a single output. T is deduced from both the pointer and the value, so
  // a member must have exactly the type its query returns.
  template <class T>
  AAX_Result Answer(const char* name, T* out, T value) const {
    ++calls;
    if (failing.count(name)) return AAX_ERROR_UNIMPLEMENTED;
    *out = value;
    return AAX_SUCCESS;
  }
};

}  // namespace Wexel::Testing
