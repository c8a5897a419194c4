/*
 * Maps kind codes to names and back, and stores, copies out and compares the text and byte values
 * of CTypedBytes. Each store operation owns its block and sets the kind last, because Free resets
 * it to none. Loads check the kind first and leave their outputs alone when it differs. A value
 * may have a kind but no bytes, which is how a null text differs from an empty one.
 */
#include "serialization/DataKinds.h"

#include <limits>

namespace Wexel::Serialization {

namespace {
// Indexed by kind code, so the order must follow EDataKind. The names are also written into
// streams: renaming one makes data saved earlier unrecognisable to FindDataKind.
constexpr const char* kKindNames[kDataKindCount] = {"None",    "Object", "Bool",  "Int32", "Float32",
                                                    "Float64", "String", "Bytes", "Int64"};
}

const char* DataKindName(std::int32_t kind) noexcept {
  return kind >= 0 && kind < kDataKindCount ? kKindNames[kind] : nullptr;
}

std::int32_t FindDataKind(const char* name) noexcept {
  if (!name) return -1;
  for (std::int32_t i = 0; i < kDataKindCount; ++i) {
    if (std::strcmp(name, kKindNames[i]) == 0) return i;
  }
  return -1;
}

void CTypedBytes::StoreString(const char* text) {
  Free();
  if (text) {
    // The terminator counts: "abc" is stored as 4 bytes and an empty text as 1.
    const std::uint64_t size = std::strlen(text) + 1;
    m_bytes = new std::uint8_t[size];
    std::memcpy(m_bytes, text, size);
    m_size = size;
  }
  m_kind = kKindString;
}

bool CTypedBytes::LoadString(char*& text) const {
  if (m_kind != kKindString) return false;
  if (!m_bytes || m_size == 0) {
    text = nullptr;
    return true;
  }
  char* copy = new char[m_size];
  std::memcpy(copy, m_bytes, m_size);
  // Ends the copy with a zero whatever the last stored byte is.
  copy[m_size - 1] = 0;
  text = copy;
  return true;
}

bool CTypedBytes::EqualsString(const char* text) const noexcept {
  if (m_kind != kKindString) return false;
  if (!m_bytes || m_size == 0) return text == nullptr;
  if (!text) return false;
  const std::uint64_t length = std::strlen(text);
  // The size test comes first and keeps memcmp inside the stored block.
  return length + 1 == m_size && std::memcmp(text, m_bytes, length) == 0;
}

void CTypedBytes::StoreBytes(const std::uint8_t* data, std::uint64_t size) {
  if (!data) size = 0;
  // A block of the same kind and size is overwritten in place; anything else is freed and
  // allocated anew.
  if (!(m_kind == kKindBytes && m_size == size && m_bytes)) {
    Free();
    if (size && data) {
      m_bytes = new std::uint8_t[size];
      m_size = size;
    }
  }
  if (m_bytes) std::memcpy(m_bytes, data, size);
  m_kind = kKindBytes;
}

void CTypedBytes::AdoptBytes(std::uint8_t* data, std::uint64_t size) noexcept {
  Free();
  m_bytes = data;
  m_size = data ? size : 0;
  m_kind = kKindBytes;
}

bool CTypedBytes::LoadBytes(std::uint8_t*& data, std::uint64_t& size) const {
  if (m_kind != kKindBytes) return false;
  if (!m_bytes || m_size == 0) {
    data = nullptr;
    size = 0;
    return true;
  }
  std::uint8_t* copy = new std::uint8_t[m_size];
  std::memcpy(copy, m_bytes, m_size);
  data = copy;
  size = m_size;
  return true;
}

bool CTypedBytes::LoadBytes(std::uint8_t*& data, std::int32_t& size) const {
  // A block too large for the 32-bit form is refused rather than truncated.
  if (m_kind != kKindBytes || m_size > std::uint64_t(std::numeric_limits<std::int32_t>::max())) return false;
  std::uint64_t wide = 0;
  if (!LoadBytes(data, wide)) return false;
  size = static_cast<std::int32_t>(wide);
  return true;
}

bool CTypedBytes::LoadBytesInto(std::uint8_t* buffer, std::uint64_t& size) const noexcept {
  if (m_kind != kKindBytes) return false;
  const std::uint64_t needed = m_bytes ? m_size : 0;
  if (!buffer) {
    size = needed;
    return true;
  }
  if (needed == 0) {
    size = 0;
    return true;
  }
  // With 10 bytes stored and a capacity of 4, size becomes 10 and nothing is copied, so the caller
  // can retry with a larger buffer.
  if (size < needed) {
    size = needed;
    return false;
  }
  std::memcpy(buffer, m_bytes, needed);
  size = needed;
  return true;
}

bool CTypedBytes::EqualsBytes(const std::uint8_t* data, std::uint64_t size) const noexcept {
  if (m_kind != kKindBytes) return false;
  if (!data) return m_bytes == nullptr;
  const std::uint64_t stored = m_bytes ? m_size : 0;
  if (stored != size) return false;
  return size == 0 || std::memcmp(m_bytes, data, size) == 0;
}

bool CTypedBytes::SameValue(const CTypedBytes& other) const noexcept {
  if (m_kind != other.m_kind || m_size != other.m_size) return false;
  // Two object values hold no bytes here and compare equal, which says nothing about their nested
  // streams.
  if (!m_bytes || !other.m_bytes) return m_bytes == other.m_bytes;
  // Floating values are not compared bytewise, since NaNs with different bits count as the same
  // value.
  if (m_kind == kKindFloat64 && m_size == sizeof(double)) {
    double a, b;
    std::memcpy(&a, m_bytes, sizeof a);
    std::memcpy(&b, other.m_bytes, sizeof b);
    return SameFloatingValue(a, b);
  }
  if (m_kind == kKindFloat32 && m_size == sizeof(float)) {
    float a, b;
    std::memcpy(&a, m_bytes, sizeof a);
    std::memcpy(&b, other.m_bytes, sizeof b);
    return SameFloatingValue(a, b);
  }
  return std::memcmp(m_bytes, other.m_bytes, m_size) == 0;
}

}  // namespace Wexel::Serialization
