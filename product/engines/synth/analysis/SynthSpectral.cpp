#include "product/engines/synth/analysis/SynthSpectral.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "product/dsp/simd/Simd.h"
#include "product/engines/common/MathConstants.h"
#include "product/engines/synth/shared/SynthMath.h"

namespace Qor::Synth {

namespace {

#define QOR_SIMD_KERNEL "product/engines/synth/analysis/SynthSpectralKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

// Twiddles of one transform size and sign, in the order the transforms advance them. They come
// from a recurrence, not from the vocoder engine's quarter-wave cosine table (FftInitTable): the
// two round differently, and the waveform cache files were made with these.
struct FftTables {
  // ComplexFft: per stage of half size h >= 2, at offset 2(h - 2), each factor twice (the real
  // and imaginary slot of a complex value).
  std::vector<float> real, imag;
  // RealFft of 2n points: (wr, wi) for i = 2..n/2.
  std::vector<double> split;
  // The element pairs (i, j), i < j, that the bit-reversal reordering swaps.
  std::vector<int> swaps;
};

constexpr int kMaxTableBits = 16;
// [sign > 0][log2 n]; published once built, never changed after.
std::atomic<const FftTables*> gTables[2][kMaxTableBits + 1];
std::mutex gTablesMutex;

int Log2(int n) noexcept { return int(std::lround(std::log2(double(n)))); }

// The twiddle recurrence of ComplexFft's stage of the given half size, from m = 0.
template <typename Emit>
void StageTwiddles(int half, int sign, Emit emit) {
  const double theta = kTwoPi / double(2 * half);
  const double stepR = std::cos(theta);
  const double stepI = double(sign) * std::sin(theta);
  double wr = 1.0, wi = 0.0;
  for (int m = 0; m < half; ++m) {
    emit(m, wr, wi);
    const double nr = wr * stepR - wi * stepI;
    wi = wr * stepI + wi * stepR;
    wr = nr;
  }
}

// The split step's twiddle recurrence of RealFft over n real values.
void SplitTwiddles(int n, int sign, double* out) {
  double theta = kPi / double(n >> 1);
  if (sign != 1) theta = -theta;
  const double wtemp = std::sin(0.5 * theta);
  const double wpr = -2.0 * wtemp * wtemp;
  const double wpi = std::sin(theta);
  double wr = 1.0 + wpr;
  double wi = wpi;
  for (int i = 2; i <= (n >> 2); ++i) {
    *out++ = wr;
    *out++ = wi;
    const double w0 = wr;
    wr = wr + wr * wpr - wi * wpi;
    wi = wi + wi * wpr + w0 * wpi;
  }
}

const FftTables* TablesFor(int n, int sign) noexcept {
  if (n < 2 || (n & (n - 1)) != 0) return nullptr;
  const int bits = Log2(n);
  if (bits > kMaxTableBits) return nullptr;
  return gTables[sign > 0 ? 1 : 0][bits].load(std::memory_order_acquire);
}

}  // namespace

void ReleaseFftTables() {
  std::lock_guard<std::mutex> lock(gTablesMutex);
  for (auto& signs : gTables)
    for (auto& slot : signs) delete slot.exchange(nullptr, std::memory_order_acq_rel);
}

void PrepareFftTables(int n) {
  if (n < 2 || (n & (n - 1)) != 0) return;
  const int bits = Log2(n);
  if (bits > kMaxTableBits) return;
  std::lock_guard<std::mutex> lock(gTablesMutex);
  for (int sign : {-1, 1}) {
    auto& slot = gTables[sign > 0 ? 1 : 0][bits];
    if (slot.load(std::memory_order_acquire)) continue;
    auto tables = std::make_unique<FftTables>();
    tables->real.assign(2 * std::size_t(n), 0.0f);
    tables->imag.assign(2 * std::size_t(n), 0.0f);
    for (int half = 2; half < n; half <<= 1) {
      float* re = tables->real.data() + 2 * (half - 2);
      float* im = tables->imag.data() + 2 * (half - 2);
      StageTwiddles(half, sign, [&](int m, double wr, double wi) {
        re[2 * m] = re[2 * m + 1] = float(wr);
        im[2 * m] = im[2 * m + 1] = float(wi);
      });
    }
    for (int i = 0, j = 0; i < n; ++i) {
      if (j > i) {
        tables->swaps.push_back(i);
        tables->swaps.push_back(j);
      }
      int bit = n >> 1;
      while (bit >= 1 && (j & bit)) {
        j ^= bit;
        bit >>= 1;
      }
      j |= bit;
    }
    const int real = 2 * n;
    tables->split.assign(2 * std::size_t(std::max(real / 4 - 1, 0)), 0.0);
    if (real >= 4) SplitTwiddles(real, sign, tables->split.data());
    // Kept for the life of the process: transforms may read them from any thread.
    slot.store(tables.release(), std::memory_order_release);
  }
}

void ComplexFft(float* data, int n, int sign) noexcept {
  if (n < 2) return;
  const FftTables* tables = TablesFor(n, sign);
  // Bit-reversal reordering of the n complex elements.
  if (tables) {
    const int* pair = tables->swaps.data();
    const int* end = pair + tables->swaps.size();
    for (; pair != end; pair += 2) {
      std::uint64_t a, b;  // one complex element, moved as it is
      std::memcpy(&a, data + 2 * pair[0], sizeof a);
      std::memcpy(&b, data + 2 * pair[1], sizeof b);
      std::memcpy(data + 2 * pair[0], &b, sizeof b);
      std::memcpy(data + 2 * pair[1], &a, sizeof a);
    }
  }
  for (int i = 0, j = 0; i < n && !tables; ++i) {
    if (j > i) {
      std::swap(data[2 * i], data[2 * j]);
      std::swap(data[2 * i + 1], data[2 * j + 1]);
    }
    int bit = n >> 1;
    while (bit >= 1 && (j & bit)) {
      j ^= bit;
      bit >>= 1;
    }
    j |= bit;
  }
  const int stages = int(std::lround(std::log2(double(n))));
  int size = 2;
  int s = 0;
  const auto butterflies = QOR_SIMD_CHOOSE(Butterflies);
  if (tables && n >= 4) {
    QOR_SIMD_CHOOSE(FirstStages)(data, n, tables->real.data(), tables->imag.data());
    s = 2;
    size = 8;
  }
  for (; s < stages; ++s, size <<= 1) {
    const int half = size / 2;
    if (tables && half >= 2) {
      // The prepared twiddles of this stage: the same values as advancing them below.
      const float* twr = tables->real.data() + 2 * (half - 2);
      const float* twi = tables->imag.data() + 2 * (half - 2);
      QOR_SIMD_CHOOSE(TableStage)(data, n, size, twr, twi);
      continue;
    }
    // The twiddle is advanced in double precision: in single precision its drift over the
    // longest stages would leave spurious harmonics only about 110 dB down in 8192-point tables.
    const double theta = kTwoPi / double(size);
    const double stepR = std::cos(theta);
    const double stepI = double(sign) * std::sin(theta);
    double wr = 1.0, wi = 0.0;
    if (half >= 2) {
      // A chunk of twiddles at a time, each duplicated per real and imaginary slot, then two
      // butterflies per four-lane vector: the same operations as one at a time (a - b computed as
      // a + (-b), which is exact), in an order free within the stage.
      constexpr int kChunk = 128;
      alignas(16) float twr[2 * kChunk];
      alignas(16) float twi[2 * kChunk];
      for (int m0 = 0; m0 < half; m0 += kChunk) {
        const int count = std::min(kChunk, half - m0);
        for (int m = 0; m < count; ++m) {
          twr[2 * m] = twr[2 * m + 1] = float(wr);
          twi[2 * m] = twi[2 * m + 1] = float(wi);
          const double nr = wr * stepR - wi * stepI;
          wi = wr * stepI + wi * stepR;
          wr = nr;
        }
        for (int start = 0; start < n; start += size) {
          float* __restrict lo = data + 2 * (start + m0);
          float* __restrict hi = lo + 2 * half;
          butterflies(lo, hi, twr, twi, count);
        }
      }
      continue;
    }
    for (int m = 0; m < half; ++m) {
      const float fr = float(wr), fi = float(wi);
      for (int p = m; p < n; p += size) {
        const int q = p + half;
        const float qr = data[2 * q], qi = data[2 * q + 1];
        const float tr = fr * qr - fi * qi;
        const float ti = fr * qi + fi * qr;
        data[2 * q] = data[2 * p] - tr;
        data[2 * q + 1] = data[2 * p + 1] - ti;
        data[2 * p] += tr;
        data[2 * p + 1] += ti;
      }
      const double nr = wr * stepR - wi * stepI;
      wi = wr * stepI + wi * stepR;
      wr = nr;
    }
  }
}

namespace {

// One step i of the real transform's split (d 1-based, np3 = n + 3) with twiddle wr, wi.
inline void SplitStep(float* d, int i, int np3, float c2, double wr, double wi) noexcept {
  const int i1 = i + i - 1;
  const int i2 = 1 + i1;
  const int i3 = np3 - i2;
  const int i4 = 1 + i3;
  const float h1r = 0.5f * (d[i1] + d[i3]);
  const float h1i = 0.5f * (d[i2] - d[i4]);
  const float h2r = -c2 * (d[i2] + d[i4]);
  const float h2i = c2 * (d[i1] - d[i3]);
  d[i1] = float(h1r + wr * h2r - wi * h2i);
  d[i2] = float(h1i + wr * h2i + wi * h2r);
  d[i3] = float(h1r - wr * h2r + wi * h2i);
  d[i4] = float(-h1i + wr * h2i + wi * h2r);
}

}  // namespace

void RealFft(float* data, int n, int sign) noexcept {
  if (n < 4) return;
  float* d = data - 1;  // 1-based, as in the classic formulation of the split step
  double theta = kPi / double(n >> 1);
  float c2;
  if (sign == 1) {
    c2 = -0.5f;
    ComplexFft(data, n >> 1, 1);
  } else {
    c2 = 0.5f;
    theta = -theta;
  }
  const FftTables* tables = TablesFor(n >> 1, sign);
  if (tables) {
    // The prepared twiddles: the same values as the recurrence below.
    const double* w = tables->split.data();
    const int np3 = n + 3;
    int i = 2;
    // Two steps at a time, then one.
    const auto splitTwo = QOR_SIMD_CHOOSE(SplitTwo);
    for (; i + 1 <= (n >> 2); i += 2, w += 4) splitTwo(data, n, i, c2, w);
    for (; i <= (n >> 2); ++i, w += 2) {
      SplitStep(d, i, np3, c2, w[0], w[1]);
    }
  } else {
    const double wtemp = std::sin(0.5 * theta);
    const double wpr = -2.0 * wtemp * wtemp;
    const double wpi = std::sin(theta);
    double wr = 1.0 + wpr;
    double wi = wpi;
    const int np3 = n + 3;
    for (int i = 2; i <= (n >> 2); ++i) {
      SplitStep(d, i, np3, c2, wr, wi);
      const double w0 = wr;
      wr = wr + wr * wpr - wi * wpi;
      wi = wi + wi * wpr + w0 * wpi;
    }
  }
  const float h = d[1], g = d[2];
  if (sign == 1) {
    d[1] = h + g;
    d[2] = h - g;
  } else {
    d[1] = 0.5f * (h + g);
    d[2] = 0.5f * (h - g);
    ComplexFft(data, n >> 1, -1);
  }
}

void Autocorrelate(float* x, int n, float* out) noexcept {
  RealFft(x, n, 1);
  std::memcpy(out, x, sizeof(float) * std::size_t(n));
  const float scale = float(n / 2);
  // Pair n/2 (floats n, n+1) multiplies zeros in out and gives 0: it is not read from x,
  // which holds only n values.
  for (int m = 0; m < n / 2; ++m) {
    const float a = out[2 * m], b = out[2 * m + 1];
    const float p = x[2 * m], q = x[2 * m + 1];
    out[2 * m] = (p * a + q * b) / scale;
    out[2 * m + 1] = (a * q - b * p) / scale;
  }
  out[n] = 0.0f;
  out[n + 1] = 0.0f;
  out[1] = out[n];
  RealFft(out, n, -1);
}

int AutocorrelationPeriodScratchSize(int length) noexcept {
  const int n = int(NextPowerOfTwo(std::uint32_t(length < 4 ? 4 : length)));
  return 3 * n;
}

float AutocorrelationPeriod(int length, const float* x, int* out, float* scratch) {
  if (out) *out = 0;
  if (length < 1 || !x) return 0.0f;
  const int n = int(NextPowerOfTwo(std::uint32_t(length < 4 ? 4 : length)));
  std::vector<float> owned;
  if (!scratch) {
    owned.resize(std::size_t(AutocorrelationPeriodScratchSize(length)));
    scratch = owned.data();
  }
  // The input is copied and zero-padded to n values, so nothing past `length` is read and the
  // caller's buffer is left alone.
  float* copy = scratch;
  float* r = scratch + n;
  // Autocorrelate writes every value of r it reads, so only the padding needs clearing.
  std::memcpy(copy, x, sizeof(float) * std::size_t(length));
  std::memset(copy + length, 0, sizeof(float) * std::size_t(n - length));
  Autocorrelate(copy, n, r);

  int k = int(double(n) * 0.04);
  if (r[0] > r[k]) {
    while (k < n / 2) {
      const float v = r[k];
      ++k;
      if (!(v > r[k])) break;
    }
  }
  int best = k;
  float top = 0.0f;
  for (int i = 0; i < n / 2; ++i) {
    if (r[i] > top && i >= best) {
      best = i;
      top = r[i];
    }
  }
  if (r[best] == 0.0f) best = 0;
  return float(best);
}

int AnalyseFrameScratchSize(int n) noexcept { return 4 * n; }

void AnalyseFrame(const float* frame, int n, int length, float* magnitudes, float* frequencies, float* phases,
                  bool window, float* scratch) {
  if (n < 2 || length < 1 || length > n || !frame) return;
  std::vector<float> owned;
  if (!scratch) {
    owned.resize(std::size_t(AnalyseFrameScratchSize(n)));
    scratch = owned.data();
  }
  float* a = scratch;
  float* b = scratch + 2 * n;
  std::memset(scratch, 0, sizeof(float) * std::size_t(4 * n));
  const int shift = length / 8;
  for (int i = 0; i < length; ++i) {
    double w = 1.0;
    if (window) w = 0.5 - 0.5 * double(std::cos(float(kTwoPi * double(i) / double(length))));
    a[2 * i] = float(double(frame[i]) * w);
    b[2 * i] = float(double(frame[(i + shift) % length]) * w);
  }
  ComplexFft(a, n, -1);
  ComplexFft(b, n, -1);
  const double advance = double(shift);
  for (int k = 0; k < n / 2; ++k) {
    const float x = a[2 * k], y = a[2 * k + 1];
    const float c = b[2 * k], d = b[2 * k + 1];
    const double delta = FastAtan2(d * x - c * y, d * y + c * x);
    double g = delta - advance * kTwoPi * double(k) / double(n);
    if (advance > 0.0)
      g = (g - std::round(g / kTwoPi) * kTwoPi) * (double(n) / advance) / kTwoPi + double(k);
    else
      g = double(k);
    if (frequencies) frequencies[k] = float(g / double(n));
    if (magnitudes) magnitudes[k] = std::sqrt(x * x + y * y) * 2.0f / float(n);
    if (phases) phases[k] = std::atan2(y, x);
  }
}

float FastAtan2(float y, float x) noexcept {
  constexpr float kHalfPi = 1.5707964f;
  constexpr float kPiF = 3.1415927f;
  if (x != 0.0f && x == x) {
    const float z = y / x;
    if (std::fabs(z) >= 1.0f) {
      const float a = kHalfPi - z / (z * z + 0.28f);
      return y >= 0.0f ? a : a - kPiF;
    }
    const float a = z / (1.0f + 0.28f * z * z);
    if (x >= 0.0f) return a;
    return y >= 0.0f ? a + kPiF : a - kPiF;
  }
  if (y > 0.0f) return kHalfPi;
  if (y < 0.0f) return -kHalfPi;
  return 0.0f;
}

}  // namespace Qor::Synth
