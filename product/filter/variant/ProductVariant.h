// What sets the product's builds apart: the stereo-input builds and the mono-input build compile
// ProductVariant.cpp with different definitions and share everything else.
#pragma once

#include <cstdint>

namespace SOLVARAVOCODER {

struct ProductVariant {
  const char* productName;
  const char* packageName;
  // The four-character plug-in identifier hosts store.
  char pluginId[5];
  // The class identifier the build registers.
  std::uint8_t classId[16];
  // Whether the stereo-input configuration is offered besides the mono-input one.
  bool stereoInput;
};

const ProductVariant& GetProductVariant() noexcept;

}  // namespace SOLVARAVOCODER
