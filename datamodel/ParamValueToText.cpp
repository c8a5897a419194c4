/*
 * Turns parameter values into display text and reads such text back. Numbers go from ValueToText
 * through FormatNumber, which rounds, scales and trims, to PrintDouble, which prints into a fixed
 * buffer; TextToValue goes through ParseParamValue and then applies a suffix letter. The off-text
 * converters test their limit or off text first and leave other input to CParamValueToText, while
 * the enumeration converter searches its list and falls back on integer parsing. Texts handed out
 * are new arrays owned by the caller.
 */
#include "datamodel/ParamValueToText.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/NumberText.h"
#include "core/TextFunctions.h"
#include "datamodel/ParamInfo.h"
#include "serialization/MessageLog.h"

namespace Wexel::DataModel::Objects {

namespace {

// Holds the longest lone "%f" number the format rules allow: a sign, 309 integer digits, the point
// and 99 decimals make 410 characters. Long literal text around it can still be cut off.
constexpr int kBufferSize = 512;

bool IsDigit(char c) noexcept { return c >= '0' && c <= '9'; }

// Length of the flags, width and precision at text, or -1 when they break the rules.
int ScanValueFormat(const char* text) noexcept {
  int i = 0;
  while (text[i] && std::strchr("-+ #0", text[i])) ++i;
  // A leading 0 was already taken as a flag, so "08.3" scans as flag 0, width 8 and precision 3
  // and gives 4. A third width digit, as in "100", gives -1.
  for (int n = 0; n < 2 && IsDigit(text[i]); ++n) ++i;
  if (IsDigit(text[i])) return -1;
  if (text[i] == '.') {
    ++i;
    for (int n = 0; n < 2 && IsDigit(text[i]); ++n) ++i;
    if (IsDigit(text[i])) return -1;
  }
  return i;
}

// True when format prints exactly one double: literal text ("%%" allowed) around one
// conversion of flags, width, precision, an optional "l" and one of f F e E g G.
bool IsSafeDoubleFormat(const char* format) noexcept {
  if (!format) return false;
  int conversions = 0;
  for (const char* p = format; *p;) {
    if (*p != '%') {
      ++p;
      continue;
    }
    if (p[1] == '%') {
      p += 2;
      continue;
    }
    int n = ScanValueFormat(p + 1);
    if (n < 0) return false;
    // "l" changes nothing for a double ("%lf" is "%f"); "L" would read a long double.
    if (p[1 + n] == 'l') ++n;
    const char c = p[1 + n];
    // strchr also finds the terminating zero, so a format that ends after "%5" has to be caught by
    // the test of c itself. A "*" width fails here too; it would make snprintf read an int that is
    // not passed.
    if (!c || !std::strchr("fFeEgG", c)) return false;
    ++conversions;
    // Skips the "%", the n scanned characters and the conversion letter: for "%5.1lf" n is 4, so p
    // moves on by 6.
    p += n + 2;
  }
  return conversions == 1;
}

// Prints value with format (or "%.2f" when the format is not a safe one) in the C
// locale into buffer; returns the length kept.
int PrintDouble(const char* format, double value, char* buffer) noexcept {
  // Has to be in force before snprintf runs, so that the decimal separator is a point whatever the
  // user's locale.
  Core::CClassicLocaleScope locale;
  const char* safe = IsSafeDoubleFormat(format) ? format : "%.2f";
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int n = std::snprintf(buffer, kBufferSize, safe, value);
#pragma GCC diagnostic pop
  if (n < 0) {
    buffer[0] = 0;
    n = 0;
  }
  // snprintf returns the length the full text would have had; when it was cut, 511 characters are
  // in the buffer, and callers use the result as an index into it.
  return n < kBufferSize ? n : kBufferSize - 1;
}

void SetNewText(char** text, const char* value) {
  if (text) *text = Core::DuplicateString(value ? value : "");
}

}  // namespace

// Scales x so that the wanted digits stand before the point, rounds, and scales back. For 1234 and
// 2 digits, p is 2 - 4 = -2, s is 0.01, 12.34 rounds to 12 and the result is 1200. Negative x is
// mirrored, so halves round away from zero on both sides.
double RoundToSignificantDigits(double x, int digits) noexcept {
  if (x == 0 || !std::isfinite(x)) return x;
  if (x < 0) return -RoundToSignificantDigits(-x, digits);
  if (digits <= 0) return std::floor(x + 0.5);
  const int p = digits - static_cast<int>(std::trunc(std::log10(x) + 1));
  const double s = p == 2 ? 100.0 : std::pow(10.0, p);
  // For a tiny x or a large digit count the power of ten or the product can overflow; x is then
  // returned unrounded instead of as infinity or NaN.
  if (!std::isfinite(s) || s == 0) return x;
  const double scaled = x * s;
  if (!std::isfinite(scaled)) return x;
  return std::floor(scaled + 0.5) / s;
}

// ---------------------------------------------------------------- CParamValueToText

CParamValueToText::CParamValueToText(const char* format, bool valueSuffix, const char* textTemplate)
    : m_template(textTemplate), m_format(format), m_valueSuffix(valueSuffix) {}

// The defaulted copy constructors of the off-text converters run through this one, so their clones
// follow the same rule. As the value format of a copy is empty, SetValueFormat("") on it returns
// early and keeps the copied format.
CParamValueToText::CParamValueToText(const CParamValueToText& other)
    : IParamValueToText(),
      m_template(other.m_template),
      m_format(other.m_format),
      m_valueSuffix(other.m_valueSuffix),
      m_significantDigits(other.m_significantDigits),
      m_dropTrailingZeros(other.m_dropTrailingZeros),
      m_addSpaceAfterValue(other.m_addSpaceAfterValue) {}

// The order matters: rounding sees the full value, the suffix scaling sees the rounded one, and
// zeros are trimmed before the space and suffix are appended. With suffixes and trimming on, 1500
// in "%.2f" becomes 1.5, "1.50", "1.5" and finally "1.5k".
void CParamValueToText::FormatNumber(double value, Core::CCharString& out) const {
  double x = value;
  if (m_significantDigits > 0) x = RoundToSignificantDigits(x, m_significantDigits);

  const char* suffix = "";
  // Only finite positive values have a logarithm to pick a suffix from.
  if (m_valueSuffix && std::isfinite(x) && x > 0) {
    // The integer division groups decades by three and truncates toward zero: 1500 gives 3 / 3 = 1
    // and "k", 0.005 gives -2 / 3 = 0 and no suffix, 0.0005 gives -1 and "0.5" with "m".
    const int k = static_cast<int>(std::trunc(std::log10(x))) / 3;
    static constexpr const char* kLetters[] = {"p", "u", "m", "", "k", "M", "G", "T"};
    static constexpr float kFactors[] = {1e9f, 1e6f, 1e3f, 1.0f, 1e-3f, 1e-6f, 1e-9f, 1e-12f};
    // Keeps k + 3 within the eight entries of both tables, which must stay in step; larger or
    // smaller values are printed unscaled.
    if (k >= -3 && k <= 4 && k != 0) {
      suffix = kLetters[k + 3];
      x *= static_cast<double>(kFactors[k + 3]);
    }
  }

  char buffer[kBufferSize];
  int length = PrintDouble(m_format.CStr(), x, buffer);
  // Without a separator the zeros belong to the integer part, and "100" must not shrink to "1".
  if (m_dropTrailingZeros &&
      (std::memchr(buffer, '.', std::size_t(length)) || std::memchr(buffer, ',', std::size_t(length)))) {
    // Counts characters, the digits plus one for the separator: with 3 significant digits "2.000"
    // stops at "2.00". Without a digit setting keep is 1, so "2.00" goes down to "2." and the next
    // step removes the point.
    const int keep = (m_significantDigits > 0 ? m_significantDigits : 0) + 1;
    while (length > 0 && length - 1 >= keep && buffer[length - 1] == '0') --length;
    if (length > 0 && (buffer[length - 1] == '.' || buffer[length - 1] == ',')) --length;
  }
  out.AppendChars(buffer, length);
  if (m_addSpaceAfterValue) out.Append(" ");
  out.Append(suffix);
}

// Copies the template and puts the number in for each "{value}". "{{" gives one brace, other
// placeholders are copied with their braces, and an unclosed "{" copies the rest as it stands.
// "{value} Hz" thus gives "440.00 Hz" for 440 in "%.2f".
void CParamValueToText::ValueToText(double value, char** text) const {
  Core::CCharString out;
  const char* t = m_template.CStr();
  const int n = static_cast<int>(std::strlen(t));
  for (int i = 0; i < n;) {
    if (t[i] != '{') {
      out.AppendChars(t + i, 1);
      ++i;
      continue;
    }
    if (t[i + 1] == '{') {
      out.Append("{");
      i += 2;
      continue;
    }
    const char* close = std::strchr(t + i + 1, '}');
    if (!close) {
      out.Append(t + i);
      break;
    }
    const int end = static_cast<int>(close - t);
    if (end - i + 1 == 7 && std::strncmp(t + i, "{value}", 7) == 0) {
      FormatNumber(value, out);
    } else {
      out.AppendChars(t + i, end - i + 1);
    }
    i = end + 1;
  }
  SetNewText(text, out.CStr());
}

// Does not look at the template: the text has to parse as a real from its start, and what follows
// the number is ignored apart from the suffix letter. *value is left alone on failure.
bool CParamValueToText::TextToValue(const char* text, double* value) const {
  double v = 0;
  if (!ParseParamValue(text, &v, 2)) return false;
  if (m_valueSuffix && !Core::IsEmptyText(text)) {
    const char* p = text;
    while (*p && std::strchr("0123456789.,+- ", *p)) ++p;
    // The first character that cannot belong to the number decides, and case counts: "1.5 kHz"
    // gives 1500 and "5 ms" gives 0.005, while the "H" of "20 Hz" changes nothing.
    switch (*p) {
      case 'T':
        v *= 1e12;
        break;
      case 'G':
        v *= 1e9;
        break;
      case 'M':
        v *= 1e6;
        break;
      case 'k':
        v *= 1e3;
        break;
      case 'm':
        v *= 1e-3;
        break;
      case 'u':
        v *= 1e-6;
        break;
      case 'p':
        v *= 1e-9;
        break;
      default:
        break;
    }
  }
  if (value) *value = v;
  return true;
}

void CParamValueToText::SetFormat(const char* format) {
  if (m_format.Equals(format ? format : "")) return;
  m_format = format;
  const int length = Core::SafeStrLen(format);
  m_valueFormat.Clear();
  // Takes the part between "%" and the conversion: "%5.1f" gives "5.1". "%.1lf" leaves ".1l",
  // which is not valid and is cleared below.
  if (length >= 3) m_valueFormat.AppendChars(format + 1, length - 2);
  if (!IsValidValueFormat(m_valueFormat.CStr())) m_valueFormat.Clear();
  m_changeEvents.Notify();
}

void CParamValueToText::SetValueFormat(const char* text) {
  const char* valueFormat = IsValidValueFormat(text) && text ? text : "";
  // Compares value formats, not full formats: after SetFormat("%f") the value format is empty, so
  // an empty text keeps "%f" instead of setting "%.1f".
  if (m_valueFormat.Equals(valueFormat)) return;
  m_valueFormat = valueFormat;
  if (*valueFormat) {
    m_format = "%";
    m_format.Append(valueFormat);
    m_format.Append("f");
  } else {
    m_format = "%.1f";
  }
  m_changeEvents.Notify();
}

// As in the setters below, listeners are notified after the field is stored, so one that reads the
// converter back sees the new setting; an unchanged setting notifies nobody.
void CParamValueToText::SetValueSuffix(bool on) {
  if (m_valueSuffix == on) return;
  m_valueSuffix = on;
  m_changeEvents.Notify();
}

void CParamValueToText::SetDropTrailingZeros(bool on) {
  if (m_dropTrailingZeros == on) return;
  m_dropTrailingZeros = on;
  m_changeEvents.Notify();
}

void CParamValueToText::SetSignificantDigits(int digits) {
  if (m_significantDigits == digits) return;
  m_significantDigits = digits;
  m_changeEvents.Notify();
}

void CParamValueToText::SetAddSpaceAfterValue(bool on) {
  if (m_addSpaceAfterValue == on) return;
  m_addSpaceAfterValue = on;
  m_changeEvents.Notify();
}

bool CParamValueToText::IsValidValueFormat(const char* text) noexcept {
  if (Core::IsEmptyText(text)) return true;
  const int n = ScanValueFormat(text);
  // The scan has to reach the end of the text, so "5.2" passes and "5.2f" does not.
  return n >= 0 && text[n] == 0;
}

// ---------------------------------------------------------------- off texts

CParamValueToTextWithOffCeiling::CParamValueToTextWithOffCeiling(double ceiling, const char* format,
                                                                 const char* offText, bool valueSuffix,
                                                                 const char* textTemplate)
    : CParamValueToText(format, valueSuffix, textTemplate), m_offText(offText), m_limit(ceiling) {}

void CParamValueToTextWithOffCeiling::ValueToText(double value, char** text) const {
  // NaN fails this comparison and is printed as a number.
  if (value >= m_limit) {
    SetNewText(text, m_offText.CStr());
  } else {
    CParamValueToText::ValueToText(value, text);
  }
}

bool CParamValueToTextWithOffCeiling::TextToValue(const char* text, double* value) const {
  // The off text is compared whole and before any number parsing, so it wins even when it reads as
  // a number.
  if (text && m_offText.Equals(text)) {
    if (value) *value = m_limit;
    return true;
  }
  return CParamValueToText::TextToValue(text, value);
}

CParamValueToTextWithOffThreshold::CParamValueToTextWithOffThreshold(double threshold, const char* format,
                                                                     const char* offText, bool valueSuffix,
                                                                     const char* textTemplate)
    : CParamValueToText(format, valueSuffix, textTemplate), m_offText(offText), m_limit(threshold) {}

void CParamValueToTextWithOffThreshold::ValueToText(double value, char** text) const {
  if (value <= m_limit || std::isnan(value)) {
    SetNewText(text, m_offText.CStr());
  } else {
    CParamValueToText::ValueToText(value, text);
  }
}

bool CParamValueToTextWithOffThreshold::TextToValue(const char* text, double* value) const {
  if (text && m_offText.Equals(text)) {
    if (value) *value = m_limit;
    return true;
  }
  return CParamValueToText::TextToValue(text, value);
}

// ---------------------------------------------------------------- CEnumToText

CEnumToText::CEnumToText(const char* items, int firstValue) : m_firstValue(firstValue) {
  SetItems(items, firstValue);
}

// Replaces the whole list. The terminating zero closes the last item just as ";" closes the
// others, so "A;;B" gives three items and "A;" gives "A" and an empty one; an empty text gives
// none.
void CEnumToText::SetItems(const char* items, int firstValue) {
  m_items.clear();
  m_firstValue = firstValue;
  if (Core::IsEmptyText(items)) return;
  const char* start = items;
  for (const char* p = items;; ++p) {
    if (*p == ';' || *p == 0) {
      Core::CCharString item;
      item.AppendChars(start, static_cast<int>(p - start));
      m_items.push_back(std::move(item));
      if (*p == 0) break;
      start = p + 1;
    }
  }
}

void CEnumToText::ValueToText(double value, char** text) const {
  // In doubles throughout, so that no value (NaN, huge) is converted out of range.
  const double rounded = value >= 0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5);
  const double index = rounded - static_cast<double>(m_firstValue);
  // NaN fails both comparisons, so the cast to an index below only sees numbers within the list.
  // With first value 1 and "A;B;C", 1.6 rounds to 2 and index 1 gives "B".
  if (index >= 0 && index < static_cast<double>(m_items.size())) {
    SetNewText(text, m_items[static_cast<std::size_t>(index)].CStr());
  } else {
    SetNewText(text, m_outOfBoundsText.CStr());
  }
}

