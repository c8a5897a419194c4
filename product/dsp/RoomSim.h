// Stereo room reverberator on a pair of long circular delay lines.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "product/dsp/Delay.h"
#include "product/dsp/Processor.h"
#include "product/dsp/StereoSum.h"

namespace Qor {

// Any channel count is folded to stereo, reverberated and spread back.
// Each line (left, right) has a circular length N set by "Room Size" (about 10 ms to 0.5 s)
// and is read at 32 positions spread over it; the weighted taps form the wet output. The
// write position takes the damped input plus the line's own output N samples back, scaled by
// -G ("Decay"), through a slowly modulated short delay ("Mod Amount") and a DC blocker; then
// sixteen lattice stages with coefficient K exchange content between the two lines in place.
// "Mix" crossfades dry and wet through a one-pole smoother. All parameters are 0..1; "Room
// Size" acts per block, the others per sample.
class RoomSim : public Core::Processor {
 public:
  static constexpr std::size_t kLineLength = 120000;
  static constexpr std::size_t kNumTaps = 32;

  RoomSim();
  ~RoomSim() override;

  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  Core::Block* Process(Core::Block* block) noexcept override;

  // The current layout: circular length of both lines, write position and read positions.
  std::uint32_t GetCircularLength() const noexcept { return m_length; }
  std::uint32_t GetWritePosition() const noexcept { return m_write; }
  const std::array<std::uint32_t, kNumTaps>& GetReadPositions() const noexcept { return m_read; }
  // Takes over the state of a freshly prepared room of the same spec without allocating, the
  // way a repeated Prepare resets it: lines and filters cleared, the write position kept and
  // the layout recomputed for the current "Room Size".
  void ResetFrom(const RoomSim& fresh) noexcept;
  // Delay time (s) last given to the left or right modulated delay of the feedback path.
  float GetModulationDelayTime(bool right) const noexcept {
    const Core::ParameterBuffers& p = (right ? m_modDelayRight : m_modDelayLeft).GetParameterValues();
    return p.empty() || p[0].empty() ? 0.0f : p[0][0];
  }

 private:
  void UpdateLayout(float size) noexcept;
  void SetSampleParameters(std::size_t i) noexcept;
  void Step(float& left, float& right) noexcept;
  bool CanPassSilently() const noexcept;
  void PassSilently(Core::Channel& left, Core::Channel& right, std::size_t count) noexcept;

  StereoSum m_foldDown;
  StereoToN m_spread;
  Delay m_modDelayLeft;
  Delay m_modDelayRight;
  Core::Block m_workLeft;
  Core::Block m_workRight;

  std::vector<float> m_lineLeft;
  std::vector<float> m_lineRight;
  std::uint32_t m_length = 0;
  std::uint32_t m_write = 0;
  std::array<std::uint32_t, kNumTaps> m_read{};
  float m_roomSize = 0.0f;       // last value the layout followed, as given
  float m_effectiveSize = 0.0f;  // the same, limited to 0..1

  float m_mixTarget = 0.0f;
  float m_damp = 0.0f;
  float m_feedback = 0.0f;
  float m_lattice = 0.0f;
  float m_modAmount = 0.0f;

  float m_mix = 0.0f;
  float m_dampLeft = 0.0f;
  float m_dampRight = 0.0f;
  float m_dcInLeft = 0.0f;
  float m_dcOutLeft = 0.0f;
  float m_dcInRight = 0.0f;
  float m_dcOutRight = 0.0f;
  float m_dcCoefficient = 0.0f;
  std::uint64_t m_modCount = 0;
  // Every line value is +0 and the modulation delays hold zeros: set when they are cleared,
  // dropped by the first other write.
  bool m_silent = true;
};

}  // namespace Qor
