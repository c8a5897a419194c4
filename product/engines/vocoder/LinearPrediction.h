// Linear prediction of the DSP engine's signal toolkit: the autocorrelation of a frame (through
// the FFT) with a dominant-period estimate, predictor coefficients by the autocorrelation
// method, the prediction-error (whitening) filter and the all-pole synthesis filter.
// Filters start from zero history at every call. The work memory lives in an LpcScratch that
// the caller prepares once, so analysing a frame allocates nothing.
#pragma once

#include <vector>

#include "product/engines/common/ToolkitFft.h"

namespace Qor::Engines {

constexpr int kLpcMaxOrder = 96;
// Row stride of the matrices InvertMatrix works on.
constexpr int kLpcMatrixStride = 96;
// Lags 0..kLpcMaxOrder rounded up to the 36 the direct sums compute in one pass.
constexpr int kLpcLagRoom = 108;

struct LpcScratch {
  int frameCapacity = 0;  // longest frame the scratch serves
  int transformSize = 0;  // power of two >= 2 * frameCapacity
  FftExponent exponent;
  std::vector<float> cosTable;   // for transformSize points
  std::vector<float> padded;     // transformSize values
  std::vector<double> widened;   // a frame in double and room for kLpcLagRoom more values
  std::vector<double> rawLags;   // the untapered lags 0..order of the last direct sums
  std::vector<float> autocorr;   // transformSize values
  std::vector<float> lags;       // frameCapacity values
  std::vector<float> matrix;     // kLpcMatrixStride^2
  std::vector<float> inverse;    // kLpcMatrixStride^2
  std::vector<double> levinson;  // 2 * kLpcMaxOrder values
};

// Sizes the scratch for frames of up to maxFrameLength samples. Allocates; call while preparing.
// Returns false (scratch emptied) when maxFrameLength is not positive or too large.
bool LpcScratchPrepare(LpcScratch& scratch, int maxFrameLength);

// Predictor a_1..a_p of x[i] from x[i-1]..x[i-p] by the autocorrelation method (tapered
// autocorrelation, normal equations solved by LevinsonDurbin, or by InvertMatrix when that
// finds them not positive definite). Returns the dominant period in
// samples, 0 when none. Orders outside 1..96, frames not longer than the order or longer than
// the scratch give zero coefficients and 0.
float LpcCoefficients(int order, int n, const float* frame, float* coefficients,
                      LpcScratch& scratch) noexcept;

// The coefficients of LpcCoefficients without the period search: only the lags 0..order of the
// autocorrelation are computed, by direct sums in double (so they differ from LpcCoefficients'
// by its transform's rounding).
void LpcPredictor(int order, int n, const float* frame, float* coefficients, LpcScratch& scratch) noexcept;

// LpcPredictor, then LpcResidual's level sqrt(sum e^2) / n of the frame with those coefficients
// without the error signal: the sum of squares as a quadratic form of the coefficients over the
// frame's lags, corrected for the samples the last order outputs leave out. Within a relative
// 1e-5 of a double-precision residual's level. 0 where LpcPredictor gives zero coefficients.
float LpcPredictorAndLevel(int order, int n, const float* frame, float* coefficients,
                           LpcScratch& scratch) noexcept;

// e[i] = x[i] - sum a_k x[i-k], summed in double in the order k = 1..order and rounded once;
// returns sqrt(sum e^2) / n.
float LpcResidual(int order, int n, const float* frame, const float* coefficients, float* error) noexcept;

// In place: y[i] = x[i] + sum a_k y[i-k]. Eight outputs a step, each from the step's inputs and
// the outputs before it with weights worked out in double and applied in single precision, so
// that the steps do not wait on one another output by output: within 100 dB below the output
// of the direct form in double.
void LpcSynthesise(int order, int n, float* frame, const float* coefficients) noexcept;

// Tapered linear autocorrelation of the frame into autocorr (n values); returns the dominant
// period (0 when none). n up to the scratch's frame capacity.
double AutocorrelateFrame(int n, const float* frame, float* autocorr, LpcScratch& scratch) noexcept;

// scratchFrame: the n samples followed by zeros up to transformSize (overwritten); autocorr:
// transformSize values (out); transformSize a power of two >= 2n, cosTable built for
// tableSize >= transformSize points. Linear autocorrelation, period search and taper of the
// first n/2 lags; returns the dominant period or 0.
double AutocorrelationLag(int n, float* scratchFrame, float* autocorr, int transformSize,
                          const float* cosTable, int tableSize) noexcept;

// Circular autocorrelation of n values (n a power of two): input is overwritten with its packed
// spectrum, output receives sum_m y[m] y[(m + j) mod n].
void ToolkitAutocorrelate(float* input, int n, float* output, const float* cosTable, int tableSize) noexcept;

// Predictor a_1..a_p from autocorrelation lags r[0..p] by the Levinson-Durbin recursion in
// double precision: the solution of the Toeplitz normal equations sum_j r[|i-j|] a_j = r[i+1].
// Zero lags give zero coefficients. Returns false, leaving coefficients untouched, when the order
// is outside 1..96 or the matrix is not positive definite (a prediction error that does not stay
// above zero). work holds 2 * kLpcMaxOrder values.
bool LevinsonDurbin(int order, const float* r, float* coefficients, double* work) noexcept;

// Gauss-Jordan inversion without pivot search, in place, rows of kLpcMatrixStride values;
// work holds another n x kLpcMatrixStride values. A zero pivot is repaired by adding the rows
// below; when that fails the column is left unscaled.
void InvertMatrix(int n, float* matrix, float* work) noexcept;

}  // namespace Qor::Engines
