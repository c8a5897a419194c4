/*
 * Builds repeatable test signals and measures level, frequency, pitch, delay and spectral
 * difference, accumulating in double although the samples are float. The spectral measurements
 * share one path: OneSidedPower windows a frame, pads it and runs Fft, then BandLevelDb and
 * LogSpectralDistance sum its bins over bands while PeakFrequency searches them. EstimateF0,
 * LatencyByXcorr, SineAmplitude and Rms work on the samples directly. Nothing is kept between
 * calls, so they can come in any order.
 */
#include "testing/DspTestKit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <random>

namespace TestKit {

namespace {

constexpr double kPi = std::numbers::pi;

std::size_t NextPow2(std::size_t n) {
  std::size_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

// Periodic form, dividing by n rather than n - 1: n = 4 gives 0, 0.5, 1, 0.5.
std::vector<double> Hann(std::size_t n) {
  std::vector<double> w(n);
  for (std::size_t i = 0; i < n; ++i) w[i] = 0.5 - 0.5 * std::cos(2.0 * kPi * double(i) / double(n));
  return w;
}

// Power spectrum of a Hann-windowed frame zero-padded to nfft, as one-sided mean-square
// contributions: summing every bin gives the frame's mean square.
std::vector<double> OneSidedPower(const float* x, std::size_t n, std::size_t nfft) {
  const auto w = Hann(n);
  double wsum2 = 0.0;
  std::vector<std::complex<double>> a(nfft);
  for (std::size_t i = 0; i < n; ++i) {
    a[i] = double(x[i]) * w[i];
    // Dividing by the window's energy instead of n makes up for the level lost to tapering.
    wsum2 += w[i] * w[i];
  }
  Fft(a, -1);
  std::vector<double> p(nfft / 2 + 1);
  for (std::size_t k = 0; k <= nfft / 2; ++k) {
    // Parseval on the padded frame: sum_t |xw|^2 = (1/nfft) sum_k |X|^2.
    double e = std::norm(a[k]) / double(nfft) / wsum2;
    // A real signal's negative frequencies mirror the positive ones, so their power is folded in
    // here; DC and Nyquist have no mirror and count once.
    if (k != 0 && k != nfft / 2) e *= 2.0;
    p[k] = e;
  }
  return p;
}

}  // namespace

std::vector<float> Sine(double freq, double rate, std::size_t n, double amp, double phase) {
  std::vector<float> out(n);
  for (std::size_t i = 0; i < n; ++i)
    out[i] = float(amp * std::sin(2.0 * kPi * freq * double(i) / rate + phase));
  return out;
}

std::vector<float> Sawtooth(double freq, double rate, std::size_t n, double amp) {
  std::vector<float> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Phase comes from the index instead of a running sum, so rounding does not build up. With
    // freq / rate = 0.25 and amp 1 the samples are -1, -0.5, 0, 0.5.
    double ph = freq * double(i) / rate;
    ph -= std::floor(ph);
    out[i] = float(amp * (2.0 * ph - 1.0));
  }
  return out;
}

std::vector<float> Impulse(std::size_t n, std::size_t at, double amp) {
  std::vector<float> out(n, 0.0f);
  if (at < n) out[at] = float(amp);
  return out;
}

std::vector<float> WhiteNoise(std::size_t n, std::uint32_t seed, double amp) {
  std::mt19937 gen(seed);
  std::vector<float> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Top 24 bits give an exact float in [0, 1).
    const double u = double(gen() >> 8) / double(1u << 24);
    out[i] = float(amp * (2.0 * u - 1.0));
  }
  return out;
}

