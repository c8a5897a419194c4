/*
 * Multiplies a signal by a gain derived from its own envelope and adds a room, in either order.
 * Process copies the dry input to m_work, where the detector turns it into an envelope and the
 * expander turns that into gains, while the audio itself stays in the block. Prepare sets the
 * inner processors' fixed values, and ParametersChanged passes on the adjustable ones, so it has
 * to run after the owner writes new values.
 */
#include "product/dsp/ExpanderTraces.h"

#include "product/dsp/Gain.h"

#include <algorithm>
#include <cmath>

namespace Qor {

using Core::Block;
using Core::ProcessingSpec;

EnvelopeExpander::EnvelopeExpander(double smoothingCutoff)
    : Core::Processor(1, {{"Smoothing Cutoff Frequency", "Hz"}}, {smoothingCutoff}) {}

EnvelopeExpander::~EnvelopeExpander() = default;

ProcessingSpec EnvelopeExpander::Prepare(ProcessingSpec spec, const std::vector<double>& settings) {
  PrepareBase(1, spec, settings);
  const ProcessingSpec out = m_smoother.Prepare(spec, {m_settings[0]});
  m_parameterDescriptors[0] =
      Core::MakeDescriptor("Expand", "", Core::UnitFromNormalised, Core::UnitToNormalised, 0.0f, 1.0f);
  return out;
}

Block* EnvelopeExpander::Process(Block* block) noexcept {
  for (Core::Channel& channel : *block) {
    for (std::size_t i = 0; i < channel.size(); ++i) {
      const float b = ParameterAt(0, i);
      // The max sets a floor of sqrt(1 - b * b) under the gain: with b = 0.6 quiet passages get
      // sqrt(0.4 * 1.6) = 0.8, while an envelope of 1 gets about 1.26.
      channel[i] = std::sqrt(std::max(channel[i], 1.0f - b) * (1.0f + b));
    }
  }
  return m_smoother.Process(block);
}

namespace {

// These values index the room's parameter buffers, so their order has to match the order in which
// RoomSim defines its parameters.
enum RoomParam : std::size_t { kRoomSize = 0, kDecay = 1, kDamp = 2, kModAmount = 3, kMix = 4 };
enum OwnParam : std::size_t { kInvertOrder = 0, kExpand = 1, kTracesAmount = 2, kTracesTone = 3 };

float First(const std::vector<float>& b) noexcept { return b.empty() ? 0.0f : b[0]; }

// Channels or samples without a matching gain keep their value.
void MultiplyInto(Block& target, const Block& gains) noexcept {
  const std::size_t channels = std::min(target.size(), gains.size());
  for (std::size_t c = 0; c < channels; ++c) {
    const std::size_t n = std::min(target[c].size(), gains[c].size());
    MultiplyValues(target[c].data(), target[c].data(), gains[c].data(), n);
  }
}

}  // namespace

ExpanderTraces::ExpanderTraces() : Core::Processor(4, {}, {}), m_gain(20.0) {}

ExpanderTraces::~ExpanderTraces() = default;

ProcessingSpec ExpanderTraces::Prepare(ProcessingSpec spec, const std::vector<double>& settings) {
  PrepareBase(4, spec, settings);
  Core::SizeBlock(m_work, spec.numChannels, spec.maxBlockSize);
  ProcessingSpec working = m_detector.Prepare(spec, {});
  working = m_gain.Prepare(working, {20.0});
  working = m_room.Prepare(working, {});
  auto unit = [](const char* name) {
    return Core::MakeDescriptor(name, "", Core::UnitFromNormalised, Core::UnitToNormalised, 0.0f, 1.0f);
  };
  m_parameterDescriptors[kInvertOrder] = unit("Invert Order");
  // Taken from the gain stage, whose Prepare has to come first because it creates this descriptor.
  m_parameterDescriptors[kExpand] = m_gain.GetParameterDescriptors()[0];
  m_parameterDescriptors[kTracesAmount] = unit("Traces Amount");
  m_parameterDescriptors[kTracesTone] = unit("Traces Tone");

  Core::ParameterBuffers& room = m_room.GetParameterValues();
  // ParametersChanged never writes these two room values, so they hold until the next Prepare.
  room[kDecay].assign(1, 0.7f);
  room[kModAmount].assign(1, 0.1f);
  m_room.ParametersChanged();
  Core::ParameterBuffers& detector = m_detector.GetParameterValues();
  // Single values for attack and release let the follower take its block-wide path.
  detector[0].assign(1, 10.0f);
  detector[1].assign(1, 100.0f);
  m_detector.ParametersChanged();
  return working;
}

// The equal spec matters: assigning vectors of matching size reuses the storage already there.
void ExpanderTraces::ResetFrom(const ExpanderTraces& fresh) noexcept {
  m_room.ResetFrom(fresh.m_room);
  m_gain = fresh.m_gain;
  m_detector = fresh.m_detector;
  m_work = fresh.m_work;
}

void ExpanderTraces::ParametersChanged() {
  Core::ParameterBuffers& room = m_room.GetParameterValues();
  // Size and mix move together: an amount of 0.8 sets both to 0.4. Amount and tone use the first
  // value of their buffers, whereas "Expand" is forwarded whole and may vary per sample.
  const float amount = 0.5f * First(m_parameterValues[kTracesAmount]);
  room[kMix].assign(1, amount);
  room[kRoomSize].assign(1, amount);
  room[kDamp].assign(1, First(m_parameterValues[kTracesTone]));
  m_room.ParametersChanged();
  Core::ParameterBuffers& gain = m_gain.GetParameterValues();
  gain[0].assign(m_parameterValues[kExpand].begin(), m_parameterValues[kExpand].end());
  m_gain.ParametersChanged();
}

Block* ExpanderTraces::Process(Block* block) noexcept {
  const std::size_t channels = std::min(block->size(), m_work.size());
  for (std::size_t c = 0; c < m_work.size(); ++c) {
    if (c < channels) {
      m_work[c].assign((*block)[c].begin(), (*block)[c].end());
    } else {
      // Channels the block lacks are emptied, so that the detector and gain stage do not run on
      // samples of an earlier block.
      m_work[c].clear();
    }
  }
  // Runs before the branch because the room may overwrite the block; both orders need the envelope
  // of the dry input.
  m_detector.Process(&m_work);
  if (First(m_parameterValues[kInvertOrder]) >= 0.5f) {
    Block* out = m_room.Process(block);
    m_gain.Process(&m_work);
    MultiplyInto(*out, m_work);
    return out;
  }
  m_gain.Process(&m_work);
  // Here the gains act on the room's input only, so its tail decays unscaled; in the inverted
  // order the tail is scaled too.
  MultiplyInto(*block, m_work);
  return m_room.Process(block);
}

}  // namespace Qor
