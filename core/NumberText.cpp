#include "core/NumberText.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <type_traits>

namespace Wexel::Core {

namespace {

bool IsSpace(char c) noexcept { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsHexDigit(char c) noexcept {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

locale_t ClassicLocale() noexcept {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
  return c;
}

// Reads a real without its sign from p; returns the end, or p when there is none.
template <typename Real>
const char* ReadUnsignedReal(const char* p, const char* end, Real& value) noexcept {
  const bool hex = end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
                   (IsHexDigit(p[2]) || (p[2] == '.' && end - p > 3 && IsHexDigit(p[3])));
  const char* start = hex ? p + 2 : p;
  // The caller has taken the one sign allowed; from_chars would accept a second '-'.
  if (start == end || *start == '-') return p;
  const auto format = hex ? std::chars_format::hex : std::chars_format::general;
  Real d = 0;
  auto [ptr, ec] = std::from_chars(start, end, d, format);
  if (ptr == start) return p;
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves the value unwritten; the C library tells overflow (+-HUGE_VAL)
    // from underflow (a tiny value or zero) for any exponent, even beyond long double.
    if constexpr (std::is_same_v<Real, float>)
      d = strtof_l(p, nullptr, ClassicLocale());
    else
      d = strtod_l(p, nullptr, ClassicLocale());
  }
  value = d;
  return ptr;
}

template <typename Int>
int ParseInteger(const char* text, Int& value, int base) noexcept {
  if (!text || base < 0 || base == 1 || base > 36) return 0;
  const char* p = text;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  const char* digits = p;
  const auto hexDigitAt = [&](const char* q) { return IsHexDigit(q[0]); };
  if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && hexDigitAt(p + 2)) {
    digits = p + 2;
    base = 16;
  } else if (base == 0) {
    base = p[0] == '0' ? 8 : 10;
  }
  const char* end = digits;
  while (*end) ++end;
  using Wide = std::make_unsigned_t<Int>;
  Wide magnitude = 0;
  auto [ptr, ec] = std::from_chars(digits, end, magnitude, base);
  if (ptr == digits) return 0;
  constexpr Wide maxPositive = Wide(std::numeric_limits<Int>::max());
  Int result;
  if (ec == std::errc::result_out_of_range)
    result = negative ? std::numeric_limits<Int>::min() : std::numeric_limits<Int>::max();
  else if (negative)
    result = magnitude > maxPositive ? std::numeric_limits<Int>::min() : Int(-Int(magnitude));
  else
    result = magnitude > maxPositive ? std::numeric_limits<Int>::max() : Int(magnitude);
  value = result;
  return static_cast<int>(ptr - text);
}

}  // namespace

int FormatInt(std::int64_t value, char* buffer, int size) noexcept {
  if (!buffer || size < 1) return 0;
  auto [ptr, ec] = std::to_chars(buffer, buffer + size - 1, value);
  if (ec != std::errc()) {
    buffer[0] = 0;
    return 0;
  }
  *ptr = 0;
  return static_cast<int>(ptr - buffer);
}

int FormatDouble(double value, char* buffer, int size, int digits, bool fixed) noexcept {
  if (!buffer || size < 1) return -1;
  if (digits < 0) digits = 0;
  auto [ptr, ec] = std::to_chars(buffer, buffer + size - 1, value,
                                 fixed ? std::chars_format::fixed : std::chars_format::general, digits);
  if (ec != std::errc()) {
    buffer[0] = 0;
    return -1;
  }
  *ptr = 0;
  return static_cast<int>(ptr - buffer);
}

void DoubleToString(double value, TNCDynamicVector<char>& out, int digits, bool fixed, bool exact) {
  // Fixed notation of 1e308 with 20 decimals needs about 330 characters.
  char text[400];
  if (FormatDouble(value, text, sizeof text, digits > 100 ? 100 : digits, fixed) < 0) text[0] = 0;
  out.AssignEx(text, exact);
}

template <typename Real>
int ParseReal(const char* text, Real& value) noexcept {
  if (!text) return 0;
  const char* p = text;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  const char* end = p;
  while (*end) ++end;
  Real r = 0;
  const char* after = ReadUnsignedReal(p, end, r);
  if (after == p) return 0;
  value = negative ? -r : r;
  return static_cast<int>(after - text);
}

int ParseDouble(const char* text, double& value) noexcept { return ParseReal(text, value); }

int ParseFloat(const char* text, float& value) noexcept { return ParseReal(text, value); }

int ParseInt(const char* text, int& value, int base) noexcept { return ParseInteger(text, value, base); }

int ParseInt64(const char* text, std::int64_t& value, int base) noexcept {
  return ParseInteger(text, value, base);
}

CClassicLocaleScope::CClassicLocaleScope() noexcept {
  if (locale_t c = ClassicLocale()) m_previous = uselocale(c);
}

CClassicLocaleScope::~CClassicLocaleScope() {
  if (m_previous) uselocale(m_previous);
}

}  // namespace Wexel::Core
