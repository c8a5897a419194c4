/*
 * Packs the state text into a chunk and reads it back, checking sizes before any text is copied.
 */
#include "adapters/aax/AAXStateChunk.h"

#include <algorithm>
#include <cstring>

#include "plugin/AudioPluginState.h"

namespace WexelExt::AAXPlugin {

AAX_Result WriteStateChunk(const std::string& text, AAX_SPlugInChunk* chunk, std::size_t capacity) noexcept {
  // A text of 100 characters needs 161 bytes, so a capacity of 160 is refused.
  if (!chunk || text.size() + kStateChunkOverhead > capacity) return AAX_ERROR_NULL_OBJECT;
  chunk->fSize = StateChunkSize(text.size());
  std::memcpy(chunk->fData, text.c_str(), text.size() + 1);
  std::memset(chunk->fName, 0, sizeof chunk->fName);
  // Copies at most one byte less than the field holds, so the zeros set above still end the name.
  std::memcpy(chunk->fName, kStateChunkName, std::min(sizeof kStateChunkName, sizeof chunk->fName - 1));
  return AAX_SUCCESS;
}

bool ReadStateChunkText(const AAX_SPlugInChunk* chunk, std::string& text) {
  std::size_t length = 0;
  if (!chunk || !AAX_ChunkTextLength(*chunk, Wexel::Audio::Plugin::kMaxStateTextBytes, length)) return false;
  text.assign(chunk->fData, length);
  return true;
}

}  // namespace WexelExt::AAXPlugin
