// The value kinds of the memory streams and the typed byte store behind their value
// buffers (the nested stream of the object kind is kept by the buffer itself).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Wexel::Serialization {

// Codes of the value kinds; the names are those of the serialised "type" item.
enum EDataKind : std::int32_t {
  kKindNone = 0,
  kKindObject = 1,
  kKindBool = 2,
  kKindInt32 = 3,
  kKindFloat32 = 4,
  kKindFloat64 = 5,
  kKindString = 6,
  kKindBytes = 7,
  kKindInt64 = 8,
};
inline constexpr int kDataKindCount = 9;

// The size recorded for a value of the object kind.
inline constexpr std::uint64_t kObjectSizeMarker = 1;

// "None", "Object", ... "Int64"; null outside the codes.
const char* DataKindName(std::int32_t kind) noexcept;
// The code of a kind name (exact match), or -1.
std::int32_t FindDataKind(const char* name) noexcept;

// Stored floating values compare as the same value when their bits agree or both are
// NaN: a change to or from NaN, and a change of the sign of zero, is a change.
inline bool SameFloatingValue(double a, double b) noexcept {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  return a == b && std::signbit(a) == std::signbit(b);
}

// Kind, size and owned bytes of one value. Fixed-size kinds hold exactly the bytes of
// their type; a text holds its terminating zero (a null text holds nothing).
class CTypedBytes {
 public:
  CTypedBytes() noexcept = default;
  CTypedBytes(const CTypedBytes&) = delete;
  CTypedBytes& operator=(const CTypedBytes&) = delete;
  ~CTypedBytes() { Free(); }

  std::int32_t GetKind() const noexcept { return m_kind; }
  std::uint64_t GetSize() const noexcept { return m_size; }
  const std::uint8_t* GetBytes() const noexcept { return m_bytes; }

  // Frees the bytes; the kind becomes none and the size 0.
  void Free() noexcept {
    delete[] m_bytes;
    m_bytes = nullptr;
    m_size = 0;
    m_kind = kKindNone;
  }
  // An uninitialised block of size bytes under the none kind.
  void Allocate(std::uint64_t size) {
    Free();
    if (size) {
      m_bytes = new std::uint8_t[size];
      m_size = size;
    }
  }
  // Marks the store as holding a nested object kept elsewhere.
  void SetObjectKind() noexcept {
    Free();
    m_kind = kKindObject;
    m_size = kObjectSizeMarker;
  }
  bool HoldsObject() const noexcept { return m_kind == kKindObject && m_size == kObjectSizeMarker; }

  template <typename T>
  void StoreFixed(std::int32_t kind, const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (!(m_kind == kind && m_size == sizeof(T) && m_bytes)) {
      Free();
      m_bytes = new std::uint8_t[sizeof(T)];
      m_size = sizeof(T);
    }
    std::memcpy(m_bytes, &value, sizeof(T));
    m_kind = kind;
  }
  void StoreBool(bool value) { StoreFixed<std::uint8_t>(kKindBool, value ? 1 : 0); }

  template <typename T>
  bool LoadFixed(std::int32_t kind, T& value) const noexcept {
    if (m_kind != kind || m_size != sizeof(T) || !m_bytes) return false;
    std::memcpy(&value, m_bytes, sizeof(T));
    return true;
  }
  bool LoadBool(bool& value) const noexcept {
    std::uint8_t byte = 0;
    if (!LoadFixed(kKindBool, byte)) return false;
    value = byte != 0;
    return true;
  }

  template <typename T>
  bool EqualsFixed(std::int32_t kind, const T& value) const noexcept {
    T stored{};
    if (!LoadFixed(kind, stored)) return false;
    if constexpr (std::is_floating_point_v<T>)
      return SameFloatingValue(stored, value);
    else
      return stored == value;
  }
  bool EqualsBool(bool value) const noexcept {
    bool stored = false;
    return LoadBool(stored) && stored == value;
  }

  void StoreString(const char* text);
  // A new copy of the text, or null for a null text.
  bool LoadString(char*& text) const;
  // Both null, or the same bytes up to the terminator.
  bool EqualsString(const char* text) const noexcept;

  void StoreBytes(const std::uint8_t* data, std::uint64_t size);
  // Takes a new[] array of size bytes.
  void AdoptBytes(std::uint8_t* data, std::uint64_t size) noexcept;
  // A new copy and its size, or null and 0 for an empty value.
  bool LoadBytes(std::uint8_t*& data, std::uint64_t& size) const;
  bool LoadBytes(std::uint8_t*& data, std::int32_t& size) const;
  bool LoadBytesInto(std::uint8_t* buffer, std::uint64_t& size) const noexcept;
  // Equal sizes and contents; a null pointer equals a value without bytes.
  bool EqualsBytes(const std::uint8_t* data, std::uint64_t size) const noexcept;

  // Same kind, same size and the same value (floating values as SameFloatingValue).
  bool SameValue(const CTypedBytes& other) const noexcept;

 private:
  std::uint8_t* m_bytes = nullptr;
  std::uint64_t m_size = 0;
  std::int32_t m_kind = kKindNone;
};

}  // namespace Wexel::Serialization
