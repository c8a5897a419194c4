#include "core/DebugOutput.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <type_traits>

namespace Wexel::System {
namespace {

void WriteToStderr(const char* line, void*) {
  std::fprintf(stderr, "%s\n", line);
  std::fflush(stderr);
}

void Discard(const char*, void*) {}

// The build's debug-output switch picks where lines go when no sink is installed.
constexpr DebugSink kDefaultSink = WEXEL_DEBUG_OUTPUT ? &WriteToStderr : &Discard;

struct SinkState {
  std::mutex lock;
  DebugSink sink = kDefaultSink;
  void* context = nullptr;
};

// Constant-initialised and with nothing to destroy, so lines from destructors of other statics
// still find it; held in the library's own data, not on the heap, so that a module which is
// unloaded takes it along instead of leaving it behind for every load.
static_assert(std::is_trivially_destructible_v<SinkState>);
constinit SinkState g_state;

SinkState& State() { return g_state; }

}  // namespace

void OutputDebugLine(const char* text) {
  if (!text) text = "";
  const std::size_t length = std::strlen(text);
  SinkState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (length > 0 && text[length - 1] == '\n') {
    const std::string line(text, length - 1);
    state.sink(line.c_str(), state.context);
    return;
  }
  state.sink(text, state.context);
}

void SetDebugSink(DebugSink sink, void* context, DebugSink* previous, void** previousContext) {
  SinkState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (previous) *previous = state.sink == kDefaultSink ? nullptr : state.sink;
  if (previousContext) *previousContext = state.context;
  state.sink = sink ? sink : kDefaultSink;
  state.context = sink ? context : nullptr;
}

}  // namespace Wexel::System
