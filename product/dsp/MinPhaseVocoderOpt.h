// Channel-vocoder filter bank of 25 fixed band-pass bands (100 Hz .. 21 kHz). Input 0 (the
// carrier) is split into bands, each flattened by its own envelope and stored for the block;
// input 1 (the modulator) is split the same way, its band envelopes are read at frequencies
// scaled by the formant shift and multiply the stored carrier bands, whose sum is the output.
// Each band is two cascaded constant-peak band-passes; each envelope two cascaded
// anti-aliased rectifier + attack/release one-pole stages. Single precision, eight bands to a
// vector: the band-passes as trapezoidal state-variable sections, whose rounding stays small at
// low frequencies where a direct-form biquad's does not, and the rectifier's mean of F over two
// samples of one sign taken as |r + p| / 2, free of the difference that cancels.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "product/dsp/Processor.h"
#include "product/dsp/Static2PoleFilters.h"

namespace Qor {

// Settings (take effect at Prepare): "Envelope Attack" (ms, 50), "Envelope Release" (ms, 70),
// "Exponential Attack Release Factor Per Band (Use Values <= 1.0)" (0.95, times scale by it
// per band), "Base Q Value" (1), "Q Addition" (5), "Q Addition Exponent" (0.9),
// "Anti Thump Offset" (0.00125, floor of the carrier envelope), "Out Gain" (1),
// "Slight High Pass On/Off" (0; above 0.5 the two lowest bands count half).
// Parameter 0: formant shift in semitones, smoothed by a 60 Hz low-pass; positive values read
// each band's envelope at a lower frequency.
class MinPhaseVocoderOpt : public Core::Processor {
 public:
  static constexpr std::size_t kNumBands = 25;
  static const std::array<double, kNumBands>& CentreFrequencies() noexcept;

  MinPhaseVocoderOpt();
  ~MinPhaseVocoderOpt() override;
  Core::ProcessingSpec Prepare(Core::ProcessingSpec spec, const std::vector<double>& settings) override;
  // Input index 0: reads the carrier, leaves the buffers untouched. Input index 1: replaces the
  // modulator by the vocoder output. Call the carrier first in every block.
  Core::Block* Process(Core::Block* block) noexcept override;

  // Runs the band kernels at the vector layer's active level (the default), or at its plain
  // scalar level when disabled; both give the same results.
  void SetWideKernel(bool enabled) noexcept;

  // Vector lanes of a channel pair, so that 50 bands fill seven vectors: each channel's bands
  // 0..23 take three vectors of their own (its lowest eight the first), and the top band of
  // both shares the seventh (lanes 48 and 52; the others silent).
  static constexpr std::size_t kLanes = 56;
  static constexpr std::size_t Lane(std::size_t channel, std::size_t band) noexcept {
    return band + 1 < kNumBands ? channel * (kNumBands - 1) + band : 2 * (kNumBands - 1) + channel * 4;
  }

  // Band filters and envelope stages of a channel pair and one input, structure of arrays.
  struct alignas(64) Bank {
    float d[kLanes], c2[kLanes], c3[kLanes];  // section coefficients (both sections alike)
    float gain[kLanes];  // (1 / Q)^2 for the two sections, negative on every other band from the second
    float attack[kLanes], release[kLanes];
    float i1a[kLanes], i2a[kLanes];            // section 1 states
    float i1b[kLanes], i2b[kLanes];            // section 2 states
    float p1[kLanes], o1[kLanes], z1[kLanes];  // stage 1: input, output, integrator
    float p2[kLanes], o2[kLanes], z2[kLanes];  // stage 2
    float band[kLanes];                        // band values of the last sample
    float env[kLanes];                         // envelopes of the last sample
  };

 private:
  // One sample of a pair's x[0] and x[1] (or its first channel's x[0]); a carrier row given
  // receives the flattened band values.
  using Kernel = void (*)(Bank& bank, const float* x, float* carrierRow, float floor) noexcept;

  template <bool kUpToHalf>
  void ChooseKernelsFor() noexcept;
  void ChooseKernels() noexcept;
  void UpdateFormantTaps(float q) noexcept;
  void FormantFactors(std::size_t n) noexcept;
  void SumBands(const float* row, const float* env, float low, float& sum0, float& sum1) const noexcept;
  void ProcessStereo(Core::Block& block, std::size_t input, std::size_t length) noexcept;
  void ProcessChannels(Core::Block& block, std::size_t channels, std::size_t input,
                       std::size_t length) noexcept;

  bool m_wide = true;
  bool m_coefficientsUpToHalf = false;  // every envelope coefficient at most 1/2
  Kernel m_runSingle = nullptr;
  Kernel m_runPair = nullptr;
  using BandSums = void (*)(const float* row, const float* env, float low, float& sum0, float& sum1);
  BandSums m_sumOwnBands = nullptr;
  // Whole blocks of a stereo pair: the carrier's rows, and the voice while no band reads
  // another's envelope.
  using CarrierBlock = void (*)(Bank& bank, const float* in0, const float* in1, float* rows, std::size_t n,
                                float floor) noexcept;
  using VoiceBlock = void (*)(Bank& bank, float* io0, float* io1, const float* rows, std::size_t n,
                              float floor, float low, float gain) noexcept;
  CarrierBlock m_carrierBlock = nullptr;
  VoiceBlock m_voiceBlock = nullptr;

  std::size_t m_channels = 0;
  std::vector<Bank> m_banks;                  // channel pair * 2 + input
  std::vector<std::vector<float>> m_carrier;  // per channel pair: kLanes values per sample
  Static2PoleLowPass m_formantSmoother;
  Core::Block m_formant;  // one channel: frequency factor per sample

  // Modulator taps for the current factor: band m reads upper/lower with these weights.
  float m_tapFactor = 0.0f;
  bool m_tapsValid = false;
  bool m_tapsIdentity = false;
  std::array<std::uint8_t, kNumBands> m_upper{};
  std::array<std::uint8_t, kNumBands> m_lower{};
  std::array<float, kNumBands> m_upperWeight{};
  std::array<float, kNumBands> m_lowerWeight{};

  // Settings captured at Prepare.
  float m_antiThump = 0.00125f;
  float m_outGain = 1.0f;
  bool m_highPass = false;
};

}  // namespace Qor
