// The hash of every string-keyed map of the framework.
#pragma once

#include <cstdint>

namespace Wexel {

// 64-bit FNV-1a over the bytes of a zero-terminated text, then Thomas Wang's
// 64-bit integer mix. The text must not be null: maps answer "absent" first.
std::uint64_t HashCString(const char* text) noexcept;

// Hash functor for Boost.Unordered maps keyed by zero-terminated texts.
struct CStringHash {
  std::size_t operator()(const char* text) const noexcept {
    return static_cast<std::size_t>(HashCString(text));
  }
};

}  // namespace Wexel
