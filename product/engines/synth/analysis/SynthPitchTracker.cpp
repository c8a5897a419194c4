#include "product/engines/synth/analysis/SynthPitchTracker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "product/dsp/BiquadCoefficients.h"
#include "product/dsp/simd/Simd.h"
#include "product/engines/common/MathConstants.h"
#include "product/engines/common/SampleCleaning.h"
#include "product/engines/synth/analysis/SynthSpectral.h"
#include "product/engines/synth/shared/SynthMath.h"

namespace Qor::Synth {

// ---- LagAutocorrelator ----

namespace {

// Plain double steps that the kernels below use where fewer than four values are left; the
// same operations as one lane of a vector.

// One butterfly of an inverse stage: its sum (upper clear) or difference (upper set).
inline void OneInverseButterfly(const double* re, const double* im, int start, int half, int k, bool upper,
                                const double* wr, const double* wi, double& outR, double& outI) noexcept {
  const double cr = wr[k], ci = -wi[k];
  const int p = start + k, q = p + half;
  const double tr = cr * re[q] - ci * im[q];
  const double ti = cr * im[q] + ci * re[q];
  const double ar = re[p], ai = im[p];
  outR = upper ? ar - tr : ar + tr;
  outI = upper ? ai - ti : ai + ti;
}

// |X[k]|^2 of the 2n-point transform from Z[k] = a, conj Z[n - k] = c and w = e^(-i pi k/n).
inline double PowerOf(double ar, double ai, double cr, double ci, double wr, double wi) noexcept {
  const double er = 0.5 * (ar + cr), ei = 0.5 * (ai + ci);
  // O = (Z - conj Z') / 2i
  const double o_r = 0.5 * (ai - ci), oi = -0.5 * (ar - cr);
  const double xr = er + wr * o_r - wi * oi;
  const double xi = ei + wr * oi + wi * o_r;
  return xr * xr + xi * xi;
}

// The power spectrum at positions a and b of the bit-reversed order (frequencies k and n - k),
// then the inverse transform's input there: F + i G with F = P[k] + P[n - k] and
// G = (P[k] - P[n - k]) e^(+i pi k/n). s: cos and sin of pi k/n at each position.
inline void PowerPair(double* zr, double* zi, const double* sr, const double* si, int a, int b) noexcept {
  const double pa = PowerOf(zr[a], zi[a], zr[b], -zi[b], sr[a], -si[a]);
  const double pb = PowerOf(zr[b], zi[b], zr[a], -zi[a], sr[b], -si[b]);
  const double ga = pa - pb, gb = pb - pa;
  zr[a] = (pa + pb) - ga * si[a];
  zi[a] = ga * sr[a];
  zr[b] = (pb + pa) - gb * si[b];
  zi[b] = gb * sr[b];
}

#define QOR_SIMD_KERNEL "product/engines/synth/analysis/SynthPitchTrackerKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

}  // namespace

LagAutocorrelator::LagAutocorrelator(int n)
    : m_n(n),
      m_twiddleRe(std::size_t(n)),
      m_twiddleIm(std::size_t(n)),
      m_split(2 * std::size_t(n + 1)),
      m_reversed(std::size_t(n)),
      m_splitAtR(std::size_t(n)),
      m_splitAtI(std::size_t(n)),
      m_re(std::size_t(n)),
      m_im(std::size_t(n)) {
  // Stage of size m starts at offset m/2 - 1 + ... : offsets 0, 1, 3, 7, ... (m/2 - 1).
  for (int size = 2; size <= n; size <<= 1) {
    const int half = size / 2;
    for (int k = 0; k < half; ++k) {
      const double a = kTwoPi * double(k) / double(size);
      m_twiddleRe[std::size_t(half - 1 + k)] = std::cos(a);
      m_twiddleIm[std::size_t(half - 1 + k)] = -std::sin(a);
    }
  }
  for (int k = 0; k <= n; ++k) {
    const double a = kPi * double(k) / double(n);
    m_split[2 * std::size_t(k)] = std::cos(a);
    m_split[2 * std::size_t(k) + 1] = std::sin(a);
  }
  int bits = 0;
  while ((1 << bits) < n) ++bits;
  for (int i = 0; i < n; ++i) {
    int r = 0;
    for (int b = 0; b < bits; ++b)
      if (i & (1 << b)) r |= 1 << (bits - 1 - b);
    m_reversed[std::size_t(i)] = r;
  }
  for (int p = 0; p < n; ++p) {
    const std::size_t k = std::size_t(m_reversed[std::size_t(p)]);
    m_splitAtR[std::size_t(p)] = m_split[2 * k];
    m_splitAtI[std::size_t(p)] = m_split[2 * k + 1];
  }
}

void LagAutocorrelator::Compute(const float* x, double* r, int lags) noexcept {
  const int n = m_n;
  lags = std::clamp(lags, 1, n);
  double* zr = m_re.data();
  double* zi = m_im.data();
  // The frame zero-padded to 2n real values, packed as n complex values (even, odd).
  for (int k = 0; k < n / 2; ++k) {
    zr[k] = double(x[2 * k]);
    zi[k] = double(x[2 * k + 1]);
  }
  const double* twr = m_twiddleRe.data();
  const double* twi = m_twiddleIm.data();
  QOR_SIMD_CHOOSE(ForwardHalfZero)(zr, zi, n, twr, twi);  // Z[k] now sits at rev[k]
  FeedInverse();
  QOR_SIMD_CHOOSE(InverseFromReversed)(zr, zi, n, (lags + 1) / 2, twr, twi);
  const double scale = 1.0 / double(2 * n);
  int m = 0;
  for (; 2 * m + 1 < lags; ++m) {
    r[2 * m] = zr[m] * scale;
    r[2 * m + 1] = zi[m] * scale;
  }
  if (2 * m < lags) r[2 * m] = zr[m] * scale;
}

// Power spectrum P[k] = |X[k]|^2 of the 2n-point transform, k = 0..n, from Z[k] and
// conj Z[n - k] (Z periodic in n); then the input of the inverse transform at k from P[k] and
// P[n - k]: even lags from P[k] + P[k + n], odd lags from (P[k] - P[k + n]) e^(+i pi k/n),
// both in one n-point transform (real and imaginary parts), fed in bit-reversed order. k and
// n - k need the same two values of Z and of P, so they are done together.
void LagAutocorrelator::FeedInverse() noexcept {
  const int n = m_n;
  double* zr = m_re.data();
  double* zi = m_im.data();
  const int* rev = m_reversed.data();
  const double* sp = m_split.data();
  auto power = [&](int k) {
    const int a = rev[k == n ? 0 : k], b = rev[k == 0 ? 0 : n - k];
    return PowerOf(zr[a], zi[a], zr[b], -zi[b], sp[2 * std::size_t(k)], -sp[2 * std::size_t(k) + 1]);
  };
  auto feed = [&](int k, double p, double q) {
    const double f = p + q;
    const double g = p - q;
    const double cr = sp[2 * std::size_t(k)], ci = sp[2 * std::size_t(k) + 1];
    // w = F + i G, G complex: w = (F - g ci) + i (g cr)
    zr[rev[k]] = f - g * ci;
    zi[rev[k]] = g * cr;
  };
  const double p0 = power(0), pn = power(n), ph = power(n / 2);
  feed(0, p0, pn);
  feed(n / 2, ph, ph);
  QOR_SIMD_CHOOSE(PowerBlocks)(zr, zi, m_splitAtR.data(), m_splitAtI.data(), n);
}

int ChooseLag(const double* r, int n) noexcept {
  const int half = n / 2;
  const int s = int(double(n) * 0.02);
  int start = s;
  if (r[0] > r[s]) {
    start = half;
    for (int t = s; t + 1 < half; ++t) {
      if (r[t + 1] >= r[t]) {
        start = t + 1;
        break;
      }
    }
  }
  int best = start;
  double top = 0.0;
  for (int tau = start; tau < half; ++tau) {
    if (r[tau] > top) {
      top = r[tau];
      best = tau;
    }
  }
  return r[best] != 0.0 ? best : 0;
}

int EstimateLagDirect(const float* frame, int n) {
  std::vector<double> r(std::size_t(n / 2 + 1), 0.0);
  for (int tau = 0; tau <= n / 2; ++tau) {
    double sum = 0.0;
    for (int i = 0; i + tau < n; ++i) sum += double(frame[i]) * double(frame[i + tau]);
    r[std::size_t(tau)] = sum;
  }
  return ChooseLag(r.data(), n);
}

// ---- HighPassGrain ----

int HighPassGrainScratchSize(int k) noexcept { return k + 2 * (k / 32); }

void HighPassGrain(float* grain, int k, double fc, double q, double designRate, int passes,
                   float* scratch) noexcept {
  if (k <= 0) return;
  fc = std::min(fc, designRate / 2.0 - 10.0);
  fc = std::max(fc, 10.0);
  const BiquadCoefficients hp =
      BiquadHighPass(BiquadTermsOf(kTwoPi * fc / designRate, q), BiquadScaling::Reciprocal);
  const double b0 = hp.b0, b1 = hp.b1, b2 = hp.b2, a1 = hp.a1, a2 = hp.a2;

  const int pad = k / 32;
  const int m = k + 2 * pad;
  float* buf = scratch;
  std::fill(buf, buf + m, 0.0f);
  std::memcpy(buf + pad, grain, sizeof(float) * std::size_t(k));

  auto forward = [&] {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (int i = 0; i < m; ++i) {
      const double x = buf[i];
      const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = y;
      buf[i] = float(y);
    }
  };
  auto backward = [&] {
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    for (int i = m - 1; i >= 0; --i) {
      const double x = buf[i];
      const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1;
      x1 = x;
      y2 = y1;
      y1 = y;
      buf[i] = float(y);
    }
  };
  if (passes <= 0) {
    forward();
  } else {
    for (int p = 0; p < passes; ++p) {
      forward();
      backward();
    }
  }
  std::memcpy(grain, buf + pad, sizeof(float) * std::size_t(k));
}

// ---- PitchTracker ----

namespace {

// The analysis position moved by whole periods to the one nearest `want`, within 0..limit: the
// grains stay pitch-synchronous while each is read a fixed distance behind where it is written.
// Left to drift, that distance wanders over half a frame, and the voice with it.
float NearestMark(float pos, float want, float period, float limit) noexcept {
  float p = pos + period * std::round((want - pos) / period);
  while (p > limit) p -= period;
  while (p < 0.0f) p += period;
  return std::clamp(p, 0.0f, limit);
}

int AnalysisSizeFor(int requested, float rate) {
  const int scaled = int(double(requested) * double(rate) / 44100.0);
  const int e = int(std::log2(double(std::max(scaled, 1))) + 0.5);
  return 1 << std::clamp(e, 3, 20);
}

}  // namespace

PitchTracker::PitchTracker(int analysisSize, int overlap, float sampleRate, float referencePitch)
    : m_rate(std::isfinite(sampleRate) ? std::clamp(sampleRate, 8000.0f, 192000.0f) : 44100.0f),
      m_r(m_rate / 44100.0f),
      m_n(AnalysisSizeFor(analysisSize, m_rate)),
      m_hop(m_n / std::clamp(overlap, 2, 16)),
      m_t(2 * int(NextPowerOfTwo(std::uint32_t(m_n)))),
      // The longest accepted period (800 samples at 44.1 and 48 kHz) scales with the rate
      // multiple, so that low voices are still tracked at the higher rates.
      m_maxPeriod(800 * std::clamp(int(m_rate * (1.0f / 44100.0f)), 1, 9)),
      m_referencePitch(referencePitch),
      m_queue(std::size_t(m_t)),
      m_acc(2 * std::size_t(m_t)),
      m_copy1(std::size_t(m_t)),
      m_copy2(std::size_t(m_t)),
      m_grain(4 * std::size_t(m_t)),
      m_window(std::size_t(m_n)),
      m_delay(std::size_t(m_t), 1.0f),
      m_periodScratch(std::size_t(AutocorrelationPeriodScratchSize(m_n))),
      m_grainScratch(std::size_t(HighPassGrainScratchSize(m_n))),
      m_lagValues(std::size_t(m_n)),
      m_lagAutocorrelator(m_n),
      m_pos(m_n - m_hop) {
  for (int i = 0; i < m_n; ++i)
    m_window[std::size_t(i)] = float(0.5 - 0.5 * std::cos(kTwoPi * double(i) / double(m_n)));
  ReserveTargets(128);
  // The period estimate's real transform of m_n points runs a complex one of m_n/2 per hop.
  PrepareFftTables(m_n / 2);
}

void PitchTracker::ReserveTargets(int count) {
  if (count > 0 && std::size_t(count) > m_targets.size()) m_targets.resize(std::size_t(count), 0.0f);
}

void PitchTracker::SetTargetFrequencies(const float* list, int count) {
  if (!list) {
    m_targetCount = 0;
    return;
  }
  if (count <= 0) return;
  if (std::size_t(count) > m_targets.size()) m_targets.resize(std::size_t(count));
  std::memcpy(m_targets.data(), list, sizeof(float) * std::size_t(count));
  m_targetCount = count;
}

void PitchTracker::ClearBuffers() noexcept {
  std::fill(m_grain.begin(), m_grain.begin() + 2 * m_t, 0.0f);
  std::fill(m_acc.begin(), m_acc.begin() + 2 * m_t, 0.0f);
  std::fill(m_queue.begin(), m_queue.begin() + m_t, 0.0f);
}

void PitchTracker::Process(int n, const float* input, float* output, const float* gainTrack) noexcept {
  if (n <= 0 || !input || !output) return;
  const int base = m_n - m_hop;
  for (int j = 0; j < n; ++j) {
    // The gain follows the velocities with the same delay as the resynthesised voice.
    m_delayedGain = m_delay[std::size_t(m_delayIndex)];
    if (gainTrack) m_heldGain = FiniteOrZero(gainTrack[j]);
    m_delay[std::size_t(m_delayIndex)] = m_heldGain;
    if (++m_delayIndex >= Latency()) m_delayIndex = 0;

    const float k = (m_delayedGain > m_envelope ? m_attack : m_release) * m_r;
    m_envelope = (k * m_envelope + m_delayedGain) / (1.0f + k);

    const float x = FiniteOrZero(input[j]);
    m_queue[std::size_t(m_pos)] = x;
    output[j] = m_acc[std::size_t(m_pos - base)] * m_envelope;
    if (++m_pos >= m_n) {
      RunHop();
      m_pos = base;
    }
  }
}

void PitchTracker::NearestTarget(float period) noexcept {
  if (m_targetCount <= 0) return;
  const float x = m_rate / period;
  float winner = 0.0f;
  float best = 99999.0f;
  bool any = false;
  for (int t = 0; t < m_targetCount; ++t) {
    const float d = m_targets[std::size_t(t)];
    if (!(d > 0.0f) || !std::isfinite(d)) continue;
    any = true;
    if (m_octaveEquivalence) {
      static constexpr float kOctaves[9] = {0.0625f, 0.125f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f, 16.0f};
      for (const float octave : kOctaves) {
        const float c = d * octave;
        const float dist = std::fabs(c - x);
        if (dist < best) {
          best = dist;
          winner = c;
        }
      }
    } else {
      const float dist = std::fabs(d - x);
      if (dist < best) {
        best = dist;
        winner = d;
      }
    }
  }
  m_targetPeriod = any && winner > 0.0f ? m_rate / winner : period;
}

// Whether the frame is voiced; a voiced frame's copy 1 is centre clipped for the period estimate.
bool PitchTracker::PeriodicityTest(int lag) noexcept {
  const int n = m_n;
  // Periodicity: how much the windowed frame differs from itself one lag later. The mean
  // magnitude of copy 1 for its centre clipping is summed in the same loop: three separate
  // running sums, each in its own order, that the processor advances side by side.
  double s1 = 0.0, s2 = 0.0, mean = 0.0;
  const float* w = m_window.data();
  const float* a = m_copy2.data();
  const float* c = m_copy1.data();
  const int shifted = std::clamp(n - lag, 0, n);  // samples whose partner lies inside the frame
  int i = shifted & ~3;
  QOR_SIMD_CHOOSE(PeriodicitySums)(w, a, c, lag, i, s1, s2, mean);
  for (; i < shifted; ++i) {
    const double wi = w[i], ai = a[i];
    s1 += std::fabs(wi * ai);
    s2 += std::fabs(wi * (double(a[i + lag]) - ai));
    mean += std::fabs(double(c[i]));
  }
  for (; i < n; ++i) {
    const double wi = w[i], ai = a[i];
    s1 += std::fabs(wi * ai);
    s2 += std::fabs(wi * (0.0 - ai));
    mean += std::fabs(double(c[i]));
  }
  if (s1 == 0.0) s1 = s2 = 1.0;
  const bool voiced = s2 / s1 < 1.0;

  // Centre clipping of copy 1, which only the period estimate of a voiced frame reads.
  if (voiced) {
    mean /= double(n);
    QOR_SIMD_CHOOSE(CentreClip)(m_copy1.data(), n, 0.5 * mean);
  }
  return voiced;
}

// Overlap-adds high-passed grains of k values, one per synthesis period s, read
// pitch-synchronously from the queue, over the accumulator's next hop.
void PitchTracker::PlaceGrains(int k, float s, bool voiced) noexcept {
  const int n = m_n;
  const int h = m_hop;
  const double fc = std::clamp(double(m_rate) / double(s), 50.0, voiced ? 1000.0 : 2000.0);
  float* grain = m_grain.data();
  float* acc = m_acc.data();
  const float invK = 1.0f / float(k);
  const float behind = float(n - Latency());
  while (m_outputPos < float(h)) {
    m_analysisPos = NearestMark(m_analysisPos, m_outputPos + behind, m_period, float(n - k));
    const int o = int(m_analysisPos);
    std::memcpy(grain, m_queue.data() + o, sizeof(float) * std::size_t(k));
    HighPassGrain(grain, k, fc, 1.0, 44100.0, 1, m_grainScratch.data());
    for (int i = 0; i < k; ++i) {
      const float rr = float(2 * i - k) * invK;
      const float r2 = rr * rr;
      const float r4 = r2 * r2;
      const float w = 1.0f - r4 * r4;
      const int idx = int(float(i) + m_outputPos);
      acc[idx] = w * grain[i] + (1.0f - w) * acc[idx];
    }
    m_outputPos += s;
    m_analysisPos += m_period;
  }
  m_outputPos -= float(h);
  m_analysisPos -= float(h);
}

void PitchTracker::RunHop() noexcept {
  const int n = m_n;
  const int h = m_hop;
  std::memcpy(m_copy1.data(), m_queue.data(), sizeof(float) * std::size_t(n));
  std::memcpy(m_copy2.data(), m_queue.data(), sizeof(float) * std::size_t(n));
  std::memmove(m_acc.data(), m_acc.data() + h, sizeof(float) * std::size_t(n));

  // Hann window on copy 2, then the lag of its autocorrelation.
  for (int i = 0; i < n; ++i) m_copy2[std::size_t(i)] *= m_window[std::size_t(i)];
  // The lag rule reads lags 0..n/2.
  m_lagAutocorrelator.Compute(m_copy2.data(), m_lagValues.data(), n / 2 + 1);
  const int lag = ChooseLag(m_lagValues.data(), n);
  m_lag = lag;

  const bool voiced = PeriodicityTest(lag);
  m_voiced = voiced;

  // The period estimate only counts for a voiced frame.
  const float p = voiced ? AutocorrelationPeriod(n, m_copy1.data(), nullptr, m_periodScratch.data()) : 0.0f;
  if (!voiced) {
    m_period = m_lastValidPeriod = 100.0f;
  } else if (p >= 2.0f && p <= float(m_maxPeriod)) {
    m_period = m_lastValidPeriod = p;
  } else {
    m_period = m_lastValidPeriod;
  }

  int k = n / 2;
  if (voiced) k = std::clamp(int(4.0f * m_period), n / 16, n / 2);
  m_grainLength = k;

  float s;
  if (!voiced) {
    s = m_period;
  } else {
    NearestTarget(m_period);
    s = float(double(m_targetPeriod) / m_pitchFactor);
  }
  // A synthesis period below one sample would place grains without end; one far beyond the
  // frame would never place one again.
  if (!(s >= 1.0f)) s = 1.0f;
  if (s > float(4 * n)) s = float(4 * n);
  m_synthesisPeriod = s;

  PlaceGrains(k, s, voiced);
  std::memmove(m_queue.data(), m_queue.data() + h, sizeof(float) * std::size_t(n - h));
}

}  // namespace Qor::Synth
