// What a VST3 module declares: its audio module classes and the framework's category code of
// a class's sub-categories.
#pragma once

#include <cstdint>
#include <string>

#include "pluginterfaces/base/funknown.h"

namespace Wexel::Audio::VST3Host {

// The product information's category code for a class's sub-categories text ("Fx|Reverb|...").
std::int32_t CategoryCodeOfSubCategories(const char* subCategories) noexcept;

// True when the module at path (a bundle or a library) declares a class with this identifier.
bool ModuleHasClass(const std::string& path, const Steinberg::FUID& classId);

}  // namespace Wexel::Audio::VST3Host
