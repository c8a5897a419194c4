// A ring of samples whose capacity is a power of two, so that positions wrap with a mask. The
// storage is allocated only by SetCapacity; reading and writing never allocate.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Wexel::Core {

template <class T>
class TCircularBuffer {
 public:
  // Rounds up to a power of two above the request (0 gives 1, 1 gives 2, 4 stays 4); true when
  // the capacity changed, which also clears the ring.
  bool SetCapacity(std::int32_t request) {
    std::size_t capacity = 1;
    while (std::int64_t(capacity) < std::int64_t(request) || (request == 1 && capacity < 2)) capacity <<= 1;
    if (capacity == m_samples.size()) return false;
    m_samples.assign(capacity, T());
    m_mask = capacity - 1;
    m_position = 0;
    return true;
  }
  std::int32_t GetCapacity() const noexcept { return std::int32_t(m_samples.size()); }
  void Clear() noexcept {
    std::fill(m_samples.begin(), m_samples.end(), T());
    m_position = 0;
  }
  // Advances the write position and stores the value there.
  void Push(T value) noexcept {
    if (m_samples.empty()) return;
    m_position = (m_position + 1) & m_mask;
    m_samples[m_position] = value;
  }
  // The value pushed `age` pushes ago (0: the last one).
  T Get(std::int32_t age) const noexcept {
    return m_samples.empty() ? T() : m_samples[(m_position - std::size_t(age)) & m_mask];
  }

 private:
  std::vector<T> m_samples;
  std::size_t m_mask = 0;
  std::size_t m_position = 0;
};

}  // namespace Wexel::Core
