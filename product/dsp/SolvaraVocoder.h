// The vocoder processor graph: the carrier shaped by the voice, plus the voice's transients.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "product/dsp/DAAGContainer.h"
#include "product/dsp/DAAGMixers.h"
#include "product/dsp/DAAGProcessorSelector.h"
#include "product/dsp/DAAGSplitter.h"
#include "product/dsp/ExpanderTraces.h"
#include "product/dsp/FFCompressor.h"
#include "product/dsp/Gain.h"
#include "product/dsp/HFTransientBypass.h"
#include "product/dsp/MinPhaseVocoderOpt.h"
#include "product/dsp/Processor.h"

namespace Qor {

// Input 0 is the carrier, input 1 the voice; the input-1 call returns the output. Both are
// halved on entry. Graph (node: processor):
//   0 splitter -> 2 expander traces -> 3 filter bank A or B (carrier on port 0, voice on 1)
//   -> 4 compressor (bypassable) -> 5 drive gain -> 6 mixer (gain 1)
//   0 splitter -> 1 high-frequency transient bypass -> 6 mixer (gain d)
// Parameters: 0 formant shift (semitones), 1 "High Frequency Bypass", 2 "Unvoiced Bypass",
// 3 "Expand", 4 "Expander Post", 5 "Traces Amount", 6 "Traces Tone", 7 "Vocoder Mode",
// 8 "Drive", 9 "Compressor Bypass"; ParametersChanged maps them onto the nodes.
//
// A second, never processed copy of the graph is prepared alongside: a repeated Prepare with
// an unchanged spec (the engine's algorithm or voice-pair change, on the audio thread) resets
// the graph from it without allocating, to the state a full Prepare would give.
class SolvaraVocoder : public Core::Processor {
 public:
  static constexpr std::size_t kNumNodes = 7;

  SolvaraVocoder();
  ~SolvaraVocoder() override;

  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;
  void ParametersChanged() override;
  std::uint64_t GetNumInputs() const override { return 2; }

  // Inspection of the running graph.
  Core::DAAGContainer& GetGraph() noexcept { return m_graph.container; }
  const std::shared_ptr<Core::DAAGNode>& GetNode(std::size_t i) const noexcept { return m_graph.nodes[i]; }
  const FFCompressor& GetCompressor() const noexcept { return *m_graph.compressor; }
  const SmoothedGainDB& GetDriveGain() const noexcept { return *m_graph.drive; }
  const MinPhaseVocoderOpt& GetFilterBank(std::size_t i) const noexcept {
    return i == 0 ? *m_graph.bankA : *m_graph.bankB;
  }

 private:
  struct Graph {
    Core::DAAGContainer container;
    std::shared_ptr<MinPhaseVocoderOpt> bankA;
    std::shared_ptr<MinPhaseVocoderOpt> bankB;
    std::shared_ptr<FFCompressor> compressor;
    std::shared_ptr<SmoothedGainDB> drive;
    std::array<std::shared_ptr<Core::DAAGNode>, kNumNodes> nodes;
  };

  static void Build(Graph& g);
  static void SetSegments(Graph& g) noexcept;
  static void SetFixedValues(Graph& g);
  static void ResetFrom(Graph& g, const Graph& fresh) noexcept;

  Graph m_graph;
  Graph m_fresh;
  bool m_built = false;
  Core::ProcessingSpec m_preparedSpec;
};

}  // namespace Qor
