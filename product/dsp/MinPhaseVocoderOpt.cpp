/*
 * Imposes the band envelopes of a voice on a carrier. Each block takes two Process calls: input 0,
 * the carrier, fills m_carrier with band values and m_formant with frequency factors; input 1, the
 * voice, then updates its envelopes and is overwritten by the weighted sum of the carrier bands.
 * Channels are handled in pairs, with one filter bank for each pair and input, and both channels'
 * lanes lie in the same bank. Prepare designs the bands and picks the kernels, and the filter
 * state then carries over between blocks.
 */
#include "product/dsp/MinPhaseVocoderOpt.h"

#include "product/dsp/BiquadCoefficients.h"
#include "product/dsp/simd/Simd.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <utility>

namespace Qor {

namespace {

constexpr std::size_t K = MinPhaseVocoderOpt::kLanes;
constexpr std::size_t kBands = MinPhaseVocoderOpt::kNumBands;

// The order must stay ascending, as UpdateFormantTaps finds neighbouring bands by binary search in
// this table.
constexpr std::array<double, kBands> kCentres = {
    100,     200,     300,     400,    500,      600,     720,  864,  1036.8,
    1244.2,  1493,    1791.59, 2149.9, 2579.89,  3095.87, 3715, 4458, 5349.66,
    6419.59, 7703.51, 9244.21, 11093,  13311.67, 15974,   21000};

#define QOR_SIMD_KERNEL "product/dsp/MinPhaseVocoderKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

// One-pole coefficient g / (1 + g) for a time constant in ms; an infinite cutoff follows at once.
double EnvelopeCoefficient(double ms, double rate) {
  // 50 ms means a cutoff of 20 Hz, which at 48 kHz gives a coefficient of about 0.0013. At 0 ms
  // the cutoff is infinite, its tangent is a NaN and the result is 1.
  const double fc = 1000.0 / ms;
  const double g = std::tan(std::numbers::pi * fc / rate);
  const double k = g / (1.0 + g);
  return std::isfinite(k) ? k : 1.0;
}

using Lanes = std::array<std::array<std::uint8_t, kBands>, 2>;
// Loops over this table visit the bands of a channel in order, however Lane arranges them in
// memory.
constexpr Lanes kLaneOf = [] {
  Lanes lanes{};
  for (std::size_t c = 0; c < 2; ++c)
    for (std::size_t m = 0; m < kBands; ++m)
      lanes[c][m] = static_cast<std::uint8_t>(MinPhaseVocoderOpt::Lane(c, m));
  return lanes;
}();

bool StateIsFinite(const MinPhaseVocoderOpt::Bank& b, std::size_t channel) {
  // One NaN or infinity makes the whole sum non-finite, so a single test covers all the values
  // added. Adding in double keeps large but finite floats from overflowing.
  double sum = 0.0;
  for (const std::size_t k : kLaneOf[channel])
    sum += double(b.i1a[k]) + b.i2a[k] + b.i1b[k] + b.i2b[k] + b.p1[k] + b.z1[k] + b.p2[k] + b.z2[k];
  return std::isfinite(sum);
}

// One channel of a pair starts again from silence; the other keeps its state.
void ResetState(MinPhaseVocoderOpt::Bank& b, std::size_t channel) {
  for (float* a : {b.i1a, b.i2a, b.i1b, b.i2b, b.p1, b.o1, b.z1, b.p2, b.o2, b.z2, b.band, b.env})
    for (const std::size_t k : kLaneOf[channel]) a[k] = 0.0f;
}

}  // namespace

const std::array<double, MinPhaseVocoderOpt::kNumBands>& MinPhaseVocoderOpt::CentreFrequencies() noexcept {
  return kCentres;
}

MinPhaseVocoderOpt::MinPhaseVocoderOpt()
    : Processor(1,
                {{"Envelope Attack", "ms"},
                 {"Envelope Release", "ms"},
                 {"Exponential Attack Release Factor Per Band (Use Values <= 1.0)", ""},
                 {"Base Q Value", ""},
                 {"Q Addition", ""},
                 {"Q Addition Exponent", ""},
                 {"Anti Thump Offset", ""},
                 {"Out Gain", ""},
                 {"Slight High Pass On/Off", ""}},
                {50.0, 70.0, 0.95, 1.0, 5.0, 0.9, 0.00125, 1.0, 0.0}) {
  SetWideKernel(true);
}

MinPhaseVocoderOpt::~MinPhaseVocoderOpt() = default;

void MinPhaseVocoderOpt::SetWideKernel(bool enabled) noexcept {
  m_wide = enabled;
  ChooseKernels();
}

template <bool kUpToHalf>
void MinPhaseVocoderOpt::ChooseKernelsFor() noexcept {
  if (m_wide) {
    m_runSingle = QOR_SIMD_CHOOSE(Run1<kUpToHalf>);
    m_runPair = QOR_SIMD_CHOOSE(Run2<kUpToHalf>);
    m_sumOwnBands = QOR_SIMD_CHOOSE(SumOwnBands);
    m_carrierBlock = QOR_SIMD_CHOOSE(CarrierBlock<kUpToHalf>);
    m_voiceBlock = QOR_SIMD_CHOOSE(VoiceBlock<kUpToHalf>);
  } else {
    m_runSingle = simd_scalar::Run1<kUpToHalf>;
    m_runPair = simd_scalar::Run2<kUpToHalf>;
    m_sumOwnBands = simd_scalar::SumOwnBands;
    m_carrierBlock = simd_scalar::CarrierBlock<kUpToHalf>;
    m_voiceBlock = simd_scalar::VoiceBlock<kUpToHalf>;
  }
}

void MinPhaseVocoderOpt::ChooseKernels() noexcept {
  // The flag is known only at run time, but the kernels take it as a template argument. This must
  // run again whenever m_wide or m_coefficientsUpToHalf changes, or the pointers would still
  // follow the old choice.
  if (m_coefficientsUpToHalf)
    ChooseKernelsFor<true>();
  else
    ChooseKernelsFor<false>();
}

Core::ProcessingSpec MinPhaseVocoderOpt::Prepare(Core::ProcessingSpec spec,
                                                 const std::vector<double>& settings) {
  PrepareBase(1, spec, settings);
  const double rate = spec.sampleRate;
  m_channels = spec.numChannels;
  const std::size_t pairs = (m_channels + 1) / 2;

  // Each sample has a row of K floats per pair; three channels make two pairs.
  m_carrier.assign(pairs, std::vector<float>(spec.maxBlockSize * K, 0.0f));

  // Band design: constant 0 dB peak band-passes whose Q grows towards the top band, each the
  // bilinear transform of s / Q / (s^2 + s / Q + 1) prewarped at its centre. A band at or above
  // Nyquist would be unstable: it stays silent.
  Bank proto;
  // The filter state starts silent, and a lane that no band maps to keeps zero coefficients, so it
  // cannot affect the test over all K lanes below.
  std::memset(&proto, 0, sizeof proto);
  const double factor = m_settings[2];
  for (std::size_t k = 0; k < kBands; ++k) {
    // With a factor below 1 higher bands react faster: 0.95^24 is about 0.29, so a 50 ms attack
    // shrinks to about 14.6 ms in the top band.
    const double m = std::pow(factor, static_cast<double>(k));
    const auto attack = static_cast<float>(EnvelopeCoefficient(m_settings[0] * m, rate));
    const auto release = static_cast<float>(EnvelopeCoefficient(m_settings[1] * m, rate));
    float d = 0.0f, c2 = 0.0f, c3 = 0.0f, gain = 0.0f;
    if (kCentres[k] < 0.5 * rate) {
      // With the default settings Q is 1 in the lowest band and about 5.8 in the top one, where k
      // / 25 is 0.96.
      const double q = m_settings[3] + m_settings[4] * std::pow(static_cast<double>(k) / 25.0, m_settings[5]);
      const double g = std::tan(std::numbers::pi * kCentres[k] / rate);
      const double damping = g * (g + 1.0 / q);
      const double c1 = 1.0 / (1.0 + damping);
      d = static_cast<float>(damping * c1);
      c2 = static_cast<float>(g * c1);
      c3 = static_cast<float>(g * g * c1);
      // Odd bands are inverted, and the gain falls with the square of Q: a Q of 2 gives 0.25.
      gain = static_cast<float>((k % 2 == 1 ? -1.0 : 1.0) / (q * q));
    }
    for (const auto& lanes : kLaneOf) {
      const std::size_t l = lanes[k];
      proto.attack[l] = attack;
      proto.release[l] = release;
      proto.d[l] = d;
      proto.c2[l] = c2;
      proto.c3[l] = c3;
      proto.gain[l] = gain;
    }
  }
  m_banks.assign(pairs * 2, proto);
  // A coefficient reaches 0.5 when the cutoff is a quarter of the sample rate, at 48 kHz a time of
  // about 0.083 ms. One band faster than that is enough to select the other kernels.
  m_coefficientsUpToHalf = true;
  for (std::size_t l = 0; l < K; ++l)
    m_coefficientsUpToHalf = m_coefficientsUpToHalf && proto.attack[l] <= 0.5f && proto.release[l] <= 0.5f;
  ChooseKernels();

  m_formantSmoother.Prepare({rate, 1, spec.maxBlockSize}, {60.0});
  Core::SizeBlock(m_formant, 1, spec.maxBlockSize);
  m_tapsValid = false;

  // A floor of 0 would divide a silent band by 0.
  m_antiThump = m_settings[6] > 0.0
                    ? std::max(static_cast<float>(m_settings[6]), std::numeric_limits<float>::min())
                    : std::numeric_limits<float>::min();
  m_outGain = static_cast<float>(m_settings[7]);
  m_highPass = m_settings[8] > 0.5;
  return spec;
}

void MinPhaseVocoderOpt::UpdateFormantTaps(float q) noexcept {
  m_tapFactor = q;
  // A NaN is unequal to itself, so its taps are not marked valid and are worked out again for the
  // next sample.
  m_tapsValid = q == q;
  m_tapsIdentity = true;
  for (std::size_t m = 0; m < kBands; ++m) {
    // Band m reads the envelope at its centre times q. With q = 0.75 the 200 Hz band looks at 150
    // Hz, halfway between 100 and 200 Hz, so both weights are 0.5.
    const float target = static_cast<float>(kCentres[m]) * q;
    // The target is rounded to float, so at q = 1 it can land just above its own centre in double.
    // The search then returns the next band, which is why the identity test also accepts a weight
    // of 1 on the lower one.
    const auto it = std::lower_bound(kCentres.begin(), kCentres.end(), static_cast<double>(target));
    std::size_t upper;
    std::size_t lower;
    if (it == kCentres.end()) {
      upper = kBands - 1;
      lower = kBands - 2;
    } else {
      upper = static_cast<std::size_t>(it - kCentres.begin());
      lower = upper > 0 ? upper - 1 : upper;
    }
    float span = static_cast<float>(kCentres[upper]) - static_cast<float>(kCentres[lower]);
    // The two bands coincide only for targets up to 100 Hz, where both are band 0. The weights
    // then apply to the same envelope and add up to 1, so it is read unscaled.
    if (span == 0.0f) span = 1.0f;
    const float w = (static_cast<float>(kCentres[upper]) - target) / span;
    m_upper[m] = static_cast<std::uint8_t>(upper);
    m_lower[m] = static_cast<std::uint8_t>(lower);
    m_upperWeight[m] = 1.0f - w;
    m_lowerWeight[m] = w;
    // Band m reads exactly its own envelope (w = 0 on itself, or w = 1 on itself below).
    const bool own = (upper == m && w == 0.0f) || (lower == m && w == 1.0f);
    m_tapsIdentity = m_tapsIdentity && own;
  }
}

// The smoothed formant shift of the block as a frequency factor per sample.
void MinPhaseVocoderOpt::FormantFactors(std::size_t n) noexcept {
  std::vector<float>& factor = m_formant[0];
  factor.resize(n);
  const std::vector<float>& shift = m_parameterValues[0];
  for (std::size_t i = 0; i < n; ++i)
    factor[i] = shift.size() >= n && shift.size() != 1 ? shift[i] : (shift.empty() ? 0.0f : shift[0]);
  m_formantSmoother.Process(&m_formant);
  // The smoothed shift is mostly constant: one exponential per distinct value.
  std::uint32_t lastBits = 0;
  float lastFactor = 0.0f;
  bool haveLast = false;
  for (std::size_t i = 0; i < n; ++i) {
    // Comparing bits lets a repeated NaN count as the same value, which a float comparison would
    // not.
    const auto bits = std::bit_cast<std::uint32_t>(factor[i]);
    if (!haveLast || bits != lastBits) {
      // A shift of 12 gives 0.5, so each band takes its envelope from an octave below and the
      // formants move up an octave.
      lastFactor = std::exp2(-factor[i] / 12.0f);
      lastBits = bits;
      haveLast = true;
    }
    factor[i] = lastFactor;
  }
}

// Sums in band order; two channels' sums side by side.
inline void MinPhaseVocoderOpt::SumBands(const float* row, const float* env, float low, float& sum0,
                                         float& sum1) const noexcept {
  if (m_tapsIdentity) {
    // No formant shift: each band's own envelope, as the interpolation gives it.
    m_sumOwnBands(row, env, low, sum0, sum1);
    return;
  }
  const auto& lane0 = kLaneOf[0];
  const auto& lane1 = kLaneOf[1];
  float s0 = 0.0f, s1 = 0.0f;
  for (std::size_t m = 0; m < kBands; ++m) {
    const float wu = m_upperWeight[m];
    const float wl = m_lowerWeight[m];
    const std::size_t u = m_upper[m];
    const std::size_t l = m_lower[m];
    float p0 = row[lane0[m]] * (wu * env[lane0[u]] + wl * env[lane0[l]]);
    float p1 = row[lane1[m]] * (wu * env[lane1[u]] + wl * env[lane1[l]]);
    // These are the 100 and 200 Hz bands, halved when the slight high-pass is on.
    if (m < 2) {
      p0 *= low;
      p1 *= low;
    }
    s0 += p0;
    s1 += p1;
  }
  sum0 = s0;
  sum1 = s1;
}

// The stereo case, with everything that stays the same over the block held outside the sample
// loop and the output gain applied as each sample is written.
void MinPhaseVocoderOpt::ProcessStereo(Core::Block& block, std::size_t input, std::size_t length) noexcept {
  float* in0 = block[0].data();
  float* in1 = block[1].data();
  Bank& bank = m_banks[input];
  float* rows = m_carrier[0].data();
  const Kernel run = m_runPair;
  const float floor = m_antiThump;
  if (input == 0) {
    m_carrierBlock(bank, in0, in1, rows, length, floor);
    return;
  }
  const std::vector<float>& factor = m_formant[0];
  const float low = m_highPass ? 0.5f : 1.0f;
  const float gain = m_outGain;
  if (length > 0) {
    // The taps are set from the first factor before the rest of the block is compared with it. A
    // constant factor with identity taps needs just one kernel call; a moving or shifted one goes
    // through the loop below.
    if (!m_tapsValid || factor[0] != m_tapFactor) UpdateFormantTaps(factor[0]);
    const bool held = std::all_of(factor.begin(), factor.begin() + static_cast<std::ptrdiff_t>(length),
                                  [q = m_tapFactor](float f) { return f == q; });
    if (held && m_tapsIdentity) {
      m_voiceBlock(bank, in0, in1, rows, length, floor, low, gain);
      return;
    }
  }
  for (std::size_t i = 0; i < length; ++i) {
    const float q = factor[i];
    if (!m_tapsValid || q != m_tapFactor) UpdateFormantTaps(q);
    // A bad sample becomes 0 before it reaches the filters, whose recursive state would carry it
    // on.
    const float x[2] = {std::isfinite(in0[i]) ? in0[i] : 0.0f, std::isfinite(in1[i]) ? in1[i] : 0.0f};
    run(bank, x, nullptr, floor);
    float sum0, sum1;
    SumBands(rows + i * K, bank.env, low, sum0, sum1);
    const float v0 = std::isfinite(sum0) ? sum0 : 0.0f;
    const float v1 = std::isfinite(sum1) ? sum1 : 0.0f;
    in0[i] = v0 * gain;
    in1[i] = v1 * gain;
  }
}

// Any other channel count: channels go through the kernel in pairs (an odd last one alone), the
// gain applied after.
void MinPhaseVocoderOpt::ProcessChannels(Core::Block& block, std::size_t channels, std::size_t input,
                                         std::size_t length) noexcept {
  const std::vector<float>& factor = m_formant[0];
  const float low = m_highPass ? 0.5f : 1.0f;
  for (std::size_t i = 0; i < length; ++i) {
    if (input == 1) {
      const float q = factor[i];
      if (!m_tapsValid || q != m_tapFactor) UpdateFormantTaps(q);
    }
    for (std::size_t c = 0; c < channels; c += 2) {
      const std::size_t count = std::min<std::size_t>(2, channels - c);
      float x[2] = {0.0f, 0.0f};
      for (std::size_t j = 0; j < count; ++j) {
        const float sample = block[c + j][i];
        x[j] = std::isfinite(sample) ? sample : 0.0f;
      }
      // Banks are ordered by pair, then input. As c is even, channels 2 and 3 use bank 2 for the
      // carrier and bank 3 for the voice.
      Bank& bank = m_banks[c + input];
      float* row = m_carrier[c / 2].data() + i * K;
      // The carrier call stores the flattened band values; the buffer stays as it is.
      (count == 2 ? m_runPair : m_runSingle)(bank, x, input == 0 ? row : nullptr, m_antiThump);
      if (input == 0) continue;
      float sum0, sum1;
      SumBands(row, bank.env, low, sum0, sum1);
      block[c][i] = std::isfinite(sum0) ? sum0 : 0.0f;
      if (count == 2) block[c + 1][i] = std::isfinite(sum1) ? sum1 : 0.0f;
    }
  }
  if (input == 1) {
    for (std::size_t c = 0; c < channels; ++c)
      for (std::size_t i = 0; i < length; ++i) block[c][i] *= m_outGain;
  }
}

Core::Block* MinPhaseVocoderOpt::Process(Core::Block* block) noexcept {
  const std::int64_t input = m_inputIndex;
  if ((input != 0 && input != 1) || block->empty() || m_formant.empty()) return block;
  const std::size_t channels = std::min(block->size(), m_channels);
  const std::size_t n = std::min<std::size_t>((*block)[0].size(), m_spec.maxBlockSize);

  if (input == 0) {
    FormantFactors(n);
    // Channels the carrier does not bring stay silent.
    for (std::size_t c = channels; c < m_channels; ++c) {
      // Without this, rows left from an earlier block would sound again under the voice.
      std::vector<float>& rows = m_carrier[c / 2];
      for (std::size_t i = 0; i < rows.size(); i += K)
        for (const std::size_t k : kLaneOf[c % 2]) rows[i + k] = 0.0f;
    }
  }

  // The voice cannot run past the factors made by the last carrier call; samples beyond them are
  // left as they came.
  const std::size_t length = std::min(n, m_formant[0].size());
  if (channels == 2)
    ProcessStereo(*block, static_cast<std::size_t>(input), length);
  else
    ProcessChannels(*block, channels, static_cast<std::size_t>(input), length);

  for (std::size_t c = 0; c < m_channels; ++c) {
    Bank& bank = m_banks[(c / 2) * 2 + static_cast<std::size_t>(input)];
    // Testing after the block means that a state gone bad does not reach the next one, and only
    // the affected channel restarts.
    if (!StateIsFinite(bank, c % 2)) ResetState(bank, c % 2);
  }

  return block;
}

}  // namespace Qor
