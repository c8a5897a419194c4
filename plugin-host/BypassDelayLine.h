// The dry input of a hosted plug-in delayed by the plug-in's latency, per channel, for a
// bypass that stays time-aligned with the processed path. While the plug-in processes, Write
// keeps the history current; while it is bypassed, Process gives the delayed input.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/dsp/Filter.h"
#include "core/CircularBuffer.h"

namespace Wexel::Audio {

class CBypassDelayLine {
 public:
  explicit CBypassDelayLine(std::int32_t channels = 1);

  // Sized here for the largest delay and the channels, so that blocks never allocate; a
  // negative channel count keeps the channels.
  void Setup(std::int32_t maxDelay, std::int32_t channels);
  void SetChannelCount(std::int32_t channels);
  // Rings grow only when d exceeds what they hold (never on the audio thread after a Setup
  // for the largest latency).
  void SetDelay(std::int32_t delay);
  void Clear();
  void Write(const DSP::FilterProcessData& block);
  void Process(const DSP::FilterProcessData& block);

  std::int32_t GetChannelCount() const noexcept { return std::int32_t(m_channels.size()); }
  std::int32_t GetCapacity(std::int32_t channel) const {
    return m_channels.at(std::size_t(channel)).ring.GetCapacity();
  }

 private:
  struct Channel {
    Core::TCircularBuffer<float> ring;
    std::int32_t delay = 0;
    bool cleared = true;
  };

  void EnsureCapacity(std::int32_t delay);
  static void ClearChannel(Channel& channel) noexcept;
  // One block through the ring: output n is input n - delay.
  static void Delay(Channel& channel, const DSP::IAudioStream* input, DSP::IAudioStream& output,
                    std::int32_t frames) noexcept;
  void Tail(const DSP::FilterProcessData& block);

  std::vector<Channel> m_channels;
  std::int32_t m_maxDelay = 0;
};

}  // namespace Wexel::Audio
