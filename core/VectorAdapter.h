// Views that present a dynamic vector of a class as a vector of one of its
// interfaces, with an index offset and a visible-count limit.
#pragma once

#include <cstdint>

#include "core/Collections.h"

namespace Wexel::CoreUtilities {

// Element i of the view is element i + offset of the vector; the view shows the
// vector's count minus the offset, or the visible count when it is not -1.
template <class Vector, class I>
class TConstVectorAdapter : public Containers::IConstVector<I> {
 public:
  explicit TConstVectorAdapter(const Vector& vector, std::int32_t offset = 0,
                               std::int32_t visible = -1) noexcept
      : m_vector(&vector), m_offset(offset), m_visible(visible) {}

  void SetOffset(std::int32_t offset) noexcept { m_offset = offset; }
  void SetVisibleCount(std::int32_t visible) noexcept { m_visible = visible; }
  std::int32_t GetVisibleCount() const noexcept { return m_visible; }

  std::int32_t GetCount() const override {
    const std::int32_t available = m_vector->GetCount() - m_offset;
    const std::int32_t count = m_visible < 0 || m_visible > available ? available : m_visible;
    return count > 0 ? count : 0;
  }
  const I& GetAt(int index) const override { return (*m_vector)[index + m_offset]; }

 protected:
  const Vector* m_vector;
  std::int32_t m_offset;
  std::int32_t m_visible;
};

template <class Vector, class I>
class TVectorAdapter : public Containers::IVector<I> {
 public:
  explicit TVectorAdapter(Vector& vector, std::int32_t offset = 0, std::int32_t visible = -1) noexcept
      : m_vector(&vector), m_offset(offset), m_visible(visible) {}

  void SetOffset(std::int32_t offset) noexcept { m_offset = offset; }
  void SetVisibleCount(std::int32_t visible) noexcept { m_visible = visible; }

  std::int32_t GetCount() const override {
    const std::int32_t available = m_vector->GetCount() - m_offset;
    const std::int32_t count = m_visible < 0 || m_visible > available ? available : m_visible;
    return count > 0 ? count : 0;
  }
  const I& GetAt(int index) const override { return (*m_vector)[index + m_offset]; }
  I& GetAt(int index) override { return (*m_vector)[index + m_offset]; }

 private:
  Vector* m_vector;
  std::int32_t m_offset;
  std::int32_t m_visible;
};

}  // namespace Wexel::CoreUtilities
