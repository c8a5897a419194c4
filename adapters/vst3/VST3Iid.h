// Interface identifier comparison. Identifiers arrive from hosts at any alignment, so they
// are compared byte by byte, never as 64-bit words.
#pragma once

#include <cstring>

#include "pluginterfaces/base/funknown.h"

namespace WexelExt::VST3Plugin {

inline bool IidEqual(const void* a, const void* b) noexcept {
  return std::memcmp(a, b, sizeof(Steinberg::TUID)) == 0;
}

}  // namespace WexelExt::VST3Plugin
