#include "product/dsp/RoomSim.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Qor {

using Core::Block;
using Core::ProcessingSpec;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kMaxModDelay = 0.0013119533527696794;  // 0.45 m at 343 m/s

constexpr std::array<std::uint32_t, RoomSim::kNumTaps> kLayout = {
    120, 1635, 2564, 4210, 5946, 6879, 8795, 9666,  5144, 5644, 10203, 12020, 5311, 5541, 10903, 11988,
    64,  255,  3500, 4899, 7122, 8465, 4977, 12419, 5788, 9828, 1035,  3035,  7511, 8232, 9254,  6428};

constexpr std::array<float, RoomSim::kNumTaps> kLeftWeights = {
    0.0f, 0.025f, 0.0f, 0.1f, 0.0f, 0.2f, 0.0f, 0.3f, 0.325f, -0.35f, 0.375f, 0.4f, 0.15f, 0.2f, 0.25f, 0.3f,
    0.1f, 0.1f,   0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f, 0.1f,   0.1f,   0.1f,   0.1f, 0.1f,  0.1f, 0.1f,  0.1f};

constexpr std::array<float, RoomSim::kNumTaps> kRightWeights = {
    0.0125f, 0.0f,  0.05f, 0.0f,  0.15f, 0.0f, 0.25f, 0.0f, -0.325f, 0.35f, -0.375f,
    0.4f,    0.15f, 0.2f,  0.25f, 0.3f,  0.1f, 0.1f,  0.1f, 0.1f,    0.1f,  0.1f,
    0.1f,    0.1f,  0.1f,  0.1f,  0.1f,  0.1f, 0.1f,  0.1f, 0.1f,    0.1f};

// Lattice stages in order: true when the left line at `a` is updated first from the right
// line at `b` (La -= K*Rb, Rb += K*La); false for Ra -= K*Lb, Lb += K*Ra.
struct LatticeStage {
  bool leftFirst;
  std::uint8_t a;
  std::uint8_t b;
};
constexpr std::array<LatticeStage, 16> kLattice = {{{true, 3, 0},
                                                    {false, 2, 1},
                                                    {true, 7, 4},
                                                    {false, 6, 5},
                                                    {true, 11, 8},
                                                    {false, 10, 9},
                                                    {true, 15, 12},
                                                    {false, 14, 13},
                                                    {true, 19, 16},
                                                    {false, 18, 17},
                                                    {true, 21, 20},
                                                    {false, 23, 22},
                                                    {true, 25, 24},
                                                    {false, 27, 26},
                                                    {false, 29, 28},
                                                    {false, 31, 30}}};

}  // namespace

RoomSim::RoomSim()
    : Core::Processor(5, {}, {}), m_lineLeft(kLineLength, 0.0f), m_lineRight(kLineLength, 0.0f) {}

RoomSim::~RoomSim() = default;

ProcessingSpec RoomSim::Prepare(ProcessingSpec spec, const std::vector<double>& settings) {
  const ProcessingSpec working = m_foldDown.Prepare(spec, settings);
  m_modDelayLeft.Prepare({spec.sampleRate, 1, 1}, {kMaxModDelay});
  m_modDelayRight.Prepare({spec.sampleRate, 1, 1}, {kMaxModDelay});
  PrepareBase(5, working, {});
  const ProcessingSpec out = m_spread.Prepare(working, {static_cast<double>(spec.numChannels), 2.0, 3.0});
  UpdateLayout(m_parameterValues[0].empty() ? 0.0f : m_parameterValues[0][0]);
  Core::SizeBlock(m_workLeft, 1, 1);
  Core::SizeBlock(m_workRight, 1, 1);
  static const char* const kNames[5] = {"Room Size", "Decay", "Damp", "Mod Amount", "Mix"};
  for (std::size_t p = 0; p < 5; ++p) {
    m_parameterDescriptors[p] =
        Core::MakeDescriptor(kNames[p], "", Core::UnitFromNormalised, Core::UnitToNormalised, 0.0f, 1.0f);
  }
  m_mix = 0.0f;
  m_dampLeft = m_dampRight = 0.0f;
  m_dcInLeft = m_dcOutLeft = m_dcInRight = m_dcOutRight = 0.0f;
  m_dcCoefficient = 0.003f;
  m_modCount = 0;
  std::fill(m_lineLeft.begin(), m_lineLeft.end(), 0.0f);
  std::fill(m_lineRight.begin(), m_lineRight.end(), 0.0f);
  m_silent = true;
  return out;
}

