// Numbers as text, independent of the locale the host has set: a point as decimal
// separator, no digit grouping, whatever LC_NUMERIC says.
#pragma once

#include "core/CharString.h"

#include <locale.h>
#include <cstdint>
#include <type_traits>

namespace Wexel::Core {

// Writes the decimal text of value (no leading zeros) into buffer; returns its length.
// The buffer holds at least 24 bytes.
int FormatInt(std::int64_t value, char* buffer, int size) noexcept;

// Replaces out's text by the decimal text of value. The fixed flag changes nothing for
// integers; it is accepted so integer and real writers share one form.
template <typename Int>
requires std::is_integral_v<Int>
void IntToString(Int value, TNCDynamicVector<char>& out, bool exact = false, bool fixed = false) {
  (void)fixed;
  char text[24];
  if constexpr (std::is_unsigned_v<Int> && sizeof(Int) >= sizeof(std::int64_t)) {
    // Values above the signed range would wrap: write them digit by digit.
    int n = 0;
    char reversed[24];
    do {
      reversed[n++] = char('0' + value % 10);
      value /= 10;
    } while (value);
    for (int i = 0; i < n; ++i) text[i] = reversed[n - 1 - i];
    text[n] = 0;
  } else {
    FormatInt(static_cast<std::int64_t>(value), text, sizeof text);
  }
  out.AssignEx(text, exact);
}

// The decimal text of value, as key words of list elements take it ("p" + "12").
inline CCharString IntToString(std::int32_t value) {
  char text[24];
  FormatInt(value, text, sizeof text);
  return CCharString(text);
}

// Replaces out's text by value in general notation with the given number of
// significant digits (as "%.<digits>g"), or, with fixed set, in fixed notation with
// that many digits after the point (as "%.<digits>f"). Streams write doubles with 20
// digits and floats, widened to double, with 11.
void DoubleToString(double value, TNCDynamicVector<char>& out, int digits = 20, bool fixed = false,
                    bool exact = false);
inline void FloatToString(float value, TNCDynamicVector<char>& out, bool exact = false) {
  DoubleToString(static_cast<double>(value), out, 11, false, exact);
}

// The same into a caller's buffer; returns the length written, or -1 when it did not fit.
int FormatDouble(double value, char* buffer, int size, int digits = 20, bool fixed = false) noexcept;

// Readers from the start of a text, in the manner of strtod/strtol in the C locale:
// leading white space and a sign are accepted, text after the number is ignored.
// They write the value and return the number of characters used; 0 (value untouched)
// for null or when no number starts the text. Out-of-range reals give +-HUGE_VAL or a
// subnormal/zero as strtod does; out-of-range integers are clamped to the type's range.
// Base 0 detects "0x" (hex) and a leading "0" (octal); base 16 accepts a "0x" prefix.
int ParseDouble(const char* text, double& value) noexcept;
int ParseFloat(const char* text, float& value) noexcept;
int ParseInt(const char* text, int& value, int base = 10) noexcept;
int ParseInt64(const char* text, std::int64_t& value, int base = 10) noexcept;

// Switches this thread to the C locale for its lifetime, for the C library calls that
// consult the locale (printf-style formatting). The process locale is never touched.
class CClassicLocaleScope {
 public:
  CClassicLocaleScope() noexcept;
  ~CClassicLocaleScope();
  CClassicLocaleScope(const CClassicLocaleScope&) = delete;
  CClassicLocaleScope& operator=(const CClassicLocaleScope&) = delete;

 private:
  locale_t m_previous = nullptr;
};

}  // namespace Wexel::Core
