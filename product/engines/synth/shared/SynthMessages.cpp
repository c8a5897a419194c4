#include "product/engines/synth/shared/SynthMessages.h"

#include <atomic>
#include <cstdio>

namespace Qor::Synth {

namespace {
std::atomic<MessageSink> gSink{nullptr};
std::atomic<void*> gUser{nullptr};
}  // namespace

void SetMessageSink(MessageSink sink, void* user) noexcept {
  gSink.store(nullptr, std::memory_order_release);
  gUser.store(user, std::memory_order_release);
  gSink.store(sink, std::memory_order_release);
}

void PrintMessage(std::string_view text) noexcept {
  const MessageSink sink = gSink.load(std::memory_order_acquire);
  if (sink) {
    sink(text, gUser.load(std::memory_order_acquire));
    return;
  }
  // Without a sink only a build with the debug-output switch on prints them.
  if (WEXEL_DEBUG_OUTPUT) std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace Qor::Synth