bool CEnumToText::TextToValue(const char* text, double* value) const {
  if (!m_items.empty() && text) {
    // Upper-casing works on copies, so the stored items keep their case for display. Among equal
    // items the first one gives the value.
    Core::CCharString wanted(text);
    if (!m_caseSensitive) Core::UpperCase(wanted.GetElements() ? wanted.GetElements() : nullptr);
    for (std::size_t i = 0; i < m_items.size(); ++i) {
      Core::CCharString item(m_items[i]);
      if (!m_caseSensitive && item.GetElements()) Core::UpperCase(item.GetElements());
      if (item.Equals(wanted.CStr())) {
        if (value) *value = static_cast<double>(m_firstValue) + static_cast<double>(i);
        return true;
      }
    }
  }
  return ParseParamValue(text, value, 1);
}

// ---------------------------------------------------------------- free functions

void FormatParamValue(double value, char** text, int type) {
  char buffer[kBufferSize];
  const bool whole = type == 0 || type == 1 || type == 3;
  PrintDouble(whole ? "%.0f" : "%.2f", value, buffer);
  SetNewText(text, buffer);
}

bool ParseParamValue(const char* text, double* value, int type) {
  if (type == 0 || type == 1 || type == 3) {
    int n = 0;
    // Zero characters used means failure; trailing text is accepted, so "12 dB" reads as 12.
    if (Core::ParseInt(text, n, 10) == 0) return false;
    if (value) *value = n;
    return true;
  }
  double v = 0;
  if (Core::ParseDouble(text, v) == 0) return false;
  if (value) *value = v;
  return true;
}

