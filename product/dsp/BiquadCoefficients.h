// Coefficients of second-order sections in the cookbook forms, for every biquad of the
// engines. Each form is built from the cosine of the angular frequency w and
// alpha = sin(w) / (2 Q), so that a filter keeps its own way of finding those two (library
// sine in double or single precision, lookup tables) and its output stays what it was.
#pragma once

#include <cmath>

namespace Qor {

// y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2 (a0 divided out). No initialisers: filters keep a
// row per coefficient change on the stack and fill only what they use; write {} where a zero
// start matters.
struct BiquadCoefficients {
  double b0, b1, b2, a1, a2;
  bool operator==(const BiquadCoefficients&) const = default;
};

// cos(w) and alpha = sin(w) / (2 Q) of a section at w radians per sample.
struct BiquadTerms {
  double cosine, alpha;
};

inline BiquadTerms BiquadTermsOf(double w, double q) noexcept {
  return {std::cos(w), std::sin(w) / (2.0 * q)};
}

// How a0 is divided out: each coefficient divided by it, or multiplied by 1 / a0 (one division
// instead of five, for coefficients that change per sample). The two round differently, so a
// filter keeps the one it has always used.
enum class BiquadScaling { Divide, Reciprocal };

inline BiquadCoefficients BiquadNormalised(double b0, double b1, double b2, double a0, double a1, double a2,
                                           BiquadScaling scaling) noexcept {
  if (scaling == BiquadScaling::Divide) return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
  const double d = 1.0 / a0;
  return {b0 * d, b1 * d, b2 * d, a1 * d, a2 * d};
}

inline BiquadCoefficients BiquadLowPass(BiquadTerms t,
                                        BiquadScaling scaling = BiquadScaling::Divide) noexcept {
  const double c = t.cosine, alpha = t.alpha;
  return BiquadNormalised((1.0 - c) * 0.5, 1.0 - c, (1.0 - c) * 0.5, 1.0 + alpha, -2.0 * c, 1.0 - alpha,
                          scaling);
}

inline BiquadCoefficients BiquadHighPass(BiquadTerms t,
                                         BiquadScaling scaling = BiquadScaling::Divide) noexcept {
  const double c = t.cosine, alpha = t.alpha;
  return BiquadNormalised((1.0 + c) * 0.5, -(1.0 + c), (1.0 + c) * 0.5, 1.0 + alpha, -2.0 * c, 1.0 - alpha,
                          scaling);
}

// Band-pass with a 0 dB peak at w.
inline BiquadCoefficients BiquadBandPass(BiquadTerms t,
                                         BiquadScaling scaling = BiquadScaling::Divide) noexcept {
  const double c = t.cosine, alpha = t.alpha;
  BiquadCoefficients k = BiquadNormalised(alpha, 0.0, -alpha, 1.0 + alpha, -2.0 * c, 1.0 - alpha, scaling);
  k.b1 = 0.0;  // exactly, whatever the sign of a0
  return k;
}

// Peaking equaliser; amplitude is the square root of the linear gain at w (10^(dB / 40)).
inline BiquadCoefficients BiquadPeaking(BiquadTerms t, double amplitude,
                                        BiquadScaling scaling = BiquadScaling::Divide) noexcept {
  const double c = t.cosine, alpha = t.alpha;
  return BiquadNormalised(1.0 + alpha * amplitude, -2.0 * c, 1.0 - alpha * amplitude, 1.0 + alpha / amplitude,
                          -2.0 * c, 1.0 - alpha / amplitude, scaling);
}

}  // namespace Qor
