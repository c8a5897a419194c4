// The component's state in the host's stream: a 4-byte little-endian length L, then L
// bytes of compact XML text ending in a zero byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "plugin/AudioPluginState.h"
#include "pluginterfaces/base/ibstream.h"
#include "serialization/XmlDataObject.h"

namespace WexelExt::VST3Plugin {

// Prints the document compactly and writes length and text, whatever its size. kResultFalse
// when it cannot be printed or written.
Steinberg::tresult WriteStateChunk(Steinberg::IBStream* stream,
                                   const Wexel::Serialization::CXmlDataObject& document);
// Reads a chunk's text, its last byte forced to zero. kInvalidArgument when the length is
// not positive, exceeds the bound or the bytes left in the stream, or the text cannot be
// read whole. Memory grows with the bytes read, not with the length a chunk announces.
Steinberg::tresult ReadStateChunk(Steinberg::IBStream* stream, std::vector<char>& text,
                                  std::size_t maxBytes = Wexel::Audio::Plugin::kMaxStateTextBytes);

}  // namespace WexelExt::VST3Plugin
