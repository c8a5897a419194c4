#include "adapters/aax/AAXStateChunk.h"

#include <algorithm>
#include <cstring>

#include "plugin/AudioPluginState.h"

namespace WexelExt::AAXPlugin {

AAX_Result WriteStateChunk(const std::string& text, AAX_SPlugInChunk* chunk, std::size_t capacity) noexcept {
  if (!chunk || text.size() + kStateChunkOverhead > capacity) return AAX_ERROR_NULL_OBJECT;
  chunk->fSize = StateChunkSize(text.size());
  std::memcpy(chunk->fData, text.c_str(), text.size() + 1);
  std::memset(chunk->fName, 0, sizeof chunk->fName);
  std::memcpy(chunk->fName, kStateChunkName, std::min(sizeof kStateChunkName, sizeof chunk->fName - 1));
  return AAX_SUCCESS;
}

bool ReadStateChunkText(const AAX_SPlugInChunk* chunk, std::string& text) {
  if (!chunk || chunk->fSize < std::int32_t(kStateChunkOverhead)) return false;
  const std::size_t length = std::size_t(chunk->fSize) - kStateChunkOverhead;
  if (length > Wexel::Audio::Plugin::kMaxStateTextBytes) return false;
  // The record holds the text up to its NUL, and the size is only the host's word: the
  // reading stops at the first NUL, so that a size beyond the record reads nothing past it,
  // and that NUL must stand where the size says the text ends (an inner one is refused too).
  if (std::memchr(chunk->fData, 0, length + 1) != chunk->fData + length) return false;
  text.assign(chunk->fData, length);
  return true;
}

}  // namespace WexelExt::AAXPlugin