std::vector<std::complex<double>> Dft(const std::vector<std::complex<double>>& x, int sign) {
  const std::size_t n = x.size();
  std::vector<std::complex<double>> w(n), out(n);
  for (std::size_t j = 0; j < n; ++j) {
    const double ang = sign * 2.0 * kPi * double(j) / double(n);
    w[j] = {std::cos(ang), std::sin(ang)};
  }
  for (std::size_t k = 0; k < n; ++k) {
    std::complex<double> acc = 0.0;
    std::size_t idx = 0;
    for (std::size_t t = 0; t < n; ++t) {
      acc += x[t] * w[idx];
      // Tracks k * t modulo n. Both idx and k are below n, so one subtraction is enough: n = 4 and
      // k = 3 visit 0, 3, 2, 1.
      idx += k;
      if (idx >= n) idx -= n;
    }
    out[k] = acc;
  }
  return out;
}

std::vector<std::complex<double>> Dft(const std::vector<double>& x, int sign) {
  return Dft(std::vector<std::complex<double>>(x.begin(), x.end()), sign);
}

std::vector<double> ToDouble(const std::vector<float>& x) { return std::vector<double>(x.begin(), x.end()); }

// Twiddles are evaluated directly (no recurrence) so the reference keeps full double accuracy.
void Fft(std::vector<std::complex<double>>& a, int sign) {
  const std::size_t n = a.size();
  // Bit-reversal reordering: j counts up with its carry running from the top bit down, so for n =
  // 8, i = 1 pairs with j = 4. The i < j test keeps a pair from being swapped back.
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::size_t half = len / 2;
    for (std::size_t k = 0; k < half; ++k) {
      const double ang = sign * 2.0 * kPi * double(k) / double(len);
      const std::complex<double> w(std::cos(ang), std::sin(ang));
      for (std::size_t i = 0; i < n; i += len) {
        const std::complex<double> u = a[i + k];
        const std::complex<double> v = a[i + k + half] * w;
        a[i + k] = u + v;
        a[i + k + half] = u - v;
      }
    }
  }
}

double Rms(const float* x, std::size_t n) {
  if (n == 0) return 0.0;
  double s = 0.0;
  for (std::size_t i = 0; i < n; ++i) s += double(x[i]) * double(x[i]);
  return std::sqrt(s / double(n));
}

double ToDb(double linear) {
  // The negated comparison sends NaN to the floor too, along with zero and negative values.
  if (!(linear > 1e-20)) return -400.0;
  return 20.0 * std::log10(linear);
}

double SineAmplitude(const float* x, std::size_t n, double rate, double freq) {
  // Least-squares fit of a*cos + b*sin (plus nothing else) at the given frequency.
  double cc = 0, ss = 0, cs = 0, xc = 0, xs = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double ph = 2.0 * kPi * freq * double(i) / rate;
    const double c = std::cos(ph), s = std::sin(ph);
    cc += c * c;
    ss += s * s;
    cs += c * s;
    xc += double(x[i]) * c;
    xs += double(x[i]) * s;
  }
  // Over a partial number of cycles cosine and sine are not orthogonal, so the cross term cs stays
  // in the 2x2 normal equations. At 0 Hz the sine sums are zero, the determinant vanishes and the
  // result is 0.
  const double det = cc * ss - cs * cs;
  if (std::fabs(det) < 1e-12) return 0.0;
  const double a = (xc * ss - xs * cs) / det;
  const double b = (xs * cc - xc * cs) / det;
  return std::hypot(a, b);
}

double BandLevelDb(const float* x, std::size_t n, double rate, double lo, double hi) {
  if (n == 0) return -400.0;
  const std::size_t nfft = NextPow2(n);
  const auto p = OneSidedPower(x, n, nfft);
  double e = 0.0;
  for (std::size_t k = 0; k < p.size(); ++k) {
    const double f = double(k) * rate / double(nfft);
    if (f >= lo && f < hi) e += p[k];
  }
  if (!(e > 1e-40)) return -400.0;
  return 10.0 * std::log10(e / 0.5);  // a full-scale sine has mean square 1/2
}

