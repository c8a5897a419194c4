// Bounds on what a stream being read may ask for, so that a damaged or hostile
// state fails cleanly instead of exhausting the stack or the memory.
#pragma once

#include "core/CharString.h"
#include "core/NumberText.h"

#include <cstdint>

namespace Wexel::Serialization {

// Largest item count ("idCount", "itemCount", ...) a reader accepts.
inline constexpr std::int32_t kMaxStreamItemCount = 1 << 20;

// Deepest chain of nested objects a thread reads at once.
inline constexpr int kMaxReadNesting = 128;

// Counts the nested object reads running on this thread. Every stream's ReadObject
// holds one while the nested object reads itself and refuses when the limit is passed.
class CReadNestingGuard {
 public:
  CReadNestingGuard() noexcept : m_entered(++s_depth <= kMaxReadNesting) {}
  ~CReadNestingGuard() { --s_depth; }
  CReadNestingGuard(const CReadNestingGuard&) = delete;
  CReadNestingGuard& operator=(const CReadNestingGuard&) = delete;

  bool Entered() const noexcept { return m_entered; }

 private:
  static inline thread_local int s_depth = 0;
  bool m_entered;
};

// True for a count read from a stream that a reader may act on.
inline bool IsAcceptableCount(std::int32_t count) noexcept {
  return count >= 0 && count <= kMaxStreamItemCount;
}

// The key of the index-th entry of a counted list: prefix followed by the index in
// decimal ("id0", "item12").
inline Core::CCharString IndexedKey(const char* prefix, std::int32_t index) {
  char digits[24];
  Core::FormatInt(index, digits, sizeof digits);
  Core::CCharString key(prefix);
  key.Append(digits);
  return key;
}

}  // namespace Wexel::Serialization
