#include "product/engines/vocoder/LinearPrediction.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "product/dsp/simd/Simd.h"

namespace Qor::Engines {
namespace {

#define QOR_SIMD_KERNEL "product/engines/vocoder/LinearPredictionKernel.inc"
#include "product/dsp/simd/SimdKernels.h"

int NextPowerOfTwoAtLeast(int n) noexcept {
  int p = 1;
  while (p < n) p *= 2;
  return p;
}

constexpr int kMaxTransformSize = 1 << kFftMaxExponent;
// Samples between two moves of a filter's history: long enough that the move is rare, short
// enough for the stack.
constexpr int kStretch = 256;

}  // namespace

bool LpcScratchPrepare(LpcScratch& scratch, int maxFrameLength) {
  scratch = LpcScratch{};
  if (maxFrameLength < 1 || maxFrameLength > kMaxTransformSize / 2) return false;
  const int size = std::max(8, NextPowerOfTwoAtLeast(2 * maxFrameLength));
  scratch.cosTable.assign(static_cast<std::size_t>(FftTableSize(size)), 0.0f);
  if (FftInitTable(scratch.exponent, size, scratch.cosTable.data()) != 0) {
    scratch = LpcScratch{};
    return false;
  }
  scratch.frameCapacity = maxFrameLength;
  scratch.transformSize = size;
  scratch.padded.assign(static_cast<std::size_t>(size), 0.0f);
  // With room after a frame for the zeros the direct lag sums read past its end.
  scratch.widened.assign(static_cast<std::size_t>(maxFrameLength + kLpcLagRoom), 0.0);
  scratch.rawLags.assign(static_cast<std::size_t>(kLpcLagRoom), 0.0);
  scratch.autocorr.assign(static_cast<std::size_t>(size), 0.0f);
  scratch.lags.assign(static_cast<std::size_t>(maxFrameLength), 0.0f);
  scratch.matrix.assign(static_cast<std::size_t>(kLpcMatrixStride * kLpcMatrixStride), 0.0f);
  scratch.inverse.assign(static_cast<std::size_t>(kLpcMatrixStride * kLpcMatrixStride), 0.0f);
  scratch.levinson.assign(static_cast<std::size_t>(2 * kLpcMaxOrder), 0.0);
  return true;
}

namespace {

// Forward transform of input (in place) and its power spectrum |X|^2 / (n/2) as a packed
// spectrum with zero imaginary parts in output.
void PowerSpectrum(float* input, int n, float* output, const float* cosTable, int tableSize) noexcept {
  ToolkitRealFft(input, n, +1, cosTable, tableSize);
  const float norm = static_cast<float>(n / 2);
  // Power spectrum as a packed spectrum with zero imaginary parts.
  output[0] = input[0] * input[0] / norm;
  output[1] = input[1] * input[1] / norm;
  for (int k = 1; k < n / 2; ++k) {
    const float re = input[2 * k];
    const float im = input[2 * k + 1];
    output[2 * k] = (re * re + im * im) / norm;
    output[2 * k + 1] = 0.0f;
  }
}

}  // namespace

void ToolkitAutocorrelate(float* input, int n, float* output, const float* cosTable, int tableSize) noexcept {
  PowerSpectrum(input, n, output, cosTable, tableSize);
  ToolkitRealFft(output, n, -1, cosTable, tableSize);
}

namespace {

// The taper of the first `count` lags of an n-sample frame's autocorrelation (lags from n/2 on
// keep their values).
void Taper(int n, float* r, int count) noexcept {
  const int half = n / 2;
  const double inv = 1.0 / n;
  for (int j = 0; j < std::min(count, half); ++j)
    r[j] = static_cast<float>(r[j] * static_cast<double>(half - j) * inv);
}

// Period search on the untapered lags, then the taper; returns the period or 0.
double SearchPeriodAndTaper(int n, float* r) noexcept {
  const int half = n / 2;
  // Skip the main lobe: walk to the sample after the first local minimum.
  int i = static_cast<int>(0.02 * n);
  if (r[0] > r[i]) {
    while (i < half) {
      ++i;
      if (r[i] >= r[i - 1]) break;
    }
  }
  int best = i;
  float bestValue = 0.0f;
  for (int j = i; j < 0.5 * n; ++j) {
    if (r[j] > bestValue) {
      bestValue = r[j];
      best = j;
    }
  }
  Taper(n, r, half);
  return r[best] != 0.0f ? static_cast<double>(best) : 0.0;
}

}  // namespace

double AutocorrelationLag(int n, float* scratchFrame, float* autocorr, int transformSize,
                          const float* cosTable, int tableSize) noexcept {
  if (n < 1 || transformSize < 2 * n || transformSize > tableSize) return 0.0;
  ToolkitAutocorrelate(scratchFrame, transformSize, autocorr, cosTable, tableSize);
  return SearchPeriodAndTaper(n, autocorr);
}

double AutocorrelateFrame(int n, const float* frame, float* autocorr, LpcScratch& scratch) noexcept {
  if (n < 1 || n > scratch.frameCapacity) return 0.0;
  const int size = std::max(8, NextPowerOfTwoAtLeast(2 * n));
  float* padded = scratch.padded.data();
  std::copy(frame, frame + n, padded);
  std::fill(padded + n, padded + size, 0.0f);
  const double period = AutocorrelationLag(n, padded, scratch.autocorr.data(), size, scratch.cosTable.data(),
                                           scratch.transformSize);
  std::copy(scratch.autocorr.data(), scratch.autocorr.data() + n, autocorr);
  return period;
}

namespace {

// Row r -= f * row c, in both matrices; distinct rows never overlap.
inline void EliminateRow(int n, float f, float* __restrict rowR, const float* __restrict rowC,
                         float* __restrict invR, const float* __restrict invC) noexcept {
  for (int k = 0; k < n; ++k) {
    rowR[k] -= f * rowC[k];
    invR[k] -= f * invC[k];
  }
}

}  // namespace

void InvertMatrix(int n, float* matrix, float* work) noexcept {
  constexpr int S = kLpcMatrixStride;
  float* m = matrix;
  float* inv = work;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) inv[r * S + c] = r == c ? 1.0f : 0.0f;

