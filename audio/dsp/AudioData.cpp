/*
 * Sizes a block's stream array and turns a stream collection into per-channel records for the
 * channel form of WriteWavFile, borrowing long enough sample memory and padding the rest.
 */
#include "audio/dsp/AudioData.h"

#include <algorithm>
#include <deque>

#include "core/WavFileWriter.h"

namespace Wexel::Audio {

void CAudioData::SetChannelCount(std::int32_t count) {
  // Without the clear, resize would keep the surviving channels with their old sample pointers.
  m_streams.clear();
  m_streams.resize(std::size_t(std::max(count, 0)));
}

bool WriteWavFile(const char* path, const DSP::IAudioData& data) {
  const DSP::IConstAudioStreams& streams = data.GetStreams();
  const std::int32_t count = streams.GetCount();
  const std::int64_t length = std::max<std::int64_t>(data.GetLength(), 0);
  std::vector<CWavChannel> channels(std::size_t(std::max(count, 0)));
  // Zero-padded copies of the streams that cannot be read for the whole length.
  std::deque<std::vector<float>> padded;
  for (std::int32_t c = 0; c < count; ++c) {
    const DSP::IAudioStream& stream = streams.GetAt(c);
    const float* samples = stream.IsSilent() ? nullptr : stream.GetReadSamples();
    if (samples != nullptr && stream.GetLength() >= length) {
      channels[std::size_t(c)] = CWavChannel{samples, 0, stream.GetStride()};
      continue;
    }
    // Growing a deque at its end moves no earlier vector, so the data pointers already stored in
    // channels hold until the write below.
    std::vector<float>& copy = padded.emplace_back(std::size_t(length), 0.0f);
    const std::int64_t available =
        samples != nullptr ? std::min<std::int64_t>(stream.GetLength(), length) : 0;
    // For length 100 and a stream of 60, samples 60 to 99 stay zero.
    for (std::int64_t i = 0; i < available; ++i) copy[std::size_t(i)] = samples[i * stream.GetStride()];
    channels[std::size_t(c)] = CWavChannel{copy.data(), 0, 1};
  }
  return WriteWavFile(path, data.GetSampleRate(), channels.data(), count, length);
}

}  // namespace Wexel::Audio