double PeakFrequency(const float* x, std::size_t n, double rate, double fmin, double fmax) {
  const std::size_t nfft = NextPow2(n) * 4;
  const auto p = OneSidedPower(x, n, nfft);
  std::size_t best = 0;
  double bestVal = -1.0;
  // DC and the last bin are left out so that the peak has a neighbour on both sides; best == 0
  // therefore means no bin fell within the range.
  for (std::size_t k = 1; k + 1 < p.size(); ++k) {
    const double f = double(k) * rate / double(nfft);
    if (f < fmin || f > fmax) continue;
    if (p[k] > bestVal) {
      bestVal = p[k];
      best = k;
    }
  }
  if (best == 0) return 0.0;
  const double a = std::log(p[best - 1] + 1e-300), b = std::log(p[best] + 1e-300),
               c = std::log(p[best + 1] + 1e-300);
  const double den = a - 2.0 * b + c;
  const double d = den != 0.0 ? 0.5 * (a - c) / den : 0.0;
  return (double(best) + d) * rate / double(nfft);
}

double EstimateF0(const float* x, std::size_t n, double rate, double fmin, double fmax) {
  // Cumulative-mean-normalised difference function; first dip under the threshold wins.
  const std::size_t tauMin = std::max<std::size_t>(2, std::size_t(rate / fmax));
  const std::size_t tauMax = std::size_t(rate / fmin) + 1;
  // At 48 kHz with fmin 50, tauMax is 961 and fewer than 1924 samples return 0. The window w is
  // the same for every lag, and the longest lag, tauMax + 1, reads up to exactly the last sample.
  if (n < 2 * tauMax + 2) return 0.0;
  const std::size_t w = n - tauMax - 1;
  std::vector<double> d(tauMax + 2, 0.0), cm(tauMax + 2, 1.0);
  double running = 0.0;
  for (std::size_t tau = 1; tau <= tauMax + 1; ++tau) {
    double s = 0.0;
    for (std::size_t i = 0; i < w; ++i) {
      const double diff = double(x[i]) - double(x[i + tau]);
      s += diff * diff;
    }
    d[tau] = s;
    running += s;
    // Dividing by the mean difference up to this lag keeps small lags, where a smooth signal
    // resembles itself, from looking like a period. Silence stays at 1 and ends up unvoiced.
    cm[tau] = running > 0.0 ? s * double(tau) / running : 1.0;
  }
  std::size_t pick = 0;
  for (std::size_t tau = tauMin; tau <= tauMax; ++tau) {
    // The first dip is taken, not the deepest, since a period of 100 samples also dips at 200 and
    // 300. From the threshold crossing the loop walks down to the bottom of that dip.
    if (cm[tau] < 0.15) {
      while (tau + 1 <= tauMax && cm[tau + 1] < cm[tau]) ++tau;
      pick = tau;
      break;
    }
  }
  if (pick == 0) {
    double best = 1e300;
    for (std::size_t tau = tauMin; tau <= tauMax; ++tau)
      if (cm[tau] < best) best = cm[tau], pick = tau;
    if (best > 0.5) return 0.0;
  }
  double t = double(pick);
  if (pick > 1 && pick + 1 < cm.size()) {
    const double a = cm[pick - 1], b = cm[pick], c = cm[pick + 1];
    const double den = a - 2.0 * b + c;
    if (den != 0.0) t += 0.5 * (a - c) / den;
  }
  return rate / t;
}

int LatencyByXcorr(const float* ref, const float* delayed, std::size_t n, int maxLag) {
  int bestLag = 0;
  double best = -1e300;
  for (int lag = 0; lag <= maxLag && std::size_t(lag) < n; ++lag) {
    double c = 0.0, e1 = 0.0, e2 = 0.0;
    for (std::size_t t = 0; t + std::size_t(lag) < n; ++t) {
      const double a = ref[t], b = delayed[t + std::size_t(lag)];
      c += a * b;
      e1 += a * a;
      e2 += b * b;
    }
    // Normalising by the energy of the overlap keeps long lags, which have fewer samples,
    // comparable with short ones. Silence scores 0 at each lag, and as a tie does not replace the
    // best, lag 0 is returned.
    const double norm = std::sqrt(e1 * e2);
    const double v = norm > 0.0 ? c / norm : 0.0;
    if (v > best) best = v, bestLag = lag;
  }
  return bestLag;
}