  for (int c = 0; c < n; ++c) {
    float* rowC = m + c * S;
    float* invC = inv + c * S;
    if (rowC[c] == 0.0f) {
      // Repair the pivot by adding every row from c down (row c itself first).
      for (int r = c; r < n; ++r) {
        const float* rowR = m + r * S;
        const float* invR = inv + r * S;
        for (int k = 0; k < n; ++k) {
          rowC[k] += rowR[k];
          invC[k] += invR[k];
        }
      }
    }
    const float pivot = rowC[c];
    if (pivot != 0.0f) {
      for (int k = 0; k < n; ++k) {
        rowC[k] /= pivot;
        invC[k] /= pivot;
      }
    }
    for (int r = c + 1; r < n; ++r) {
      const float f = m[r * S + c];
      if (f == 0.0f) continue;
      EliminateRow(n, f, m + r * S, rowC, inv + r * S, invC);
    }
  }
  for (int c = 1; c < n; ++c) {
    const float* rowC = m + c * S;
    const float* invC = inv + c * S;
    for (int r = 0; r < c; ++r) {
      const float f = m[r * S + c];
      if (f == 0.0f) continue;
      EliminateRow(n, f, m + r * S, rowC, inv + r * S, invC);
    }
  }
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) m[r * S + c] = inv[r * S + c];
}

bool LevinsonDurbin(int order, const float* r, float* coefficients, double* work) noexcept {
  if (order < 1 || order > kLpcMaxOrder) return false;
  double* a = work;
  double error = r[0];
  if (r[0] == 0.0f) {
    // Silence: nothing to predict.
    std::fill(coefficients, coefficients + order, 0.0f);
    return true;
  }
  if (!(error > 0.0)) return false;
  double lags[kLpcMaxOrder + 1];  // widened once, not in every product
  for (int j = 0; j <= order; ++j) lags[j] = r[j];
  for (int i = 0; i < order; ++i) {
    double acc = lags[i + 1];
    for (int j = 0; j < i; ++j) acc -= a[j] * lags[i - j];
    const double k = acc / error;
    // a_j and a_(i-1-j) change together, each from the other's old value.
    for (int j = 0; 2 * j <= i - 1; ++j) {
      const double low = a[j], high = a[i - 1 - j];
      a[j] = low - k * high;
      a[i - 1 - j] = high - k * low;
    }
    a[i] = k;
    error *= 1.0 - k * k;
    if (!(error > 0.0)) return false;
  }
  for (int i = 0; i < order; ++i) coefficients[i] = static_cast<float>(a[i]);
  return true;
}

