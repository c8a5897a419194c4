/*
 * Runs second-order peaking filters over float buffers in place, with the arithmetic in double.
 * The setter stores coefficients not yet divided by a0; each processing call does that division
 * once, then runs the recursion from the two past inputs and outputs kept in the section. A
 * section must therefore see its blocks in order, and one channel at a time or two in step give
 * the same filter.
 */
#include "product/engines/EqSection.h"

#include <emmintrin.h>

#include <cfloat>
#include <cmath>

namespace Qor::Engines {

void EqSectionSetPeaking(EqSection& section, float sampleRate, float frequency, float gainDb,
                         float q) noexcept {
  // Square root of the linear gain: at the centre frequency the response is (alpha * a) / (alpha /
  // a) = a * a, so 20 dB gives a = 3.162 and a gain of 10.
  const double a = std::pow(10.0, gainDb * 0.025);
  const float w = static_cast<float>(2.0 * 3.141592653589793 * frequency / sampleRate);
  const float c = std::cos(w);
  const float s = std::sin(w);
  const float alpha = s / (2.0f * q);
  section.b0 = 1.0 + alpha * a;
  section.b1 = -2.0 * c;
  section.b2 = 1.0 - alpha * a;
  section.a0 = 1.0 + alpha / a;
  section.a1 = -2.0 * c;
  section.a2 = 1.0 - alpha / a;
  section.coefficientsSet = true;
}

void EqSectionProcess(EqSection& section, float* buffer, int count) noexcept {
  // At 0 dB a is 1, so numerator and denominator match and a section with cleared state passes its
  // input on, scaled by outputGain.
  if (!section.coefficientsSet) EqSectionSetPeaking(section, 44100.0f, 1000.0f, 0.0f, 1.0f);
  const double inv = 1.0 / section.a0;
  const double b0 = section.b0 * inv, b1 = section.b1 * inv, b2 = section.b2 * inv;
  const double a1 = section.a1 * inv, a2 = section.a2 * inv;
  double x1 = section.x1, x2 = section.x2, y1 = section.y1, y2 = section.y2;
  for (int i = 0; i < count; ++i) {
    // A NaN let in here would stay in y1 and y2 through the feedback and spoil all later output.
    const double x = std::isfinite(buffer[i]) ? static_cast<double>(buffer[i]) : 0.0;
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    // The gain is applied after y is stored, so it never enters the feedback.
    buffer[i] = static_cast<float>(y * section.outputGain);
  }
  section.x1 = x1;
  section.x2 = x2;
  section.y1 = y1;
  section.y2 = y2;
}

void EqSectionProcessPair(EqSection& left, EqSection& right, float* l, float* r, int count) noexcept {
  if (!left.coefficientsSet) EqSectionSetPeaking(left, 44100.0f, 1000.0f, 0.0f, 1.0f);
  if (!right.coefficientsSet) EqSectionSetPeaking(right, 44100.0f, 1000.0f, 0.0f, 1.0f);
  // Lane 0 the left section, lane 1 the right: each lane does what EqSectionProcess does.
  const __m128d inv = _mm_div_pd(_mm_set1_pd(1.0), _mm_set_pd(right.a0, left.a0));
  // _mm_set_pd takes the high lane first, hence right before left.
  const __m128d b0 = _mm_mul_pd(_mm_set_pd(right.b0, left.b0), inv);
  const __m128d b1 = _mm_mul_pd(_mm_set_pd(right.b1, left.b1), inv);
  const __m128d b2 = _mm_mul_pd(_mm_set_pd(right.b2, left.b2), inv);
  const __m128d a1 = _mm_mul_pd(_mm_set_pd(right.a1, left.a1), inv);
  const __m128d a2 = _mm_mul_pd(_mm_set_pd(right.a2, left.a2), inv);
  const __m128d gain = _mm_set_pd(right.outputGain, left.outputGain);
  // Every finite float widens to a double below this limit, so just infinity and NaN fail the
  // test.
  const __m128d largest = _mm_set1_pd(DBL_MAX);
  // Clears the sign bit, so that negative infinity is caught too.
  const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
  __m128d x1 = _mm_set_pd(right.x1, left.x1), x2 = _mm_set_pd(right.x2, left.x2);
  __m128d y1 = _mm_set_pd(right.y1, left.y1), y2 = _mm_set_pd(right.y2, left.y2);
  alignas(16) double out[2];
  for (int i = 0; i < count; ++i) {
    __m128d x = _mm_set_pd(static_cast<double>(r[i]), static_cast<double>(l[i]));
    // Non-finite inputs (NaN fails the comparison, infinity exceeds the largest) become 0.
    x = _mm_and_pd(x, _mm_cmple_pd(_mm_and_pd(x, magnitude), largest));
    // Terms are added in the scalar loop's order, as regrouping could change the rounding.
    __m128d y = _mm_add_pd(_mm_mul_pd(b0, x), _mm_mul_pd(b1, x1));
    y = _mm_add_pd(y, _mm_mul_pd(b2, x2));
    y = _mm_sub_pd(y, _mm_mul_pd(a1, y1));
    y = _mm_sub_pd(y, _mm_mul_pd(a2, y2));
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    _mm_store_pd(out, _mm_mul_pd(y, gain));
    l[i] = static_cast<float>(out[0]);
    r[i] = static_cast<float>(out[1]);
  }
  alignas(16) double state[2];
  // Element 0 is the low lane, so it returns to the left section.
  _mm_store_pd(state, x1);
  left.x1 = state[0], right.x1 = state[1];
  _mm_store_pd(state, x2);
  left.x2 = state[0], right.x2 = state[1];
  _mm_store_pd(state, y1);
  left.y1 = state[0], right.y1 = state[1];
  _mm_store_pd(state, y2);
  left.y2 = state[0], right.y2 = state[1];
}

}  // namespace Qor::Engines
