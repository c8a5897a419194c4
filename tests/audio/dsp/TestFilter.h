// A small filter for the bypass tests: every output channel is the matching input
// channel (the last one for extra outputs) times a gain, delayed by a pure delay of
// L samples, plus a constant bias (a signal that does not come from the input).
// Latency and tail are L. It counts the calls it gets.
#pragma once

#include <vector>

#include "audio/dsp/BaseCoreDSPFilter.h"

namespace TestFilters {

using namespace Wexel::Audio::DSP;

class CGainDelayFilter : public CBaseCoreDSPFilter {
 public:
  CGainDelayFilter(int inputs, int outputs, int delay, float gain, float bias = 0.0f)
      : m_info(inputs, outputs), m_delay(delay), m_gain(gain), m_bias(bias) {
    m_latency = delay;
    m_tailSize = delay;
  }

  IFilter* Clone() const override { return nullptr; }
  const IConstFilterProductInfo* GetProductInfo() const override { return &m_product; }
  const IProcessInfo* GetProcessInfo() const override { return &m_info; }

  void SetProcessingFlag(bool bypassed) override {
    ++processingFlagCalls;
    CBaseCoreDSPFilter::SetProcessingFlag(bypassed);
  }
  bool ProcessSilentInput(const FilterProcessData& data) noexcept override {
    ++silentCalls;
    return CBaseCoreDSPFilter::ProcessSilentInput(data);
  }
  void SetDelay(int delay) {
    m_delay = delay;
    m_latency = delay;
    m_tailSize = delay;
    for (auto& line : m_lines) line.assign(std::size_t(delay) + 1, 0.0f);
    m_position = 0;
  }

  int processingFlagCalls = 0;
  int silentCalls = 0;
  int blocks = 0;

 protected:
  void OnPrepare(const FilterSetup&, bool) override {
    m_lines.assign(std::size_t(m_info.GetOutputs().GetCount()),
                   std::vector<float>(std::size_t(m_delay) + 1, 0.0f));
  }
  void OnReset() override {
    for (auto& line : m_lines) std::fill(line.begin(), line.end(), 0.0f);
    m_position = 0;
  }
  void ProcessBlock(const FilterProcessData& data) noexcept override {
    ++blocks;
    const int outputs = data.outputs->GetCount();
    const int inputs = data.inputs ? data.inputs->GetCount() : 0;
    const int size = m_delay + 1;
    int position = m_position;
    // Last channel first: in place, output 0 may be the buffer every output reads.
    for (int c = std::min(outputs, int(m_lines.size())) - 1; c >= 0; --c) {
      const IAudioStream* in = inputs > 0 ? &data.inputs->GetAt(std::min(c, inputs - 1)) : nullptr;
      const float* s = in && !in->IsSilent() ? in->GetReadSamples() : nullptr;
      const int stride = in ? in->GetStride() : 0;
      IAudioStream& out = data.outputs->GetAt(c);
      float* d = out.GetWriteSamples();
      const int ostride = out.GetStride();
      std::vector<float>& line = m_lines[std::size_t(c)];
      position = m_position;
      for (int i = 0; i < data.sampleCount; ++i) {
        const float x = s ? s[i * stride] : 0.0f;  // read before the in-place write
        line[std::size_t(position)] = x;
        const int read = (position + 1) % size;  // m_delay samples ago
        d[i * ostride] = m_gain * line[std::size_t(read)] + m_bias;
        position = read;
      }
    }
    m_position = position;
  }

 private:
  CProcessInfo m_info;
  CFilterProductInfo m_product{"Test", "Gain delay"};
  int m_delay;
  float m_gain;
  float m_bias;
  std::vector<std::vector<float>> m_lines;
  int m_position = 0;
};

}  // namespace TestFilters
