// Copy, mix, clear and analysis of streams and stream collections. None of them
// allocates. Whole-stream clears set the silent flag instead of writing zeros.
#pragma once

#include <cstdint>

#include "audio/dsp/AudioStream.h"

namespace Wexel::Audio::DSP {

// Copies n samples with their strides. A silent source over a whole destination only
// marks it silent; a source without memory reads as zeros; a stride-0 destination
// takes one sample. Writes stop at the destination's length.
void CopyAudioStream(const IAudioStream& source, IAudioStream& destination, std::int32_t n) noexcept;
// Channel i to channel i; further destination channels are cleared.
void CopyAudioStreamsClearRest(const IConstAudioStreams& source, IAudioStreams& destination,
                               std::int32_t n) noexcept;
// Channel i to channel i; the last source channel fills every further destination channel.
void CopyAudioStreams(const IConstAudioStreams& source, IAudioStreams& destination, std::int32_t n) noexcept;
// Adds n source samples onto the destination; nothing for a silent source or n < 1.
void MixAudioStream(const IAudioStream& source, IAudioStream& destination, std::int32_t n) noexcept;
void MixAudioStreams(const IConstAudioStreams& source, IAudioStreams& destination, std::int32_t n) noexcept;
// Marks the stream silent when n is its length, else zeroes n samples.
void ClearAudioStream(IAudioStream& stream, std::int32_t n) noexcept;
void ClearAudioStreams(IAudioStreams& streams, std::int32_t n) noexcept;
// Zeroes every sample and marks the stream silent.
void SilenceAudioStream(IAudioStream& stream) noexcept;
void SilenceAudioStreams(IAudioStreams& streams) noexcept;
// True when no channel has a sample whose magnitude exceeds threshold.
bool AreAudioStreamsSilent(const IConstAudioStreams& streams, float threshold) noexcept;
// Compares n samples (n < 0: the larger length); see the definition for the rules.
bool AreAudioStreamsEqual(const IAudioStream& a, const IAudioStream& b, std::int32_t n) noexcept;
// The largest, over channels, of the index of the last loud sample plus one.
std::int32_t GetAudioStreamsTailLength(const IConstAudioStreams& streams, float threshold) noexcept;

}  // namespace Wexel::Audio::DSP
