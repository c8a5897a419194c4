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

// Owns one folder for its lifetime and deletes it with its contents at the end. Path() is empty
// when the folder could not be made, so callers test for that before they build file names from
// it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "synthtest.XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
    // buffer.
    if (mkdtemp(pattern.data())) m_path = pattern;
  }
  ~TempDir() {
    // With an error code, a failed removal is dropped instead of thrown out of the destructor.
    std::error_code ec;
    if (!m_path.empty()) std::filesystem::remove_all(m_path, ec);
  }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

// Collects every message printed while it lives (thread-safe).
class MessageCapture {
 public:
  // The sink gets this object's address, so the capture must stay where it was built.
  MessageCapture() { Qor::Synth::SetMessageSink(&Sink, this); }
  ~MessageCapture() { Qor::Synth::SetMessageSink(nullptr, nullptr); }

  std::vector<std::string> Lines() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
  }
  int Count(std::string_view text) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(std::count(m_lines.begin(), m_lines.end(), std::string(text)));
  }
  int CountPrefix(std::string_view prefix) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // rfind from position 0 can match only at the start of the line.
    return int(std::count_if(m_lines.begin(), m_lines.end(),
                             [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
  }

 private:
  static void Sink(std::string_view text, void* user) {
    auto* self = static_cast<MessageCapture*>(user);
    std::lock_guard<std::mutex> lock(self->m_mutex);
    // Copies the text, since a view does not own its characters.
    self->m_lines.emplace_back(text);
  }
  mutable std::mutex m_mutex;
  std::vector<std::string> m_lines;
};

}  // namespace SynthTest
