// The plug-in state as one AAX chunk: the state text and its NUL after the host's header, so
// that a chunk is the text length + 61 bytes long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/aax/AAXChunk.h"
#include "platform/aax/AAXInterfaces.h"

namespace WexelExt::AAXPlugin {

inline constexpr char kStateChunkName[] = "Pellowin Audio Plugin State";
inline constexpr std::size_t kStateChunkOverhead = AAX_CHUNK_HEADER_SIZE + 1;

constexpr std::int32_t StateChunkSize(std::size_t textLength) noexcept {
  return std::int32_t(textLength + kStateChunkOverhead);
}

// Fills size, name and data of a chunk whose buffer holds capacity bytes (the size the host
// was told); leaves the other header fields as the host gave them. A text that does not fit
// writes nothing and answers AAX_ERROR_NULL_OBJECT: the state changed since the size was asked.
AAX_Result WriteStateChunk(const std::string& text, AAX_SPlugInChunk* chunk, std::size_t capacity) noexcept;
// The text of a chunk: false for a null chunk, one shorter than the overhead, one whose text is
// longer than a restore takes (the core's bound), or one whose data has no NUL where its size
// says the text ends.
bool ReadStateChunkText(const AAX_SPlugInChunk* chunk, std::string& text);

}  // namespace WexelExt::AAXPlugin
