// Feed-forward compressor: the static gain law with ratio, threshold and soft knee, and the
// compressor graph that feeds it a doubly smoothed envelope of its own input.
#pragma once

#include <memory>
#include <vector>

#include "product/dsp/DAAGContainer.h"
#include "product/dsp/Processor.h"

namespace Qor {

// Two inputs: 0 the signal (stored, passed back unchanged), 1 its envelope. At input 1 the
// stored signal is scaled by 10^(g/20), g the gain in dB for the envelope level x in dB:
//   x >= T + W/2:        g = (x - T) / R + T - x
//   T - W/2 < x < T+W/2: g = (x - T + W/2)^2 (1/R - 1) / (2W)
//   else:                g = 0
// Parameters: "Ratio" (1.."Maximum Ratio"), "Threshold" (dB, -48..0), "Soft Knee" (dB, 0..24).
class FFCompressorComputer : public Core::Processor {
 public:
  explicit FFCompressorComputer(double maximumRatio = 8.0);
  ~FFCompressorComputer() override;
  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;
  std::uint64_t GetNumInputs() const override;

  // Gain in dB for an envelope level in dB (single precision).
  static float GainDb(float levelDb, float ratio, float threshold, float knee) noexcept;

 private:
  // A level under which every sample is below the knee while the threshold and knee hold for
  // the block; 0 otherwise.
  double QuietLevel() const noexcept;

  Core::Block m_stored;
};

// Graph: input -> splitter; splitter -> computer (signal) and -> follower -> follower ->
// computer (envelope). Parameters: "Attack Time", "Release Time" (both followers), "Ratio",
// "Threshold", "Soft Knee". The inner graph is rebuilt, with fresh state, at every Prepare.
class FFCompressor : public Core::Processor {
 public:
  FFCompressor();
  ~FFCompressor() override;
  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;
  void ParametersChanged() override;

  const Core::DAAGContainer& Graph() const noexcept { return m_graph; }

 private:
  Core::DAAGContainer m_graph;
  std::shared_ptr<Core::DAAGNode> m_computer;
  std::shared_ptr<Core::DAAGNode> m_follower1;
  std::shared_ptr<Core::DAAGNode> m_follower2;
  std::shared_ptr<Core::DAAGNode> m_splitter;
};

}  // namespace Qor
