// Downward expander combined with a short room reverberation (the "traces").
#pragma once

#include "product/dsp/EnvelopeFollower.h"
#include "product/dsp/Processor.h"
#include "product/dsp/RoomSim.h"
#include "product/dsp/Static2PoleFilters.h"

namespace Qor {

// Gain stage of the expander: for an envelope e and depth b ("Expand", 0..1) the gain is
// sqrt(max(e, 1 - b) * (1 + b)), then smoothed by a two-pole low-pass at "Smoothing Cutoff
// Frequency". b = 0 gives unity for envelopes up to 1; b = 1 gives sqrt(2e), unity at 0.5.
// Turns the envelope buffers into gains in place.
class EnvelopeExpander : public Core::Processor {
 public:
  explicit EnvelopeExpander(double smoothingCutoff = 20.0);
  ~EnvelopeExpander() override;

  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;

 private:
  Static2PoleLowPass m_smoother;
};

// The input's envelope (attack 10 ms, release 100 ms) drives the expander; the room
// (decay 0.7, modulation 0.1) takes half of "Traces Amount" as its size and its mix and
// "Traces Tone" as its damping. By default the expander comes first; with "Invert Order" the
// room's output is expanded, still with the gain of the dry input's envelope.
// Parameters (0..1): "Invert Order", "Expand", "Traces Amount", "Traces Tone".
class ExpanderTraces : public Core::Processor {
 public:
  ExpanderTraces();
  ~ExpanderTraces() override;

  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;
  void ParametersChanged() override;

  const RoomSim& GetRoom() const noexcept { return m_room; }
  // Takes over the state of a freshly prepared instance of the same spec without allocating,
  // as a repeated Prepare would leave it (parameter values kept).
  void ResetFrom(const ExpanderTraces& fresh) noexcept;

 private:
  RoomSim m_room;
  EnvelopeExpander m_gain;
  EnvelopeFollower m_detector;
  Core::Block m_work;
};

}  // namespace Qor
