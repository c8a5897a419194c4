// Kaleidrift model files written byte by byte as the file layout says (not by the reader's
// code), training examples turned into the model's cells, and a thread-safe capture of the
// model layer's messages.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "product/filter/KaleidriftModel.h"

namespace KaleidriftTest {

// Cells indexed [p][b][q].
using Cells = std::vector<std::vector<std::vector<std::vector<float>>>>;

struct ModelSpec {
  std::uint64_t n = 0, b = 0, m = 0;
  std::vector<float> offsets, scales;
  Cells cells;  // n x b x m lists
};

inline void PutU64(std::vector<unsigned char>& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

inline void PutF32(std::vector<unsigned char>& out, float f) {
  std::uint32_t bits;
  std::memcpy(&bits, &f, 4);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(bits >> (8 * i)));
}

inline std::vector<unsigned char> WriteModel(const ModelSpec& s) {
  std::vector<unsigned char> out = {'Q', 'o', 'K', 'n'};
  PutU64(out, 77);  // reserved
  PutU64(out, s.n);
  PutU64(out, s.b);
  PutU64(out, s.m);
  PutU64(out, 0);  // reserved
  for (std::size_t i = 0; i < s.offsets.size(); ++i) {
    PutF32(out, s.offsets[i]);
    PutF32(out, s.scales[i]);
  }
  for (const auto& pivot : s.cells)
    for (const auto& bin : pivot)
      for (const auto& list : bin) {
        PutU64(out, list.size());
        for (const float v : list) PutF32(out, v);
      }
  return out;
}

// The model of a training set: for each example and pivot p, every parameter's value goes into
// the cell of the bin into which the example's value of p falls (floor(x * P), the top value
// into the last bin). Bin P is written but empty unless `decoy` fills it.
inline ModelSpec FromExamples(const std::vector<std::vector<float>>& examples, std::uint64_t bins,
                              std::vector<float> offsets, std::vector<float> scales, float decoy = -1.0f) {
  ModelSpec s;
  s.n = s.m = offsets.size();
  s.b = bins + 1;
  s.offsets = std::move(offsets);
  s.scales = std::move(scales);
  s.cells.assign(s.n,
                 std::vector<std::vector<std::vector<float>>>(s.b, std::vector<std::vector<float>>(s.m)));
  for (const auto& ex : examples)
    for (std::size_t p = 0; p < s.n; ++p) {
      std::size_t bin = std::size_t(ex[p] * float(bins));
      if (bin >= bins) bin = bins - 1;
      for (std::size_t q = 0; q < s.m; ++q) s.cells[p][bin][q].push_back(ex[q]);
    }
  if (decoy >= 0.0f)
    for (std::size_t p = 0; p < s.n; ++p)
      for (std::size_t q = 0; q < s.m; ++q) s.cells[p][bins][q].push_back(decoy);
  return s;
}

// Lines handed to a C callback from any thread, kept in order; waits for them to arrive.
class LineCollector {
 public:
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
  }
  // True once `count` lines arrived (false after a minute: a hung worker).
  bool WaitForCount(std::size_t count) {
    return Wait([&] { return m_lines.size() >= count; });
  }
  // True once `count` lines beginning with prefix arrived (false after a minute).
  bool WaitFor(const std::string& prefix, int count = 1) {
    return Wait([&] {
      int seen = 0;
      for (const auto& line : m_lines) seen += line.rfind(prefix, 0) == 0;
      return seen >= count;
    });
  }

 protected:
  // The callback; its context is the collector.
  static void Collect(const char* line, void* context) {
    auto* self = static_cast<LineCollector*>(context);
    {
      std::lock_guard<std::mutex> lock(self->m_mutex);
      self->m_lines.push_back(line);
    }
    self->m_arrived.notify_all();
  }
  void* Context() { return this; }

 private:
  bool Wait(const std::function<bool()>& done) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_arrived.wait_for(lock, std::chrono::minutes(1), done);
  }

  std::mutex m_mutex;
  std::condition_variable m_arrived;
  std::vector<std::string> m_lines;
};

// Collects the model layer's messages while it lives.
class MessageCapture : public LineCollector {
 public:
  MessageCapture() { Qoravel::Kaleidrift::SetKaleidriftMessageSink(&Collect, Context()); }
  ~MessageCapture() { Qoravel::Kaleidrift::SetKaleidriftMessageSink(nullptr, nullptr); }
};

}  // namespace KaleidriftTest