namespace {

// The tapered lags 0..count-1 of the frame's linear autocorrelation by direct sums in double
// (AutocorrelateFrame's values to within its transform's rounding), without the period search.
void AutocorrelationHead(int n, const float* frame, float* lags, int count, LpcScratch& scratch) noexcept {
  constexpr int kGroup = 36;
  const int groups = (count + kGroup - 1) / kGroup;
  double* widened = scratch.widened.data();
  std::copy(frame, frame + n, widened);
  std::fill(widened + n, widened + n + groups * kGroup, 0.0);
  const auto group = QOR_SIMD_CHOOSE(ThirtySixLags);
  double* sums = scratch.rawLags.data();
  for (int g = 0; g < groups; ++g) {
    group(widened, n, g * kGroup, sums + g * kGroup);
    for (int j = 0; j < kGroup && g * kGroup + j < count; ++j)
      lags[g * kGroup + j] = static_cast<float>(sums[g * kGroup + j]);
  }
  Taper(n, lags, count);
}

// The normal equations of the tapered lags r[0..order] are Toeplitz: Levinson-Durbin solves
// them in order^2 steps. When rounding makes the matrix look not positive definite, the general
// inversion decides.
void SolvePredictor(int order, const float* r, float* coefficients, LpcScratch& scratch) noexcept {
  if (LevinsonDurbin(order, r, coefficients, scratch.levinson.data())) return;
  constexpr int S = kLpcMatrixStride;
  float* m = scratch.matrix.data();
  for (int i = 0; i < order; ++i)
    for (int j = 0; j < order; ++j) m[i * S + j] = r[i > j ? i - j : j - i];
  InvertMatrix(order, m, scratch.inverse.data());
  for (int i = 0; i < order; ++i) {
    double sum = 0.0;
    for (int j = 0; j < order; ++j) sum += static_cast<double>(m[i * S + j]) * r[j + 1];
    coefficients[i] = static_cast<float>(sum);
  }
}

}  // namespace

void LpcPredictor(int order, int n, const float* frame, float* coefficients, LpcScratch& scratch) noexcept {
  if (order < 1 || order > kLpcMaxOrder) return;
  std::fill(coefficients, coefficients + order, 0.0f);
  if (n <= order || n > scratch.frameCapacity) return;
  float* r = scratch.lags.data();
  AutocorrelationHead(n, frame, r, order + 1, scratch);
  SolvePredictor(order, r, coefficients, scratch);
}

namespace {

// sum over i < n of e_i^2 for e_i = sum_k c_k x_(i-k), c = (1, -a_1..-a_p), x zero before the
// frame, from the frame's untapered lags r and its last p samples.
double ResidualEnergy(int order, int n, const float* x, const float* a, const double* r) noexcept {
  double c[kLpcMaxOrder + 1 + 4], z[kLpcMaxOrder + 1 + 4];
  c[0] = 1.0;
  z[0] = 0.0;
  for (int k = 1; k <= order; ++k) {
    c[k] = -static_cast<double>(a[k - 1]);
    z[k] = x[n - k];
  }
  std::fill(c + order + 1, c + order + 5, 0.0);
  std::fill(z + order + 1, z + order + 5, 0.0);
  return QOR_SIMD_CHOOSE(PredictionErrorEnergy)(order, c, z, r);
}

}  // namespace

float LpcPredictorAndLevel(int order, int n, const float* frame, float* coefficients,
                           LpcScratch& scratch) noexcept {
  LpcPredictor(order, n, frame, coefficients, scratch);
  if (order < 1 || order > kLpcMaxOrder || n <= order || n > scratch.frameCapacity) return 0.0f;
  const double energy = ResidualEnergy(order, n, frame, coefficients, scratch.rawLags.data());
  // Rounding can take a sum of squares near zero below it.
  return std::sqrt(static_cast<float>(std::max(energy, 0.0))) * (1.0f / static_cast<float>(n));
}