void RoomSim::ResetFrom(const RoomSim& fresh) noexcept {
  const float size =
      m_parameterValues.empty() || m_parameterValues[0].empty() ? 0.0f : m_parameterValues[0][0];
  const std::uint32_t write = m_write;
  // Same spec, same shapes: every copy below stays within the capacity already held. The
  // base part (spec, parameter values, descriptors) is left as a repeated Prepare leaves it.
  m_foldDown = fresh.m_foldDown;
  m_spread = fresh.m_spread;
  m_modDelayLeft = fresh.m_modDelayLeft;
  m_modDelayRight = fresh.m_modDelayRight;
  m_workLeft = fresh.m_workLeft;
  m_workRight = fresh.m_workRight;
  m_lineLeft = fresh.m_lineLeft;
  m_lineRight = fresh.m_lineRight;
  m_mixTarget = fresh.m_mixTarget;
  m_damp = fresh.m_damp;
  m_feedback = fresh.m_feedback;
  m_lattice = fresh.m_lattice;
  m_modAmount = fresh.m_modAmount;
  m_mix = fresh.m_mix;
  m_dampLeft = fresh.m_dampLeft;
  m_dampRight = fresh.m_dampRight;
  m_dcInLeft = fresh.m_dcInLeft;
  m_dcOutLeft = fresh.m_dcOutLeft;
  m_dcInRight = fresh.m_dcInRight;
  m_dcOutRight = fresh.m_dcOutRight;
  m_dcCoefficient = fresh.m_dcCoefficient;
  m_modCount = fresh.m_modCount;
  m_silent = fresh.m_silent;
  m_write = write;
  UpdateLayout(size);
}

void RoomSim::UpdateLayout(float size) noexcept {
  // The layout is computed from the size limited to its range (NaN counts as 0).
  float s = size;
  if (!(s >= 0.0f)) s = 0.0f;
  if (s > 1.0f) s = 1.0f;
  const double r = m_spec.sampleRate / 44100.0;
  double n = std::floor(static_cast<double>(s) * 22000.0 * r + 422.0 * r) - 1.0;
  n = std::clamp(n, 1.0, static_cast<double>(kLineLength));
  m_length = static_cast<std::uint32_t>(n);
  const float q = static_cast<float>(m_length) / 13400.0f;
  for (std::size_t j = 0; j < kNumTaps; ++j) {
    const auto p = static_cast<std::uint32_t>(q * static_cast<float>(kLayout[j]));
    m_read[j] = std::min(p, m_length - 1);
  }
  // Every position stays inside the circular length, also when the room shrinks.
  m_write %= m_length;
  m_roomSize = size;
  m_effectiveSize = s;
}

Block* RoomSim::Process(Block* block) noexcept {
  const float size = m_parameterValues[0].empty() ? 0.0f : m_parameterValues[0][0];
  // A NaN size triggers one update (to the limited value), not one per block.
  const bool bothNaN = std::isnan(size) && std::isnan(m_roomSize);
  if (!(size == m_roomSize) && !bothNaN) UpdateLayout(size);

  Block* stereo = m_foldDown.Process(block);
  Core::Channel& left = (*stereo)[0];
  Core::Channel& right = (*stereo)[1];
  std::size_t i = 0;
  if (left.size() > 1 && CanPassSilently()) {
    // All but the last sample take the silent shortcut; the last one runs in full, so that
    // every member ends as the full steps would leave it.
    i = left.size() - 1;
    PassSilently(left, right, i);
  }
  for (; i < left.size(); ++i) {
    SetSampleParameters(i);
    Step(left[i], right[i]);
  }
  return m_spread.Process(stereo);
}

