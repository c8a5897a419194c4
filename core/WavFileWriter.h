// Saving multichannel audio as a WAV file with 32-bit floating-point samples.
#pragma once

#include <cstdint>

namespace Wexel::Audio {

// One channel of samples: sample i is samples[first + i * stride].
struct CWavChannel {
  const float* samples = nullptr;
  std::int64_t first = 0;
  std::int64_t stride = 1;
};

// Writes a RIFF WAVE file (format tag 3, 32 bits, channels interleaved, 44-byte
// header) of length frames. True when every frame was written. Refused (false,
// nothing created) for a null path, no channels, a channel without samples, or a
// sample rate that is not a positive finite number below 2^32. A length of 0 leaves
// a valid file with an empty data chunk and gives false; after a short write the
// header describes the bytes actually written and the result is false.
bool WriteWavFile(const char* path, double sampleRate, const CWavChannel* channels, int channelCount,
                  std::int64_t length);

}  // namespace Wexel::Audio
