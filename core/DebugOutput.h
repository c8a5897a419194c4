// The debug output: one process-wide sink of problem lines, stderr by default.
// Tests replace the sink to capture what a component reports.
#pragma once

namespace Wexel::System {

// Receives one line, without its line feed.
using DebugSink = void (*)(const char* line, void* context);

// Hands text to the sink as one line (a trailing line feed is dropped). Not for the
// audio thread: a sink may write to a file or take a lock.
void OutputDebugLine(const char* text);

// Installs sink (null restores stderr) and returns the previous one through the
// out-parameters when they are given.
void SetDebugSink(DebugSink sink, void* context, DebugSink* previous = nullptr,
                  void** previousContext = nullptr);

}  // namespace Wexel::System