void RoomSim::SetSampleParameters(std::size_t i) noexcept {
  const float rateScale = static_cast<float>(m_spec.sampleRate / 44100.0);
  m_mixTarget = ParameterAt(4, i);
  const float damp = ParameterAt(2, i);
  m_damp = damp * damp * damp * 33.0f * rateScale;
  const float u = 0.8f * ParameterAt(1, i);
  float t = (m_effectiveSize > u && u > 0.799f) ? m_effectiveSize : u;
  if (t > 0.91f) t = 0.91f;
  m_feedback = 0.9f * t;
  m_lattice = std::min(1.125f * (0.2f * (1.0f - t) + 0.45f * m_feedback), 0.99f);
  m_modAmount = ParameterAt(3, i);
}

// A silent room stays silent while its mix is 0: with the lines, the feedback filters and the
// modulation delays holding zeros and the wet part 0, each step writes +0 everywhere, the
// output is the dry input (0 + x exactly as the full step computes it), and the modulation
// delays store -0, the feedback of an empty line. The check follows the full step's
// arithmetic, signs of zero included, for parameters that hold for the whole block.
bool RoomSim::CanPassSilently() const noexcept {
  for (std::size_t p = 1; p < 5; ++p) {
    if (m_parameterValues[p].size() > 1) return false;
  }
  if (!m_silent || ParameterAt(4, 0) != 0.0f) return false;
  for (float v : {m_mix, m_dampLeft, m_dampRight, m_dcOutLeft, m_dcOutRight}) {
    if (std::bit_cast<std::uint32_t>(v) != 0u) return false;
  }
  if (m_dcInLeft != 0.0f || m_dcInRight != 0.0f) return false;
  const float damp = ParameterAt(2, 0);
  const float d = damp * damp * damp * 33.0f * static_cast<float>(m_spec.sampleRate / 44100.0);
  if (!(d >= 0.0f) || !std::isfinite(d)) return false;
  const float u = 0.8f * ParameterAt(1, 0);
  float t = (m_effectiveSize > u && u > 0.799f) ? m_effectiveSize : u;
  if (t > 0.91f) t = 0.91f;
  if (!std::isfinite(0.9f * t)) return false;
  return true;
}

void RoomSim::PassSilently(Core::Channel& left, Core::Channel& right, std::size_t count) noexcept {
  for (std::size_t i = 0; i < count; ++i) {
    left[i] = 0.0f + (std::isfinite(left[i]) ? left[i] : 0.0f);
    right[i] = 0.0f + (std::isfinite(right[i]) ? right[i] : 0.0f);
  }
  if (ParameterAt(3, 0) > 0.0f) {
    m_modCount += count;
    m_modDelayLeft.Push(-0.0f, count);
    m_modDelayRight.Push(-0.0f, count);
  }
  const std::uint32_t n = m_length;
  const auto advance = static_cast<std::uint32_t>(count % n);
  for (std::uint32_t& p : m_read) p = p + advance >= n ? p + advance - n : p + advance;
  m_write = m_write + advance >= n ? m_write + advance - n : m_write + advance;
}

