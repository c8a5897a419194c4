// The host transport an AAX effect reads: tempo, meter, play state and positions in ticks.
#pragma once

#include <cstdint>

#include "platform/aax/AAXInterfaces.h"

class AAX_ITransport {
 public:
  virtual AAX_Result GetCurrentTempo(double* beatsPerMinute) const = 0;
  virtual AAX_Result GetCurrentMeter(std::int32_t* numerator, std::int32_t* denominator) const = 0;
  virtual AAX_Result IsTransportPlaying(bool* playing) const = 0;
  virtual AAX_Result GetCurrentTickPosition(std::int64_t* ticks) const = 0;
  virtual AAX_Result GetCurrentLoopPosition(bool* looping, std::int64_t* startTick,
                                            std::int64_t* endTick) const = 0;
  virtual AAX_Result GetCurrentNativeSampleLocation(std::int64_t* sampleLocation) const = 0;
  // Bars and beats count from 1; display ticks are the ticks past the beat.
  virtual AAX_Result GetBarBeatPosition(std::int32_t* bars, std::int32_t* beats, std::int64_t* displayTicks,
                                        std::int64_t sampleLocation) const = 0;
  virtual AAX_Result GetCurrentTicksPerBeat(std::uint32_t* ticks) const = 0;
  // Frame-rate codes 0 to 7 name a rate; the offset is in samples.
  virtual AAX_Result GetTimeCodeInfo(std::int32_t* frameRate, std::int32_t* offset) const = 0;

 protected:
  virtual ~AAX_ITransport() = default;
};
