// The chunk record an AAX host hands an effect to fill or to read: a fixed header of 60 bytes,
// then the data. The size field counts the whole record.
#pragma once

#include <cstddef>
#include <cstdint>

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
