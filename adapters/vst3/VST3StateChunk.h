// The component's state in the host's stream: a 4-byte little-endian length L, then L
// bytes of compact XML text ending in a zero byte.
#pragma once

#include <cstdint>
#include <vector>

#include "pluginterfaces/base/ibstream.h"
#include "serialization/XmlDataObject.h"

namespace WexelExt::VST3Plugin {

// The largest text a chunk may announce; anything longer is damage, not a state.
inline constexpr std::int32_t kMaxStateChunkBytes = 64 * 1024 * 1024;

// Prints the document compactly and writes length and text. kResultFalse when it cannot
// be printed.
Steinberg::tresult WriteStateChunk(Steinberg::IBStream* stream,
                                   const Wexel::Serialization::CXmlDataObject& document);
// Reads a chunk's text, its last byte forced to zero. kInvalidArgument when the length is
// not positive, exceeds the cap or the bytes left in the stream, or the text cannot be
// read whole.
Steinberg::tresult ReadStateChunk(Steinberg::IBStream* stream, std::vector<char>& text);

}  // namespace WexelExt::VST3Plugin
