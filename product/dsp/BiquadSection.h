// One step of a second-order section, written once for plain numbers and for the vector layer's
// lanes (any V with + - *). The coefficients come as any record with b0, b1, b2, a1 and a2 of
// the step's type: BiquadCoefficients for doubles, BiquadLanes for a register of sections.
#pragma once

namespace Qor {

template <class V>
struct BiquadLanes {
  V b0, b1, b2, a1, a2;
};

// Direct form I: y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2, summed in that order, then the
// inputs and outputs move one step back.
template <class K, class V>
[[gnu::always_inline]] inline V BiquadDf1Step(const K& k, const V& x, V& x1, V& x2, V& y1, V& y2) noexcept {
  const V y = k.b0 * x + k.b1 * x1 + k.b2 * x2 - k.a1 * y1 - k.a2 * y2;
  x2 = x1;
  x1 = x;
  y2 = y1;
  y1 = y;
  return y;
}

// Transposed direct form II: y = b0 x + s1, then s1 = b1 x - a1 y + s2 and s2 = b2 x - a2 y.
template <class K, class V>
[[gnu::always_inline]] inline V BiquadTdf2Step(const K& k, V x, V& s1, V& s2) noexcept {
  const V y = k.b0 * x + s1;
  s1 = k.b1 * x - k.a1 * y + s2;
  s2 = k.b2 * x - k.a2 * y;
  return y;
}

}  // namespace Qor
