// What the editor reads of the processing: the core's load meter, and what a host could
// lend of its audio engine and transport (no format adapter of this product lends them:
// the GUI connections answer none).
#pragma once

#include <cstdint>

#include "core/EventProvider.h"

namespace Wexel::Audio::Plugin {

class ITransportControl {
 public:
  virtual bool IsPlaying() const = 0;
  virtual void SetPlaying(bool playing) = 0;
  virtual Core::IEventProvider& GetPlayingEvents() = 0;
  virtual bool IsRecording() const = 0;
  virtual void SetRecording(bool recording) = 0;
  virtual Core::IEventProvider& GetRecordingEvents() = 0;
  // Samples; no events.
  virtual std::int64_t GetPosition() const = 0;
  virtual void SetPosition(std::int64_t position) = 0;
  // Beats per minute.
  virtual double GetTempo() const = 0;
  virtual void SetTempo(double tempo) = 0;
  virtual Core::IEventProvider& GetTempoEvents() = 0;
  virtual int GetTimeSigNumerator() const = 0;
  virtual void SetTimeSigNumerator(int numerator) = 0;
  virtual int GetTimeSigDenominator() const = 0;
  virtual void SetTimeSigDenominator(int denominator) = 0;
  virtual Core::IEventProvider& GetTimeSigEvents() = 0;
  virtual ~ITransportControl() = default;
};

// The processing load of the core's blocks.
class ICpuMeter {
 public:
  // 1.0: a block took as long as its duration.
  virtual double GetLoad() const = 0;
  virtual double GetPeakLoad() const = 0;
  virtual ~ICpuMeter() = default;
};

class IAudioEngineControl {
 public:
  virtual void SetRunning(bool running) = 0;
  virtual bool IsRunning() const = 0;
  virtual Core::IEventProvider& GetRunningEvents() = 0;
  virtual ITransportControl* GetTransportControl() const = 0;
  virtual ~IAudioEngineControl() = default;
};

}  // namespace Wexel::Audio::Plugin
