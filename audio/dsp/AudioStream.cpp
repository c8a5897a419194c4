/*
 * Implements buffer ownership and silence for the fixed and the growable stream. Both keep one
 * rule: while the silent flag is set the samples are zeros, so turning it on clears the memory and
 * growing a buffer fills the new part. Copying duplicates owned memory and shares borrowed memory,
 * which must then outlive every copy.
 */
#include "audio/dsp/AudioStream.h"

#include <algorithm>
#include <cstring>

namespace Wexel::Audio::DSP {

// Offset 2, length 5 and stride 3 need 2 + 4 * 3 + 1 = 15 floats. The product is formed in 64 bits
// so that long streams do not overflow it.
std::int64_t CAudioStream::RequiredBufferSize(std::int32_t offset, std::int32_t length,
                                              std::int32_t stride) noexcept {
  // The last sample sits at offset + (length - 1) * stride; a stride-0 stream still
  // needs its one value.
  const std::int64_t span = length > 0 ? std::int64_t(length - 1) * std::max(stride, 0) : 0;
  return std::int64_t(std::max(offset, 0)) + span + 1;
}

void CAudioStream::CopyFields(const CAudioStream& other) {
  m_offset = other.m_offset;
  m_length = other.m_length;
  m_stride = other.m_stride;
  m_owns = other.m_owns;
  m_silent = other.m_silent;
  if (other.m_owns && other.m_samples) {
    // The copy keeps the offset, so the buffer is duplicated from element 0; the source must
    // really hold this many floats.
    const std::int64_t size = RequiredBufferSize(m_offset, m_length, m_stride);
    m_samples = new float[std::size_t(size)];
    std::memcpy(m_samples, other.m_samples, sizeof(float) * std::size_t(size));
  } else {
    m_samples = other.m_samples;
    m_owns = false;
  }
}

CAudioStream::CAudioStream(const CAudioStream& other) : IAudioStream() { CopyFields(other); }

CAudioStream& CAudioStream::operator=(const CAudioStream& other) {
  // Free would release the very buffer about to be copied if both were the same object.
  if (this != &other) {
    Free();
    CopyFields(other);
  }
  return *this;
}

CAudioStream::~CAudioStream() { Free(); }

void CAudioStream::Free() noexcept {
  if (m_owns) delete[] m_samples;
  m_samples = nullptr;
  m_offset = 0;
  m_length = 0;
  m_stride = 1;
  m_owns = false;
  m_silent = false;
}

void CAudioStream::SetSilent(bool silent) {
  // A stream already marked silent is taken to hold zeros, so nothing may be written through an
  // older write pointer once the flag is on.
  if (silent == m_silent) return;
  m_silent = silent;
  if (!silent || !m_samples) return;
  float* samples = m_samples + m_offset;
  if (m_stride == 0) {
    samples[0] = 0.0f;
    return;
  }
  // Stepping by the stride leaves interleaved samples of other channels untouched.
  for (std::int32_t i = 0; i < m_length; ++i) samples[std::int64_t(i) * m_stride] = 0.0f;
}

void CDynamicAudioStream::SetLength(std::int32_t length, bool shrink) {
  if (length < 0) length = 0;
  // Read before the resize because it marks where new samples begin: growing from 3 to 5 zeroes
  // elements 3 and 4.
  const std::int32_t old = m_samples.GetCount();
  m_samples.Resize(length, shrink);
  // Zero the new samples so that a silent stream stays all zeros.
  if (length > old) std::fill(m_samples.GetElements() + old, m_samples.GetElements() + length, 0.0f);
}

void CDynamicAudioStream::Clear() noexcept { std::fill(m_samples.begin(), m_samples.end(), 0.0f); }

void CDynamicAudioStream::SetSilent(bool silent) {
  if (silent == m_silent) return;
  m_silent = silent;
  if (silent) Clear();
}

}  // namespace Wexel::Audio::DSP
