// Texts of the VST3 interfaces (UTF-16) as the framework's (UTF-8).
#pragma once

#include <cstddef>
#include <string>

#include "pluginterfaces/vst/vsttypes.h"

namespace Wexel::Audio::VST3Host {

// Up to the terminator or `capacity` units, whichever comes first; null gives "".
std::string ToUtf8(const Steinberg::Vst::TChar* text, std::size_t capacity = std::size_t(-1));

}  // namespace Wexel::Audio::VST3Host
