// Audio streams: views of 32-bit float samples with offset, length, stride and a
// silent flag, and the collections of streams that filters read and write.
#pragma once

#include <cstdint>

#include "core/Collections.h"
#include "core/DynamicVector.h"

namespace Wexel::Audio::DSP {

// One channel of samples. Sample i is element i * GetStride() from the read pointer;
// stride 0 means one value that stands for every sample. Silent means every sample
// is 0: code may skip reading a silent stream, and writing ends silence.
class IAudioStream {
 public:
  // The first sample for writing; clears the silent flag.
  virtual float* GetWriteSamples() = 0;
  virtual const float* GetReadSamples() const = 0;
  virtual std::int32_t GetLength() const = 0;
  virtual std::int32_t GetStride() const = 0;
  virtual bool IsSilent() const = 0;
  // Turning the flag on zeroes the samples; turning it off changes no sample.
  virtual void SetSilent(bool silent) = 0;
  virtual ~IAudioStream() = default;
};

using IAudioStreams = Containers::IVector<IAudioStream>;
using IConstAudioStreams = Containers::IConstVector<IAudioStream>;

// A stream over existing memory, owned or borrowed.
class CAudioStream : public IAudioStream {
 public:
  CAudioStream(float* samples = nullptr, std::int32_t length = 0, std::int32_t offset = 0,
               std::int32_t stride = 1, bool owns = false) noexcept
      : m_samples(samples), m_offset(offset), m_length(length), m_stride(stride), m_owns(owns) {}
  // An owning source is copied into a buffer of the copy's own; a borrowed one is shared.
  CAudioStream(const CAudioStream& other);
  CAudioStream& operator=(const CAudioStream& other);
  ~CAudioStream() override;

  float* GetWriteSamples() override {
    m_silent = false;
    return m_samples ? m_samples + m_offset : nullptr;
  }
  const float* GetReadSamples() const override { return m_samples ? m_samples + m_offset : nullptr; }
  std::int32_t GetLength() const override { return m_length; }
  std::int32_t GetStride() const override { return m_stride; }
  bool IsSilent() const override { return m_silent; }
  void SetSilent(bool silent) override;

  // Floats a buffer must hold for offset, length and stride (at least offset + 1).
  static std::int64_t RequiredBufferSize(std::int32_t offset, std::int32_t length,
                                         std::int32_t stride) noexcept;

 private:
  void Free() noexcept;
  void CopyFields(const CAudioStream& other);

  float* m_samples;
  std::int32_t m_offset;
  std::int32_t m_length;
  std::int32_t m_stride;
  bool m_owns;
  bool m_silent = false;
};

// A stream that owns a growable buffer; stride 1, offset 0.
class CDynamicAudioStream : public IAudioStream {
 public:
  CDynamicAudioStream() = default;
  CDynamicAudioStream(const CDynamicAudioStream& other) = default;
  CDynamicAudioStream& operator=(const CDynamicAudioStream& other) = default;

  // Keeps the existing samples; new samples are 0, so a silent stream stays silent.
  // Allocates only when the length exceeds the capacity; shrink gives memory back.
  void SetLength(std::int32_t length, bool shrink = false);
  // Zeroes every sample; the silent flag stays.
  void Clear() noexcept;
  std::int32_t GetCapacity() const noexcept { return m_samples.GetCapacity(); }

  float* GetWriteSamples() override {
    m_silent = false;
    return m_samples.GetElements();
  }
  const float* GetReadSamples() const override { return m_samples.GetElements(); }
  std::int32_t GetLength() const override { return m_samples.GetCount(); }
  std::int32_t GetStride() const override { return 1; }
  bool IsSilent() const override { return m_silent; }
  void SetSilent(bool silent) override;

 private:
  Core::TDynamicVector<float> m_samples;
  bool m_silent = false;
};

// A stream without a buffer: one value read for every sample and written by every write.
class CEmptyStream : public IAudioStream {
 public:
  explicit CEmptyStream(std::int32_t length = 0) noexcept : m_length(length) {}

  float* GetWriteSamples() override { return &m_value; }
  const float* GetReadSamples() const override { return &m_value; }
  std::int32_t GetLength() const override { return m_length; }
  std::int32_t GetStride() const override { return 0; }
  bool IsSilent() const override { return m_value == 0.0f; }
  void SetSilent(bool silent) override {
    if (silent) m_value = 0.0f;
  }
  void SetLength(std::int32_t length) noexcept { m_length = length; }

 private:
  float m_value = 0.0f;
  std::int32_t m_length;
};

// An array of stream records, typically the host's buffers of one block.
class CAudioStreams : public IAudioStreams {
 public:
  // The count is 0 when the array is null; an owned array is freed with delete[].
  CAudioStreams(std::int32_t count, CAudioStream* streams, bool owned = false) noexcept
      : m_streams(streams), m_count(streams ? (count > 0 ? count : 0) : 0), m_owned(owned) {}
  CAudioStreams(const CAudioStreams&) = delete;
  CAudioStreams& operator=(const CAudioStreams&) = delete;
  ~CAudioStreams() override {
    if (m_owned) delete[] m_streams;
  }

  std::int32_t GetCount() const override { return m_count; }
  const IAudioStream& GetAt(int index) const override { return m_streams[index]; }
  IAudioStream& GetAt(int index) override { return m_streams[index]; }

 private:
  CAudioStream* m_streams;
  std::int32_t m_count;
  bool m_owned;
};

// count channels of silence of one length, all the same empty stream.
class CEmptyStreams : public IAudioStreams {
 public:
  explicit CEmptyStreams(std::int32_t count = 0, std::int32_t length = 0) noexcept
      : m_stream(length), m_count(count > 0 ? count : 0) {}

  void SetCount(std::int32_t count) noexcept { m_count = count > 0 ? count : 0; }
  void SetLength(std::int32_t length) noexcept { m_stream.SetLength(length); }

  std::int32_t GetCount() const override { return m_count; }
  const IAudioStream& GetAt(int) const override { return m_stream; }
  IAudioStream& GetAt(int) override { return m_stream; }

 private:
  CEmptyStream m_stream;
  std::int32_t m_count;
};

// Owned dynamic streams, resizable.
using CDynamicAudioStreams =
    CoreUtilities::TDynamicCollection<CDynamicAudioStream, IAudioStream, IAudioStreams>;

// Presents chosen channels of other collections as one collection, without copying:
// element i is channel Channel(i) of collection Source(i). Read-only.
template <class T>
class TVectorMapper : public Containers::IConstVector<T> {
 public:
  struct Item {
    const Containers::IConstVector<T>* source = nullptr;
    std::int32_t channel = 0;
  };

  // Reserves room for count items (allocates); SetCount within it does not.
  void Reserve(std::int32_t count) {
    const int used = m_items.GetCount();
    m_items.Resize(count > used ? count : used, false);
    m_items.Resize(used, false);
  }
  void SetCount(std::int32_t count) { m_items.Resize(count, false); }
  void SetItem(std::int32_t index, const Containers::IConstVector<T>* source, std::int32_t channel) noexcept {
    m_items[index].source = source;
    m_items[index].channel = channel;
  }

  std::int32_t GetCount() const override { return m_items.GetCount(); }
  const T& GetAt(int index) const override { return m_items[index].source->GetAt(m_items[index].channel); }

 private:
  Core::TDynamicVector<Item> m_items;
};

}  // namespace Wexel::Audio::DSP
