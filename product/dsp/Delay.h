// Fractional delay line.
#pragma once

#include "product/dsp/Processor.h"

namespace Qor {

// Delays every channel by "Delay Time" seconds (per sample), interpolating linearly between
// the two neighbouring whole delays. The buffer holds one sample more than the longest
// delay needs, so the older neighbour of the longest delay is never the sample just written.
// A delay of 0 returns the input.
class Delay : public Core::Processor {
 public:
  Delay();
  ~Delay() override;

  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;

  // Samples held per channel.
  std::size_t GetBufferLength() const noexcept { return m_length; }

  // Process on a block of one channel and one sample, returning the delayed sample.
  float Step(float sample) noexcept;
  // Stores count copies of value in every channel, as count Process calls would, without
  // reading: for callers that know the output is not needed.
  void Push(float value, std::size_t count) noexcept;

 private:
  std::vector<std::vector<float>> m_buffers;
  std::size_t m_length = 1;
  std::size_t m_write = 0;
};

}  // namespace Qor