char* ParamValueToTextWithUnit(const IConstParamInfo& info, double value) {
  char* text = nullptr;
  if (const IParamValueToText* converter = info.GetValueToText()) {
    converter->ValueToText(value, &text);
  } else {
    FormatParamValue(value, &text, info.GetType());
  }
  const char* unit = info.GetUnit();
  // Replaces a text the converter left null, so that the caller still gets an array to free.
  if (Core::IsEmptyText(unit)) return text ? text : Core::DuplicateString("");
  // The value's array is taken over and grown once: a value text is formatted again at each
  // step of a knob's drag.
  Core::CCharString out(text, true);
  out.Reserve(out.Length() + 1 + int(std::strlen(unit)), true);
  out.Append(" ");
  out.Append(unit);
  return out.Detach();
}

bool ApplyValueFormat(CParamValueToText& converter, const char* text, const char* location,
                      Core::IMessageLog* log) {
  // Null and empty texts count as valid here, so text is not null where the message is built.
  if (CParamValueToText::IsValidValueFormat(text)) {
    converter.SetValueFormat(text);
    return true;
  }
  if (log) {
    Core::CCharString message(location);
    message.Append(", '");
    message.Append(text);
    message.Append("' : Invalid value format. Using default.");
    log->Log(Core::kMessageError, message.CStr(), 0);
  }
  return false;
}

}  // namespace Wexel::DataModel::Objects
