// A block of multichannel audio held in memory, and saving it as a WAV file.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/dsp/AudioStream.h"

namespace Wexel::Audio::DSP {

class IAudioData {
 public:
  virtual double GetSampleRate() const = 0;
  // Samples per channel.
  virtual std::int64_t GetLength() const = 0;
  virtual IAudioStreams& GetStreams() = 0;
  virtual const IConstAudioStreams& GetStreams() const = 0;
  virtual ~IAudioData() = default;
};

}  // namespace Wexel::Audio::DSP

namespace Wexel::Audio {

// Rate 0, length 0 and no streams at first: the owner sets the rate and the length,
// sizes the stream array to the channel count and points each stream at its samples.
class CAudioData : public DSP::IAudioData {
 public:
  CAudioData() = default;
  CAudioData(const CAudioData&) = delete;
  CAudioData& operator=(const CAudioData&) = delete;
  ~CAudioData() override = default;

  double GetSampleRate() const override { return m_sampleRate; }
  std::int64_t GetLength() const override { return m_length; }
  DSP::IAudioStreams& GetStreams() override { return m_view; }
  const DSP::IConstAudioStreams& GetStreams() const override { return m_view; }

  void SetSampleRate(double rate) noexcept { m_sampleRate = rate; }
  void SetLength(std::int64_t length) noexcept { m_length = length; }
  // Replaces the streams (releasing what they own) with count empty ones.
  void SetChannelCount(std::int32_t count);
  DSP::CAudioStream& GetStream(std::int32_t channel) { return m_streams[std::size_t(channel)]; }

 private:
  class CView : public DSP::IAudioStreams {
   public:
    explicit CView(std::vector<DSP::CAudioStream>& streams) noexcept : m_streams(streams) {}
    std::int32_t GetCount() const override { return std::int32_t(m_streams.size()); }
    const DSP::IAudioStream& GetAt(int index) const override { return m_streams[std::size_t(index)]; }
    DSP::IAudioStream& GetAt(int index) override { return m_streams[std::size_t(index)]; }

   private:
    std::vector<DSP::CAudioStream>& m_streams;
  };

  double m_sampleRate = 0;
  std::int64_t m_length = 0;
  std::vector<DSP::CAudioStream> m_streams;
  CView m_view{m_streams};
};

// Writes the audio data as a WAV file of 32-bit float samples, one channel per
// stream, GetLength() frames; a silent stream, or the part of one shorter than the
// length, is written as zeros. True when every frame was written. Refused (false,
// nothing created) as the channel form of WriteWavFile refuses: a null path, no
// streams, or a rate that is not a positive finite number below 2^32.
bool WriteWavFile(const char* path, const DSP::IAudioData& data);

}  // namespace Wexel::Audio
