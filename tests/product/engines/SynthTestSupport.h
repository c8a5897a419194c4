// Fixtures shared by the synthesizer tests: a private temporary folder and a capture of the
// synthesizer's printed messages.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "product/engines/synth/shared/SynthMessages.h"

namespace SynthTest {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "synthtest.XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Collects every message printed while it lives (thread-safe).
class MessageCapture {
 public:
  MessageCapture() { Qor::Synth::SetMessageSink(&Sink, this); }
  ~MessageCapture() { Qor::Synth::SetMessageSink(nullptr, nullptr); }

  std::vector<std::string> Lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  int Count(std::string_view text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return int(std::count(lines_.begin(), lines_.end(), std::string(text)));
  }
  int CountPrefix(std::string_view prefix) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return int(std::count_if(lines_.begin(), lines_.end(),
                             [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
  }

 private:
  static void Sink(std::string_view text, void* user) {
    auto* self = static_cast<MessageCapture*>(user);
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->lines_.emplace_back(text);
  }
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace SynthTest
