// The text lines the synthesizer prints ("PrimeContent", cache progress, errors). They go to
// the standard error stream, the process's debug output, unless a sink is installed (tests and
// tools capture them).
#pragma once

#include <string_view>

namespace Qor::Synth {

using MessageSink = void (*)(std::string_view text, void* user);

// Installs a sink for every later message of the process; null restores the standard error stream.
void SetMessageSink(MessageSink sink, void* user) noexcept;
void PrintMessage(std::string_view text) noexcept;

}  // namespace Qor::Synth
