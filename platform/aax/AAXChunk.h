// The chunk record an AAX host hands an effect to fill or to read: a fixed header of 60 bytes,
// then the data. The size field counts the whole record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct AAX_SPlugInChunk {
  std::int32_t fSize;
  std::int32_t fVersion;
  std::uint32_t fManID;
  std::uint32_t fProductID;
  std::uint32_t fPlugInID;
  std::uint32_t fChunkID;
  std::int32_t fReserved;
  char fName[32];
  char fData[1];
};

constexpr std::size_t AAX_CHUNK_HEADER_SIZE = offsetof(AAX_SPlugInChunk, fData);
static_assert(AAX_CHUNK_HEADER_SIZE == 60, "the host's chunk header is 60 bytes");

// The length of the text a record holds after its header, up to its NUL; false for a record
// too short to hold one, a text longer than maxLength, or a NUL elsewhere than where the size
// says the text ends. The size is only the host's word: the reading stops at the first NUL,
// so that a size beyond the record reads nothing past it.
inline bool AAX_ChunkTextLength(const AAX_SPlugInChunk& chunk, std::size_t maxLength, std::size_t& length) {
  if (chunk.fSize < std::int32_t(AAX_CHUNK_HEADER_SIZE + 1)) return false;
  length = std::size_t(chunk.fSize) - AAX_CHUNK_HEADER_SIZE - 1;
  return length <= maxLength && std::memchr(chunk.fData, 0, length + 1) == chunk.fData + length;
}
