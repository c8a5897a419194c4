// Block conversion of stream collections between sample rates, one libsamplerate
// converter per channel, with a measurement of the converters' delay. The library is
// loaded when the first converter is made.
#pragma once

#include <cstdint>

#include "audio/dsp/AudioStream.h"
#include "core/DynamicVector.h"

struct SRC_STATE_tag;

namespace Wexel::Audio::DSP {

class CSampleRateConverter {
 public:
  // quality: 0 fastest sinc, 2 best sinc, anything else medium sinc. A channel whose
  // converter cannot be created stays unconverted (see IsValid).
  CSampleRateConverter(std::int32_t channels, std::int32_t quality);
  CSampleRateConverter(const CSampleRateConverter&) = delete;
  CSampleRateConverter& operator=(const CSampleRateConverter&) = delete;
  ~CSampleRateConverter();

  // True when every channel has its converter.
  bool IsValid() const noexcept;
  std::int32_t GetChannelCount() const noexcept { return m_states.GetCount(); }

  // Delay in output samples at ratio (output rate / input rate), -1 on an error. Feeds
  // silence through the converters: call it before real audio.
  double GetLatency(double ratio);
  // Converts inputFrames of each channel (streams of stride 1 only) and returns the
  // output frames of the last channel converted. Output is limited to each output
  // stream's length; no allocation.
  std::int32_t Process(const IConstAudioStreams& inputs, IAudioStreams& outputs, std::int32_t inputFrames,
                       double ratio) noexcept;

  // Output frames offered for inputFrames at ratio: the product rounded up.
  static std::int32_t OutputFramesFor(std::int32_t inputFrames, double ratio) noexcept;
  // The libsamplerate converter type of a quality setting.
  static int ConverterType(std::int32_t quality) noexcept;

 private:
  Core::TDynamicVector<SRC_STATE_tag*> m_states;
  std::int32_t m_quality;
};

}  // namespace Wexel::Audio::DSP
