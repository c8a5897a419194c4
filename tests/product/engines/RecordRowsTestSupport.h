// Reading and writing the fields of a settings record by a row table, so that a test of a list
// that generates a record walks its rows in a loop at run time instead of expanding a block of
// checks per row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace RecordRows {

enum class Kind { kNone, kInt, kFloat, kBool, kPointer };

template <class T>
constexpr Kind KindOf() {
  if constexpr (std::is_pointer_v<T>) return Kind::kPointer;
  if constexpr (std::is_same_v<T, bool>) return Kind::kBool;
  if constexpr (std::is_floating_point_v<T>) return Kind::kFloat;
  return Kind::kInt;
}

// A field of a record, by where it sits and what it holds; no field for an offset below 0.
struct Field {
  std::ptrdiff_t offset = -1;
  Kind kind = Kind::kNone;
};

#define RECORD_ROWS_FIELD(record, name)                                                    \
  ::RecordRows::Field {                                                                    \
    std::ptrdiff_t(offsetof(record, name)), ::RecordRows::KindOf<decltype(record::name)>() \
  }

// A listed value as a number (a null pointer as 0).
template <class T>
double NumberOf(T x) {
  if constexpr (std::is_null_pointer_v<T>)
    return 0;
  else
    return double(x);
}

inline double Read(const void* record, const Field& f) {
  const char* at = static_cast<const char*>(record) + f.offset;
  switch (f.kind) {
    case Kind::kInt: {
      int x;
      std::memcpy(&x, at, sizeof x);
      return x;
    }
    case Kind::kFloat: {
      float x;
      std::memcpy(&x, at, sizeof x);
      return x;
    }
    case Kind::kBool: {
      bool x;
      std::memcpy(&x, at, sizeof x);
      return x ? 1 : 0;
    }
    case Kind::kPointer: {
      const void* x;
      std::memcpy(&x, at, sizeof x);
      return double(reinterpret_cast<std::uintptr_t>(x));
    }
    default:
      return 0;
  }
}

// Writes value converted to the field's type (an int field takes it truncated).
inline void Write(void* record, const Field& f, double value) {
  char* at = static_cast<char*>(record) + f.offset;
  if (f.kind == Kind::kInt) {
    const int x = int(value);
    std::memcpy(at, &x, sizeof x);
  } else if (f.kind == Kind::kFloat) {
    const float x = float(value);
    std::memcpy(at, &x, sizeof x);
  } else if (f.kind == Kind::kPointer) {
    const void* x = reinterpret_cast<const void*>(std::uintptr_t(value));
    std::memcpy(at, &x, sizeof x);
  }
}

// Equal, a NaN counting as equal to a NaN.
inline bool Same(double a, double b) { return a == b || (a != a && b != b); }

}  // namespace RecordRows