float LpcCoefficients(int order, int n, const float* frame, float* coefficients,
                      LpcScratch& scratch) noexcept {
  if (order < 1 || order > kLpcMaxOrder) return 0.0f;
  std::fill(coefficients, coefficients + order, 0.0f);
  if (n <= order || n > scratch.frameCapacity) return 0.0f;

  float* r = scratch.lags.data();
  const double period = AutocorrelateFrame(n, frame, r, scratch);
  SolvePredictor(order, r, coefficients, scratch);
  return static_cast<float>(period);
}

float LpcResidual(int order, int n, const float* frame, const float* coefficients, float* error) noexcept {
  constexpr int kSteps = 16;
  const int p = std::clamp(order, 0, kLpcMaxOrder);
  double a[kLpcMaxOrder];
  for (int k = 0; k < p; ++k) a[k] = coefficients[k];
  // The frame in double, a stretch at a time behind the p samples before it.
  alignas(32) double x[kLpcMaxOrder + kStretch];
  alignas(32) double lanes[4] = {0.0, 0.0, 0.0, 0.0};
  std::fill(x, x + p, 0.0);
  const auto steps = QOR_SIMD_CHOOSE(ResidualSteps);
  int i = 0;
  while (n - i >= kSteps) {
    const int count = std::min(kStretch, (n - i) / kSteps * kSteps);
    std::copy(frame + i, frame + i + count, x + p);
    steps(p, count, x + p, a, error + i, lanes);
    std::copy(x + count, x + count + p, x);
    i += count;
  }
  double energy = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
  for (int t = 0; i < n; ++i, ++t) {
    x[p + t] = frame[i];
    double sum = x[p + t];
    for (int k = 1; k <= p; ++k) sum -= a[k - 1] * x[p + t - k];
    const float e = static_cast<float>(sum);
    error[i] = e;
    energy += static_cast<double>(e) * e;
  }
  if (n < 1) return 0.0f;
  return std::sqrt(static_cast<float>(energy)) * (1.0f / static_cast<float>(n));
}

namespace {

constexpr int kStep = 8;

// The weights of eight steps of y[i] = x[i] + sum a_k y[i-k] in terms of the step's inputs and
// the p outputs before it (SynthesiseSteps' rows), in double from the float coefficients.
void BuildStepRows(int p, const float* a, double* rows) noexcept {
  double h[kStep];  // impulse response
  for (int t = 0; t < kStep; ++t) {
    double sum = t == 0 ? 1.0 : 0.0;
    for (int k = 1; k <= std::min(t, p); ++k) sum += static_cast<double>(a[k - 1]) * h[t - k];
    h[t] = sum;
  }
  for (int l = 0; l < kStep; ++l)
    for (int j = 0; j < kStep; ++j) rows[kStep * l + j] = j >= l ? h[j - l] : 0.0;
  QOR_SIMD_CHOOSE(StateRows)(p, a, rows);
}

}  // namespace

void LpcSynthesise(int order, int n, float* frame, const float* coefficients) noexcept {
  const int p = std::clamp(order, 0, kLpcMaxOrder);
  constexpr int kRows = kStep * (kStep + kLpcMaxOrder);
  alignas(32) double rows[kRows];
  alignas(32) float weights[kRows];
  BuildStepRows(p, coefficients, rows);
  std::copy(rows, rows + kStep * (kStep + p), weights);
  const int whole = n / kStep * kStep;
  QOR_SIMD_CHOOSE(SynthesiseSteps)(p, whole, frame, weights);
  // The last outputs one at a time.
  for (int i = std::max(whole, 0); i < n; ++i) {
    double sum = frame[i];
    for (int k = 1; k <= std::min(p, i); ++k) sum += static_cast<double>(coefficients[k - 1]) * frame[i - k];
    frame[i] = static_cast<float>(sum);
  }
}

}  // namespace Qor::Engines
