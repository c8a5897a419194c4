// Texts between the framework (UTF-8) and the VST3 interfaces (UTF-16).
#pragma once

#include <cstddef>

#include "pluginterfaces/vst/vsttypes.h"

namespace WexelExt::VST3Plugin {

// Converts UTF-8 into a terminated UTF-16 field of `capacity` units, truncated without
// splitting a surrogate pair. A null text gives an empty field.
void CopyUtf8ToUtf16(const char* text, Steinberg::Vst::TChar* field, std::size_t capacity);

template <std::size_t N>
void CopyUtf8ToUtf16(const char* text, Steinberg::Vst::TChar (&field)[N]) {
  CopyUtf8ToUtf16(text, field, N);
}

// Copies a char8 field (PClassInfo and friends), truncated and always terminated.
void CopyText(const char* text, char* field, std::size_t capacity);

}  // namespace WexelExt::VST3Plugin
