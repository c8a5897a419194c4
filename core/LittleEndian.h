// Reads of little-endian integers from byte buffers (the stored file formats' order).
#pragma once

#include <cstdint>

namespace Wexel::Core {

inline std::uint16_t ReadLE16(const unsigned char* p) { return std::uint16_t(p[0] | p[1] << 8); }
inline std::uint32_t ReadLE32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24;
}

}  // namespace Wexel::Core
