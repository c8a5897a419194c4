// The text lines the synthesizer prints ("PrimeContent", cache progress, errors). Unless a
// sink is installed (tests and tools capture them), they go to the standard error stream in
// builds with the debug-output switch on and nowhere in the others.
#pragma once

#include <string_view>

namespace Qor::Synth {

using MessageSink = void (*)(std::string_view text, void* user);

// Installs a sink for every later message of the process; null restores the default.
void SetMessageSink(MessageSink sink, void* user) noexcept;
void PrintMessage(std::string_view text) noexcept;

}  // namespace Qor::Synth