void RoomSim::Step(float& left, float& right) noexcept {
  // Inputs that are not numbers would circulate in the lines for good.
  const float a = std::isfinite(left) ? left : 0.0f;
  const float b = std::isfinite(right) ? right : 0.0f;
  float* lineL = m_lineLeft.data();
  float* lineR = m_lineRight.data();

  m_mix = (500.0f * m_mix + m_mixTarget) / 501.0f;
  const float wet = m_mix > 0.5f ? 1.0f : 2.0f * m_mix;
  const float dry = m_mix < 0.5f ? 1.0f : 2.0f - 2.0f * m_mix;

  float sumL = 0.0f;
  float sumR = 0.0f;
  for (std::size_t j = 0; j < kNumTaps; ++j) {
    sumL += kLeftWeights[j] * lineL[m_read[j]];
    sumR += kRightWeights[j] * lineR[m_read[j]];
  }
  const float outL = 0.75f * sumL + dry * a;
  const float outR = 0.75f * sumR + dry * b;

  const float d = m_damp;
  m_dampLeft = (wet * a + d * m_dampLeft) / (d + 1.0f);
  m_dampRight = (wet * b + d * m_dampRight) / (d + 1.0f);

  bool delaysFed = false;
  float fL = -(m_feedback * lineL[m_write] + m_dampLeft);
  float fR = -(m_feedback * lineR[m_write] + m_dampRight);

  if (m_modAmount > 0.0f) {
    // h, h/2, 2h and 3h share the period 4*pi: wrapping there keeps the modulation, and with
    // it the delay time, continuous.
    const double h = std::fmod(static_cast<double>(m_modCount) * 0.4 * kPi / m_spec.sampleRate, 4.0 * kPi);
    ++m_modCount;
    const float depth = (0.75f * m_effectiveSize + 0.25f) * m_modAmount;
    // One sine and cosine of h/2 give the others by angle doubling and addition (double
    // precision; the results are used in single precision).
    const double cHalf = std::cos(0.5 * h);
    const double sHalf = std::sin(0.5 * h);
    const double c1 = 2.0 * cHalf * cHalf - 1.0;
    const double s1 = 2.0 * sHalf * cHalf;
    const double c2 = 2.0 * c1 * c1 - 1.0;
    const double s2 = 2.0 * s1 * c1;
    const float ch = static_cast<float>(c1);
    const float ch2 = static_cast<float>(cHalf);
    const float c3h = static_cast<float>(c2 * c1 - s2 * s1);
    const float c2h = static_cast<float>(c2);
    const float s3h = static_cast<float>(s2 * c1 + c2 * s1);
    const float valueL = depth * 0.25f * (ch + ch2 + c3h + c2h);
    const float valueR = depth * 0.25f * (s3h - ch - ch2 - c2h);
    Core::ParameterBuffers& pl = m_modDelayLeft.GetParameterValues();
    Core::ParameterBuffers& pr = m_modDelayRight.GetParameterValues();
    const Core::ParameterDescriptor& dl = m_modDelayLeft.GetParameterDescriptors()[0];
    const Core::ParameterDescriptor& dr = m_modDelayRight.GetParameterDescriptors()[0];
    pl[0].resize(1);
    pr[0].resize(1);
    pl[0][0] = dl.fromNormalised(valueL, dl);
    pr[0][0] = dr.fromNormalised(valueR, dr);
    // The modulation delays hold only zeros as long as they are given zeros.
    delaysFed = fL != 0.0f || fR != 0.0f;
    fL = m_modDelayLeft.Step(fL);
    fR = m_modDelayRight.Step(fR);
    m_workLeft[0][0] = fL;
    m_workRight[0][0] = fR;
  }

  const float yL = fL - m_dcInLeft + m_dcOutLeft - m_dcCoefficient * m_dcOutLeft;
  m_dcInLeft = fL;
  m_dcOutLeft = yL;
  const float yR = fR - m_dcInRight + m_dcOutRight - m_dcCoefficient * m_dcOutRight;
  m_dcInRight = fR;
  m_dcOutRight = yR;
  lineL[m_write] = yL;
  lineR[m_write] = yR;
  m_silent =
      m_silent && !delaysFed && (std::bit_cast<std::uint32_t>(yL) | std::bit_cast<std::uint32_t>(yR)) == 0u;

  const float k = m_lattice;
  for (const LatticeStage& s : kLattice) {
    const std::uint32_t pa = m_read[s.a];
    const std::uint32_t pb = m_read[s.b];
    if (s.leftFirst) {
      lineL[pa] -= k * lineR[pb];
      lineR[pb] += k * lineL[pa];
    } else {
      lineR[pa] -= k * lineL[pb];
      lineL[pb] += k * lineR[pa];
    }
  }

  const std::uint32_t n = m_length;
  for (std::uint32_t& p : m_read) {
    if (++p >= n) p = 0;
  }
  if (++m_write >= n) m_write = 0;

  left = outL;
  right = outR;
}

}  // namespace Qor
