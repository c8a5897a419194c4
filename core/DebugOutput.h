// The debug output: one process-wide sink of problem lines. Without an installed sink they
// go to stderr in builds with the debug-output switch on (debug builds) and nowhere in the
// others, so that a user's host prints none. Tests replace the sink to capture them.
#pragma once

namespace Wexel::System {

// Receives one line, without its line feed.
using DebugSink = void (*)(const char* line, void* context);

// Hands text to the sink as one line (a trailing line feed is dropped). Not for the
// audio thread: a sink may write to a file or take a lock.
void OutputDebugLine(const char* text);

// Installs sink (null restores the build's default) and returns the previous one through the
// out-parameters when they are given.
void SetDebugSink(DebugSink sink, void* context, DebugSink* previous = nullptr,
                  void** previousContext = nullptr);

}  // namespace Wexel::System
