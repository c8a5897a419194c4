#include "product/engines/synth/analysis/SynthAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "product/dsp/simd/Simd.h"
#include "product/engines/common/MathConstants.h"
#include "product/engines/synth/analysis/SynthSpectral.h"

namespace Qor::Synth {

namespace {

std::vector<float> HannWindow(int n) {
  std::vector<float> w(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) w[std::size_t(j)] = float(0.5 - 0.5 * std::cos(kTwoPi * double(j) / double(n)));
  return w;
}

// Moves the first `count` values of v down by `by` positions.
inline void ShiftDown(float* v, int count, int by) noexcept {
  std::memmove(v, v + by, sizeof(float) * std::size_t(count));
}

// Bin index trunc(f / width + 0.5), or -1 when f is not a usable frequency.
inline int BinOf(double f, double width) noexcept {
  const double b = f / width + 0.5;
  if (!(b >= 0.0 && b < 1.0e9)) return -1;
  return int(b);
}

// The sign changes of q[0..a) where an exact zero keeps the sign before it (the first sample
// counting as one change): a count in order, for the frames the wide count cannot take.
int CrossingsWithZeros(const float* q, int a) noexcept {
  int previous = 0;
  int crossings = 0;
  for (int j = 0; j < a; ++j) {
    const int sign = q[j] > 0.0f ? 1 : (q[j] < 0.0f ? -1 : previous);
    if (sign != previous) ++crossings;
    previous = sign;
  }
  return crossings;
}

#define QOR_SIMD_KERNEL "product/engines/synth/analysis/SynthAnalysisKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

}  // namespace

// ---- InputAnalyser ----

InputAnalyser::InputAnalyser(int frameSize)
    : m_frame(frameSize < 3 ? 3 : frameSize),
      m_hop(m_frame / 3),
      m_offset(m_frame - m_hop),
      m_pos(m_offset),
      m_queue(2 * std::size_t(m_frame)),
      m_zcFrame(2 * std::size_t(m_frame)),
      m_envFrame(2 * std::size_t(m_frame)),
      m_zcAcc(2 * std::size_t(m_frame)),
      m_envAcc(2 * std::size_t(m_frame)),
      m_window(HannWindow(m_frame)) {
  m_reach = (m_frame + m_hop - 1) / m_hop;
  m_left.assign(std::size_t(m_reach * m_hop + m_frame), 0.0f);
}

void InputAnalyser::Reset() noexcept {
  for (auto* v : {&m_queue, &m_zcFrame, &m_envFrame, &m_zcAcc, &m_envAcc, &m_left})
    std::fill(v->begin(), v->end(), 0.0f);
  m_pos = m_offset;
  m_behind = false;
}

void InputAnalyser::Skip(int n, const float* input) noexcept {
  const auto moveOnly = QOR_SIMD_CHOOSE(MoveOnly);
  int i = 0;
  while (i < n) {
    const int m = std::min(n - i, m_frame - m_pos);
    moveOnly(input + i, m_queue.data() + m_pos, m);
    i += m;
    m_pos += m;
    if (m_pos == m_frame) {
      m_pos = m_offset;
      MoveOn();
      m_behind = true;
    }
  }
}

void InputAnalyser::MoveOn() noexcept {
  const std::size_t hop = std::size_t(m_hop);
  ShiftDown(m_left.data(), int(std::size_t(m_reach - 1) * hop), m_hop);
  std::memcpy(m_left.data() + std::size_t(m_reach - 1) * hop, m_queue.data(), sizeof(float) * hop);
  ShiftDown(m_queue.data(), m_frame - m_hop, m_hop);
}

// An accumulator entry comes in at 0 and takes the values of m_reach frames in turn before it
// leaves as output, so from zero accumulators the last m_reach frames leave them, and the output
// frames, as every frame did. Frames before a reset are zeros here, whose values add nothing.
void InputAnalyser::CatchUp() noexcept {
  m_behind = false;
  const std::size_t kept = std::size_t(m_reach * m_hop);
  std::memcpy(m_left.data() + kept, m_queue.data(), sizeof(float) * std::size_t(m_frame - m_hop));
  std::fill(m_zcAcc.begin(), m_zcAcc.end(), 0.0f);
  std::fill(m_envAcc.begin(), m_envAcc.end(), 0.0f);
  // The last frame is the last hop kept and the queue; each one before it starts a hop earlier.
  for (int k = m_reach - 1; k >= 0; --k)
    AnalyseFrame(m_left.data() + kept - std::size_t(k + 1) * std::size_t(m_hop));
}

void InputAnalyser::Process(int n, const float* input, float* zeroCrossing, float* envelope) noexcept {
  if (m_behind) CatchUp();
  const auto moveRun = QOR_SIMD_CHOOSE(MoveRun);
  // Up to the next frame end the samples only move: runs of plain copies.
  int i = 0;
  while (i < n) {
    const int m = std::min(n - i, m_frame - m_pos);
    // A non-finite sample would stay in the accumulators for a whole frame: count it as 0.
    moveRun(input + i, m_queue.data() + m_pos, m_zcFrame.data() + (m_pos - m_offset), zeroCrossing + i,
            m_envFrame.data() + (m_pos - m_offset), envelope + i, m);
    i += m;
    m_pos += m;
    if (m_pos == m_frame) {
      m_pos = m_offset;
      Analyse();
    }
  }
}

void InputAnalyser::Analyse() noexcept {
  AnalyseFrame(m_queue.data());
  MoveOn();
}

void InputAnalyser::AnalyseFrame(const float* q) noexcept {
  const int a = m_frame;
  float sum = 0.0f;
  int crossings = QOR_SIMD_CHOOSE(CrossingsAndSum)(q, a, &sum);
  if (crossings < 0) crossings = CrossingsWithZeros(q, a);
  const float zc = float(crossings) * (4.0f / float(a)) / 3.0f;
  const float env = sum * (8.0f / float(a)) / 3.0f;
  const auto spread = QOR_SIMD_CHOOSE(Spread);
  spread(m_zcAcc.data(), m_zcFrame.data(), m_window.data(), a, m_hop, zc);
  spread(m_envAcc.data(), m_envFrame.data(), m_window.data(), a, m_hop, env);
}

// ---- SpectralFreeze ----

SpectralFreeze::SpectralFreeze(double sampleRate)
    : m_rate(sampleRate),
      m_binWidth(sampleRate / kFrame),
      m_pos(kFrame - kHop),
      m_queue(2 * kFrame),
      m_outFrame(2 * kFrame),
      m_spectrum(2 * kFrame),
      m_phase(kFrame),
      m_acc(2 * kFrame),
      m_window(HannWindow(kFrame)),
      m_capturedMag(kFrame),
      m_capturedFreq(kFrame),
      m_freezeMag(kFrame),
      m_freezeFreq(kFrame),
      m_analysisMag(kFrame),
      m_analysisFreq(kFrame),
      m_scratch(std::size_t(AnalyseFrameScratchSize(kFrame))),
      m_history(std::size_t(kHistory + kFrame)) {
  PrepareFftTables(kFrame);
}

void SpectralFreeze::Process(bool capture, bool bypass, int n, const float* input, float* output) noexcept {
  // Buffers that overlap other than exactly: the per-sample path.
  if (input && output && input != output && input < output + n && output < input + n) {
    ProcessPlain(capture, bypass, n, input, output);
    return;
  }
  constexpr float kStep = 1.0f / float(kFade);
  int i = 0;
  while (i < n) {
    // Up to the next hop the fade direction is fixed; a gain at its end stays there, and the
    // samples then mix with one weight pair, eight at a time.
    const int m = std::min(n - i, kFrame - m_pos);
    const bool fadingOut = !m_frozen || m_bypass;
    float* queue = m_queue.data() + m_pos;
    const float* frame = m_outFrame.data() + (m_pos - (kFrame - kHop));
    if ((fadingOut && m_gain == 0.0f) || (!fadingOut && m_gain == 1.0f)) {
      const float g = m_gain;
      const float h = 1.0f - g;
      const float* in = input ? input + i : nullptr;
      float* out = output ? output + i : nullptr;
      QOR_SIMD_CHOOSE(FreezeRun)(in, queue, frame, out, m, g, h);
    } else {
      for (int j = 0; j < m; ++j) {
        m_gain = fadingOut ? std::max(m_gain - kStep, 0.0f) : std::min(m_gain + kStep, 1.0f);
        float x = input ? input[i + j] : 0.0f;
        if (!std::isfinite(x)) x = 0.0f;
        queue[j] = x;
        const float y = m_gain * frame[j] + (1.0f - m_gain) * x;
        if (output) output[i + j] = y;
      }
    }
    i += m;
    m_pos += m;
    if (m_pos == kFrame) {
      m_pos = kFrame - kHop;
      Hop(capture, bypass);
    }
  }
}

void SpectralFreeze::ProcessPlain(bool capture, bool bypass, int n, const float* input,
                                  float* output) noexcept {
  constexpr float kStep = 1.0f / float(kFade);
  for (int i = 0; i < n; ++i) {
    if (!m_frozen || m_bypass)
      m_gain = std::max(m_gain - kStep, 0.0f);
    else
      m_gain = std::min(m_gain + kStep, 1.0f);
    float x = input ? input[i] : 0.0f;
    if (!std::isfinite(x)) x = 0.0f;
    m_queue[std::size_t(m_pos)] = x;
    const float y = m_gain * m_outFrame[std::size_t(m_pos - (kFrame - kHop))] + (1.0f - m_gain) * x;
    if (output) output[i] = y;
    if (++m_pos == kFrame) {
      m_pos = kFrame - kHop;
      Hop(capture, bypass);
    }
  }
}

void SpectralFreeze::Hop(bool capture, bool bypass) noexcept {
  std::memcpy(m_history.data() + m_historyEnd, m_queue.data() + (kFrame - kHop), sizeof(float) * kHop);
  m_historyEnd = (m_historyEnd + kHop) % kHistory;
  if (capture && !m_previousCapture) Capture();
  m_previousCapture = capture;
  m_bypass = bypass;

  if (m_frozen && !m_bypass) {
    std::fill(m_spectrum.begin(), m_spectrum.end(), 0.0f);
    const double delta = double(kHop) * kTwoPi / double(kFrame);
    for (int j = 0; j < kBins; ++j) {
      const float mag = m_freezeMag[std::size_t(j)];
      const float freq = m_freezeFreq[std::size_t(j)];
      // Checked again at use: the arrays are writable from outside.
      if (!(mag >= 0.0f && mag <= kMaxMagnitude) || !(freq >= 0.0f && double(freq) <= m_rate * 0.5)) continue;
      float ph = m_phase[std::size_t(j)];
      ph = float(double(ph) + (double(freq) - double(j) * m_binWidth) / m_binWidth * kTwoPi / 4.0 +
                 double(j) * delta);
      if (!std::isfinite(ph)) ph = 0.0f;
      double e = std::trunc(double(ph) / kPi);
      if (std::fmod(e, 2.0) != 0.0) e += e < 0.0 ? -1.0 : 1.0;
      ph = float(double(ph) - e * kPi);
      m_phase[std::size_t(j)] = ph;
      m_spectrum[2 * std::size_t(j)] = std::cos(ph) * mag;
      m_spectrum[2 * std::size_t(j) + 1] = std::sin(ph) * mag;
    }
    m_spectrum[1] = 0.0f;
    ComplexFft(m_spectrum.data(), kFrame, 1);
    for (int j = 0; j < kFrame; ++j)
      m_acc[std::size_t(j)] += m_window[std::size_t(j)] * m_spectrum[2 * std::size_t(j)] / 4096.0f;
  } else {
    // The input through: the window's share added and the accumulator moved in one pass.
    QOR_SIMD_CHOOSE(PassHop)(m_acc.data(), m_outFrame.data(), m_window.data(), m_queue.data());
    ShiftDown(m_queue.data(), kFrame - kHop, kHop);
    return;
  }
  std::memcpy(m_outFrame.data(), m_acc.data(), sizeof(float) * kHop);
  ShiftDown(m_acc.data(), kFrame, kHop);
  ShiftDown(m_queue.data(), kFrame - kHop, kHop);
}

void SpectralFreeze::Capture() noexcept {
  std::fill(m_capturedMag.begin(), m_capturedMag.end(), 0.0f);
  std::fill(m_capturedFreq.begin(), m_capturedFreq.end(), 0.0f);
  // The queue as it was three hops back: the frame that ended then.
  float* frame = m_history.data() + kHistory;
  const int start = (m_historyEnd + kHistory - 3 * kHop - kFrame) % kHistory;
  const int first = std::min(kFrame, kHistory - start);
  std::copy_n(m_history.data() + start, first, frame);
  std::copy_n(m_history.data(), kFrame - first, frame + first);
  AnalyseFrame(frame, kFrame, kFrame, m_analysisMag.data(), m_analysisFreq.data(), m_phase.data(), true,
               m_scratch.data());
  for (int j = 0; j < kBins; ++j) {
    const double f = double(m_analysisFreq[std::size_t(j)]) * m_rate;
    const int k = BinOf(f, m_binWidth);
    if (k > 0 && k <= kBins - 1) {
      m_capturedMag[std::size_t(k)] += float(kFrame) * m_analysisMag[std::size_t(j)];
      if (m_capturedFreq[std::size_t(k)] == 0.0f) m_capturedFreq[std::size_t(k)] = float(f);
    }
  }
  std::fill(m_freezeMag.begin(), m_freezeMag.end(), 0.0f);
  std::fill(m_freezeFreq.begin(), m_freezeFreq.end(), 0.0f);
  for (int k = 0; k < kBins; ++k) {
    const int m = BinOf(m_capturedFreq[std::size_t(k)], m_binWidth);
    if (m > 0 && m <= kBins - 1) {
      m_freezeMag[std::size_t(m)] += m_capturedMag[std::size_t(k)];
      m_freezeFreq[std::size_t(m)] = m_capturedFreq[std::size_t(k)];
    }
  }
  CommitFreezeData();
}

void SpectralFreeze::ClearFreezeData() noexcept {
  std::fill(m_phase.begin(), m_phase.end(), 0.0f);
  std::fill(m_freezeMag.begin(), m_freezeMag.end(), 0.0f);
  std::fill(m_freezeFreq.begin(), m_freezeFreq.end(), 0.0f);
}

void SpectralFreeze::CommitFreezeData() noexcept {
  for (int j = 0; j < kFrame; ++j) {
    float& mag = m_freezeMag[std::size_t(j)];
    float& freq = m_freezeFreq[std::size_t(j)];
    if (!(mag >= 0.0f && mag <= kMaxMagnitude)) mag = 0.0f;
    if (!(freq >= 0.0f && double(freq) <= m_rate * 0.5)) {
      freq = 0.0f;
      mag = 0.0f;
    }
    if (!std::isfinite(m_phase[std::size_t(j)])) m_phase[std::size_t(j)] = 0.0f;
  }
  m_frozen = true;
}

}  // namespace Qor::Synth
