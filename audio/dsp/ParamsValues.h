// Vectors of parameter values indexed like their description lists: one of fixed
// length that tolerates wrong indices, and one that can be resized.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/Collections.h"
#include "core/DynamicVector.h"

namespace Wexel::Audio::DSP {

using IConstParamsValues = Containers::IConstValueVector<double>;
using IParamsValues = Containers::IValueVector<double>;

// Allocated once at construction. Reads outside the range give 0.0; writes outside it
// are dropped.
class CParamsValues : public IParamsValues {
 public:
  // A negative count becomes 0 and allocates no array. Without initial the values start at 0.0;
  // with it, initial must hold at least count values.
  explicit CParamsValues(std::int32_t count = 0, const double* initial = nullptr)
      : m_count(std::max(count, 0)), m_values(m_count > 0 ? new double[std::size_t(m_count)]() : nullptr) {
    if (initial) std::copy(initial, initial + m_count, m_values);
  }
  CParamsValues(const CParamsValues& other) : CParamsValues(other.m_count, other.m_values) {}
  CParamsValues& operator=(const CParamsValues& other) {
    if (this != &other) {
      // The new array is allocated before the old one is deleted, so a throwing new leaves this
      // object as it was. Assignment takes over the other's length too.
      double* values = other.m_count > 0 ? new double[std::size_t(other.m_count)] : nullptr;
      std::copy(other.m_values, other.m_values + other.m_count, values);
      delete[] m_values;
      m_values = values;
      m_count = other.m_count;
    }
    return *this;
  }
  ~CParamsValues() override { delete[] m_values; }

  std::int32_t GetCount() const override { return m_count; }
  double GetAt(int index) const override { return index >= 0 && index < m_count ? m_values[index] : 0.0; }
  void SetAt(int index, double value) override {
    if (index >= 0 && index < m_count) m_values[index] = value;
  }

 private:
  // Has to stay declared above m_values, whose initialiser reads it.
  std::int32_t m_count;
  double* m_values;
};

// Resizable; indices are not checked. New entries read 0.0.
class CDynamicParamsValues : public IParamsValues {
 public:
  explicit CDynamicParamsValues(std::int32_t count = 0, const double* initial = nullptr) {
    // Must precede the copy, which needs the elements in place and takes its length from the
    // resulting count; a negative count therefore copies nothing.
    SetCount(count);
    if (initial) std::copy(initial, initial + m_values.GetCount(), m_values.GetElements());
  }
  CDynamicParamsValues(const CDynamicParamsValues& other)
      : CDynamicParamsValues(other.GetCount(), other.Data()) {}
  CDynamicParamsValues& operator=(const CDynamicParamsValues& other) {
    if (this != &other) {
      SetCount(other.GetCount());
      std::copy(other.Data(), other.Data() + other.GetCount(), m_values.GetElements());
    }
    return *this;
  }

  std::int32_t GetCount() const override { return m_values.GetCount(); }
  // Unlike in CParamsValues, the caller must keep index within 0 to GetCount() - 1.
  double GetAt(int index) const override { return m_values[index]; }
  void SetAt(int index, double value) override { m_values[index] = value; }

  // Keeps the first entries; allocates only beyond the capacity.
  void SetCount(std::int32_t count) {
    const std::int32_t old = m_values.GetCount();
    m_values.Resize(std::max(count, 0), false);
    // Entries dropped by shrinking do not come back: going from 4 to 2 and to 4 again leaves
    // entries 2 and 3 at 0.0. This is why the old count is read before Resize.
    for (std::int32_t i = old; i < m_values.GetCount(); ++i) m_values[i] = 0.0;
  }
  std::int32_t GetCapacity() const noexcept { return m_values.GetCapacity(); }
  const double* Data() const noexcept { return m_values.GetElements(); }
  // Take the pointer again after a SetCount beyond the capacity, since the elements may then have
  // moved.
  double* Data() noexcept { return m_values.GetElements(); }

 private:
  Core::TDynamicVector<double> m_values;
};

}  // namespace Wexel::Audio::DSP
