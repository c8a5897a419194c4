// The elementary functions behind TFunction and TBinaryFunction: free functions of
// one and of two doubles. None fails; out-of-domain arguments give the IEEE 754
// result of the formula. Conversions to integers are defined for every double:
// NaN gives 0 and values beyond the integer's range saturate.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace Wexel::Math::FunctionsLibrary {

namespace Detail {

// x truncated toward zero into a signed 64-bit integer (NaN: 0; saturates).
inline std::int64_t TruncateToInt64(double x) noexcept {
  if (std::isnan(x)) return 0;
  if (x >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (x < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

// x truncated toward zero into a signed 32-bit integer (NaN: 0; saturates).
inline std::int32_t TruncateToInt32(double x) noexcept {
  if (std::isnan(x)) return 0;
  if (x >= 2147483648.0) return std::numeric_limits<std::int32_t>::max();
  if (x <= -2147483649.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(x);
}

inline bool IsNonZero(double x) noexcept { return x != 0 && !std::isnan(x); }

}  // namespace Detail

// Functions of one variable ---------------------------------------------------------

inline double Abs(double x) noexcept { return std::fabs(x); }

// Ceil and Floor go through a signed 64-bit integer; NaN, whole numbers and
// magnitudes of 2^63 and more come back unchanged.
inline double Ceil(double x) noexcept {
  if (!(std::fabs(x) < 9223372036854775808.0)) return x;
  const std::int64_t t = static_cast<std::int64_t>(x);
  if (static_cast<double>(t) == x) return x;
  return x > 0 ? static_cast<double>(t + 1) : static_cast<double>(t);
}
inline double Floor(double x) noexcept {
  if (!(std::fabs(x) < 9223372036854775808.0)) return x;
  const std::int64_t t = static_cast<std::int64_t>(x);
  if (static_cast<double>(t) == x) return x;
  return x < 0 ? static_cast<double>(t - 1) : static_cast<double>(t);
}

inline double Cos(double x) noexcept { return std::cos(x); }
inline double Cosh(double x) noexcept { return std::cosh(x); }
inline double Exp(double x) noexcept { return std::exp(x); }
inline double FromdB(double x) noexcept { return std::pow(10.0, x * 0.05); }
inline double Identity(double x) noexcept { return x; }
inline double Log(double x) noexcept { return std::log(x); }
inline double Negate(double x) noexcept { return -x; }

// The normalised curves map [0, 1] onto itself and come in inverse pairs.
inline double NormExp(double x) noexcept { return std::exp(x * 0.6931471805599453) - 1.0; }
inline double NormExp1(double x) noexcept { return (std::exp(std::log(11.0) * x) - 1.0) * 0.1; }
inline double NormExp2(double x) noexcept { return (std::exp(std::log(101.0) * x) - 1.0) * 0.01; }
inline double NormExp3(double x) noexcept { return (std::exp(std::log(1001.0) * x) - 1.0) * 0.001; }
inline double NormLog(double x) noexcept { return std::log(x + 1.0) * 1.4426950408889634; }
inline double NormLog1(double x) noexcept { return std::log(x * 10.0 + 1.0) / std::log(11.0); }
inline double NormLog2(double x) noexcept { return std::log(x * 100.0 + 1.0) / std::log(101.0); }
inline double NormLog3(double x) noexcept { return std::log(x * 1000.0 + 1.0) / std::log(1001.0); }

// Symmetric about (0.5, 0.5); the sign factor is +1 at zero and multiplies.
inline double NormSymSquare(double x) noexcept {
  const double d = x - 0.5;
  const double s = d >= 0 ? 1.0 : -1.0;
  return ((d * d) * s) * 2.0 + 0.5;
}
inline double NormSymSquareRoot(double x) noexcept {
  const double d = (x - 0.5) * 0.5;
  const double s = d >= 0 ? 1.0 : -1.0;
  return std::sqrt(s * d) * s + 0.5;
}

// Exact comparison with zero; NaN counts as zero.
inline double Not(double x) noexcept { return Detail::IsNonZero(x) ? 0.0 : 1.0; }

// Halves away from zero, through a signed 32-bit integer (saturating; NaN gives 0).
inline double Round(double x) noexcept {
  return static_cast<double>(Detail::TruncateToInt32(x > 0 ? x + 0.5 : x - 0.5));
}

inline double SignedSquare(double x) noexcept {
  const double s = x >= 0 ? 1.0 : -1.0;
  return (x * x) * s;
}
inline double SignedSquareRoot(double x) noexcept {
  const double s = x >= 0 ? 1.0 : -1.0;
  return std::sqrt(s * x) * s;
}

inline double Sin(double x) noexcept { return std::sin(x); }
inline double Sinh(double x) noexcept { return std::sinh(x); }
inline double Square(double x) noexcept { return x * x; }
// 0 for zero, negative arguments and NaN.
inline double SquareRoot(double x) noexcept { return x > 0 ? std::sqrt(x) : 0.0; }
inline double Tan(double x) noexcept { return std::tan(x); }
inline double Tanh(double x) noexcept { return std::tanh(x); }
inline double TodB(double x) noexcept { return std::log10(x) * 20.0; }

// Functions of two variables --------------------------------------------------------
// Comparisons and logical functions return exactly 1 or 0. A NaN argument makes
// Equality 1 and NotEqual 0, and counts as zero in And and Or.

inline double And(double x, double y) noexcept {
  return Detail::IsNonZero(x) && Detail::IsNonZero(y) ? 1.0 : 0.0;
}
inline double Average(double x, double y) noexcept { return (x + y) * 0.5; }

// The mask is twice the integer part of y (32-bit two's complement, widened with
// its sign), not 2 to the power y.
inline double BitValue(double x, double y) noexcept {
  const std::int64_t value = Detail::TruncateToInt64(x);
  const auto doubled = static_cast<std::int32_t>(static_cast<std::uint32_t>(Detail::TruncateToInt32(y)) * 2u);
  const auto mask = static_cast<std::int64_t>(doubled);
  return (value & mask) != 0 ? 1.0 : 0.0;
}

inline double Difference(double x, double y) noexcept { return x - y; }
inline double Distance(double x, double y) noexcept { return std::fabs(x - y); }
inline double Division(double x, double y) noexcept { return x / y; }
inline double Equality(double x, double y) noexcept {
  return std::isnan(x) || std::isnan(y) || x == y ? 1.0 : 0.0;
}
inline double GreaterThan(double x, double y) noexcept { return x > y ? 1.0 : 0.0; }
inline double GreaterThanEqual(double x, double y) noexcept { return x >= y ? 1.0 : 0.0; }
inline double LowerThan(double x, double y) noexcept { return x < y ? 1.0 : 0.0; }
inline double LowerThanEqual(double x, double y) noexcept { return x <= y ? 1.0 : 0.0; }
// Both return y whenever the comparison is false (ties, NaN).
inline double Max(double x, double y) noexcept { return x > y ? x : y; }
inline double Min(double x, double y) noexcept { return x < y ? x : y; }
// Unscaled: overflows once a magnitude passes the square root of the largest double.
inline double Module(double x, double y) noexcept { return std::sqrt(x * x + y * y); }
inline double Modulo(double x, double y) noexcept { return std::fmod(x, y); }
inline double NotEqual(double x, double y) noexcept {
  return std::isnan(x) || std::isnan(y) || x == y ? 0.0 : 1.0;
}
inline double Or(double x, double y) noexcept {
  return Detail::IsNonZero(x) || Detail::IsNonZero(y) ? 1.0 : 0.0;
}
inline double Power(double x, double y) noexcept { return std::pow(x, y); }
inline double Product(double x, double y) noexcept { return x * y; }
inline double Sum(double x, double y) noexcept { return x + y; }
inline double X(double x, double) noexcept { return x; }
inline double Y(double, double y) noexcept { return y; }

}  // namespace Wexel::Math::FunctionsLibrary
