/*
 * Runs the sample loops behind copying, mixing, clearing and comparing streams. The collection
 * forms pick channel pairs and hand each to the single-stream form, while the silence test and the
 * tail length share one backward scan. Asking a stream for its write pointer ends its silence, so
 * the functions look at the read pointer first and take the write pointer only when they are about
 * to write. Stride 0 gets its own branch wherever samples are written, since all indexes then fall
 * on one float.
 */
#include "audio/dsp/AudioStreamFunctions.h"

#include <algorithm>
#include <cmath>

namespace Wexel::Audio::DSP {

namespace {

// Widening before the multiplication keeps large index and stride products from overflowing 32
// bits.
std::int64_t At(std::int32_t i, std::int32_t stride) noexcept { return std::int64_t(i) * stride; }

// Lengths and silent flags are not compared, and two streams without memory match when their
// strides do.
bool SameMemory(const IAudioStream& a, const IAudioStream& b) noexcept {
  return a.GetReadSamples() == b.GetReadSamples() && a.GetStride() == b.GetStride();
}

}  // namespace

void CopyAudioStream(const IAudioStream& source, IAudioStream& destination, std::int32_t n) noexcept {
  if (&source == &destination || SameMemory(source, destination)) return;
  // The flag speaks for the whole destination, so it is set only when n is exactly that length.
  // Copying 64 silent samples into a stream of 128 goes on to the loops below.
  if (source.IsSilent() && source.GetLength() >= n && n == destination.GetLength()) {
    destination.SetSilent(true);
    return;
  }
  if (!destination.GetReadSamples()) return;
  n = std::min(n, destination.GetLength());
  if (n < 1) return;
  const float* s = source.GetReadSamples();
  const std::int32_t sStride = source.GetStride();
  // A source without memory counts as length 0, which turns every sample below into a zero.
  const std::int32_t sLength = s ? source.GetLength() : 0;
  float* d = destination.GetWriteSamples();
  const std::int32_t dStride = destination.GetStride();
  // Stores what the last write of a full loop would leave. With n = 8 and a source of 5, sample 7
  // does not exist, so the value becomes 0.
  if (dStride == 0) {
    const std::int32_t last = n - 1;
    d[0] = last < sLength ? s[At(last, sStride)] : 0.0f;
    return;
  }
  const std::int32_t copied = std::min(n, sLength);
  // With n = 8 and a source of 5, samples 0 to 4 are copied and 5 to 7 zeroed.
  for (std::int32_t i = 0; i < copied; ++i) d[At(i, dStride)] = s[At(i, sStride)];
  for (std::int32_t i = copied; i < n; ++i) d[At(i, dStride)] = 0.0f;
}

void CopyAudioStreamsClearRest(const IConstAudioStreams& source, IAudioStreams& destination,
                               std::int32_t n) noexcept {
  const std::int32_t common = std::min(source.GetCount(), destination.GetCount());
  for (std::int32_t i = 0; i < common; ++i) CopyAudioStream(source.GetAt(i), destination.GetAt(i), n);
  for (std::int32_t i = common; i < destination.GetCount(); ++i) ClearAudioStream(destination.GetAt(i), n);
}

void CopyAudioStreams(const IConstAudioStreams& source, IAudioStreams& destination, std::int32_t n) noexcept {
  const std::int32_t sources = source.GetCount();
  // Without source channels the destination keeps its content; it is not cleared.
  if (sources < 1) return;
  // Two sources and four destinations pair up as 0, 1, 1, 1.
  for (std::int32_t i = 0; i < destination.GetCount(); ++i)
    CopyAudioStream(source.GetAt(std::min(i, sources - 1)), destination.GetAt(i), n);
}

void MixAudioStream(const IAudioStream& source, IAudioStream& destination, std::int32_t n) noexcept {
  // Leaving before the write pointer is taken lets a silent destination stay silent.
  if (source.IsSilent() || n < 1) return;
  const float* s = source.GetReadSamples();
  if (!s || !destination.GetReadSamples()) return;
  n = std::min(n, destination.GetLength());
  const std::int32_t sLength = source.GetLength();
  const std::int32_t sStride = source.GetStride();
  float* d = destination.GetWriteSamples();
  const std::int32_t dStride = destination.GetStride();
  // A loop would add every source sample into the one float, so only the last available one is
  // added: index 4 for n = 8 and a source of 5.
  if (dStride == 0) {
    if (n > 0 && sLength > 0) d[0] += s[At(std::min(n, sLength) - 1, sStride)];
    return;
  }
  // Past the end of the source the destination keeps its samples, as adding zero would change
  // nothing.
  const std::int32_t mixed = std::min(n, sLength);
  for (std::int32_t i = 0; i < mixed; ++i) d[At(i, dStride)] += s[At(i, sStride)];
}

void MixAudioStreams(const IConstAudioStreams& source, IAudioStreams& destination, std::int32_t n) noexcept {
  const std::int32_t sources = source.GetCount();
  if (sources < 1) return;
  for (std::int32_t i = 0; i < destination.GetCount(); ++i)
    MixAudioStream(source.GetAt(std::min(i, sources - 1)), destination.GetAt(i), n);
}

void ClearAudioStream(IAudioStream& stream, std::int32_t n) noexcept {
  // Only an exact match takes this path; a larger n is cut to the length below and the samples are
  // zeroed one by one.
  if (n == stream.GetLength()) {
    stream.SetSilent(true);
    return;
  }
  // A silent stream is already zero; writing would only drop its flag.
  if (stream.IsSilent() || !stream.GetReadSamples()) return;
  n = std::min(n, stream.GetLength());
  if (n < 1) return;
  float* d = stream.GetWriteSamples();
  const std::int32_t stride = stream.GetStride();
  if (stride == 0) {
    d[0] = 0.0f;
    return;
  }
  for (std::int32_t i = 0; i < n; ++i) d[At(i, stride)] = 0.0f;
}

void ClearAudioStreams(IAudioStreams& streams, std::int32_t n) noexcept {
  for (std::int32_t i = 0; i < streams.GetCount(); ++i) ClearAudioStream(streams.GetAt(i), n);
}

// Does not rely on the flag as ClearAudioStream does: the memory is zeroed even if the stream
// already claims silence, where SetSilent alone could return at once.
void SilenceAudioStream(IAudioStream& stream) noexcept {
  if (stream.GetReadSamples()) {
    float* d = stream.GetWriteSamples();
    const std::int32_t stride = stream.GetStride();
    if (stride == 0)
      d[0] = 0.0f;
    else
      for (std::int32_t i = 0; i < stream.GetLength(); ++i) d[At(i, stride)] = 0.0f;
  }
  // Has to come last, because GetWriteSamples above clears the flag.
  stream.SetSilent(true);
}

void SilenceAudioStreams(IAudioStreams& streams) noexcept {
  for (std::int32_t i = 0; i < streams.GetCount(); ++i) SilenceAudioStream(streams.GetAt(i));
}

namespace {

// Index of the last sample louder than threshold, or -1.
std::int32_t LastLoudSample(const IAudioStream& stream, float threshold) noexcept {
  if (stream.IsSilent()) return -1;
  const float* s = stream.GetReadSamples();
  if (!s) return -1;
  const std::int32_t stride = stream.GetStride();
  // Scanning from the end makes the first hit the answer. A NaN never compares greater, so it
  // counts as quiet.
  for (std::int32_t i = stream.GetLength() - 1; i >= 0; --i)
    if (std::fabs(s[At(i, stride)]) > threshold) return i;
  return -1;
}

}  // namespace

bool AreAudioStreamsSilent(const IConstAudioStreams& streams, float threshold) noexcept {
  for (std::int32_t c = 0; c < streams.GetCount(); ++c)
    if (LastLoudSample(streams.GetAt(c), threshold) >= 0) return false;
  return true;
}

bool AreAudioStreamsEqual(const IAudioStream& a, const IAudioStream& b, std::int32_t n) noexcept {
  const std::int32_t lengthA = a.GetLength();
  const std::int32_t lengthB = b.GetLength();
  if (n < 0) n = std::max(lengthA, lengthB);
  // Streams differ if just one of them reaches past n. For n = 10, lengths 12 and 8 are unequal,
  // while 7 and 9 pass and only their 7 common samples are compared.
  if ((lengthA > n) != (lengthB > n)) return false;
  n = std::min({n, lengthA, lengthB});
  if (SameMemory(a, b)) return true;
  const float* sa = a.GetReadSamples();
  const float* sb = b.GetReadSamples();
  // A stream without memory equals any other that passed the length test.
  if (!sa || !sb || n == 0) return true;
  const std::int32_t strideA = a.GetStride();
  const std::int32_t strideB = b.GetStride();
  // A NaN is unequal even to itself here, though streams over the same memory have already
  // returned true.
  for (std::int32_t i = 0; i < n; ++i)
    if (!(sa[At(i, strideA)] == sb[At(i, strideB)])) return false;
  return true;
}

// A quiet channel gives -1 + 1 = 0, so the result is 0 when all are quiet. Last loud samples at 99
// and 249 give 250.
std::int32_t GetAudioStreamsTailLength(const IConstAudioStreams& streams, float threshold) noexcept {
  std::int32_t tail = 0;
  for (std::int32_t c = 0; c < streams.GetCount(); ++c)
    tail = std::max(tail, LastLoudSample(streams.GetAt(c), threshold) + 1);
  return tail;
}

}  // namespace Wexel::Audio::DSP
