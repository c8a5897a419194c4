#include "core/HashCString.h"

namespace Wexel {

std::uint64_t HashCString(const char* text) noexcept {
  std::uint64_t x = 0xcbf29ce484222325ull;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    x ^= *p;
    x *= 0x100000001b3ull;
  }
  x = (~x) + (x << 21);
  x ^= x >> 24;
  x *= 265;
  x ^= x >> 14;
  x *= 21;
  x ^= x >> 28;
  x *= 0x80000001ull;
  return x;
}

}  // namespace Wexel