double LogSpectralDistance(const float* a, const float* b, std::size_t n, double rate, std::size_t frame) {
  // Third-octave bands up to the lower of 16 kHz and Nyquist, starting where a band holds
  // at least three bins (narrower bands only measure the window's leakage).
  std::vector<double> edges;
  // A third-octave band is about 0.26 of its lower edge wide, so starting at 12 bins gives about
  // 3.1 bins. At 48 kHz with a frame of 1024 that is 562.5 Hz.
  const double first = std::max(50.0, 12.0 * rate / double(frame));
  for (double f = first; f < std::min(16000.0, rate / 2.0); f *= std::pow(2.0, 1.0 / 3.0)) edges.push_back(f);
  if (edges.size() < 2 || frame == 0 || n < frame) return 0.0;
  double sum = 0.0;
  std::size_t count = 0;
  // Frames do not overlap, and a remainder shorter than a frame is dropped. The frame doubles as
  // the transform size, so it must be a power of two.
  for (std::size_t start = 0; start + frame <= n; start += frame) {
    const auto pa = OneSidedPower(a + start, frame, frame);
    const auto pb = OneSidedPower(b + start, frame, frame);
    for (std::size_t band = 0; band + 1 < edges.size(); ++band) {
      double ea = 0.0, eb = 0.0;
      for (std::size_t k = 0; k < pa.size(); ++k) {
        const double f = double(k) * rate / double(frame);
        if (f >= edges[band] && f < edges[band + 1]) ea += pa[k], eb += pb[k];
      }
      const double da = 10.0 * std::log10(ea + 1e-12), db = 10.0 * std::log10(eb + 1e-12);
      // The 1e-12 floor makes silence read -120 dB. Skipped bands do not dilute the average, while
      // a band silent in one signal alone still counts.
      if (da < -100.0 && db < -100.0) continue;  // both silent in this band
      sum += (da - db) * (da - db);
      ++count;
    }
  }
  return count ? std::sqrt(sum / double(count)) : 0.0;
}

bool WriteWav(const std::string& path, const std::vector<std::vector<float>>& channels, int rate) {
  if (channels.empty()) return false;
  const std::size_t frames = channels[0].size();
  for (const auto& c : channels)
    if (c.size() != frames) return false;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const std::uint16_t nch = std::uint16_t(channels.size());
  const std::uint32_t dataBytes = std::uint32_t(frames * nch * 4);
  auto u32 = [&](std::uint32_t v) { std::fwrite(&v, 4, 1, f); };
  auto u16 = [&](std::uint16_t v) { std::fwrite(&v, 2, 1, f); };
  // Float samples: the format chunk carries its (empty) extension size and a fact chunk follows.
  std::fwrite("RIFF", 1, 4, f);
  // Bytes after this field: 4 for WAVE, 26 for the format chunk, 12 for fact and 8 for the data
  // header, 50 in all, then the samples. Integers go out in host byte order, so the header relies
  // on a little-endian machine.
  u32(50 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  u32(18);
  u16(3);
  u16(nch);
  u32(std::uint32_t(rate));
  u32(std::uint32_t(rate) * nch * 4);
  u16(std::uint16_t(nch * 4));
  u16(32);
  u16(0);
  std::fwrite("fact", 1, 4, f);
  u32(4);
  u32(std::uint32_t(frames));
  std::fwrite("data", 1, 4, f);
  u32(dataBytes);
  for (std::size_t i = 0; i < frames; ++i)
    for (const auto& c : channels) std::fwrite(&c[i], 4, 1, f);
  // The error flag has to be read before fclose releases the stream; fclose's own result matters
  // as well, since buffered data may be written out just then.
  const bool ok = std::ferror(f) == 0;
  return std::fclose(f) == 0 && ok;
}

}  // namespace TestKit
