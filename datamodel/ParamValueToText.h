// Conversions of parameter values to display text and back: printf-style numbers in a
// template with engineering suffixes, fixed "off" texts beyond a limit, and lists of
// item texts for enumerations. Numbers are written and read in the C locale.
#pragma once

#include <cstdint>
#include <vector>

#include "core/CharString.h"
#include "core/EventProvider.h"

namespace Wexel::Core {
class IMessageLog;
}

namespace Wexel::DataModel {
class IConstParamInfo;
}

namespace Wexel::DataModel::Objects {

class IParamValueToText {
 public:
  // Stores in *text a new[] text that the caller frees.
  virtual void ValueToText(double value, char** text) const = 0;
  // True when the text was understood; *value then holds the value.
  virtual bool TextToValue(const char* text, double* value) const = 0;
  // A new converter of the same class and settings, owned by the caller.
  virtual IParamValueToText* Clone() const = 0;
  virtual ~IParamValueToText() = default;
};

// A printf-style format of one double inside a template whose "{value}" placeholder
// receives the number ("{{" stands for "{"). Options: rounding to significant digits,
// dropping trailing zeros, a space after the number, engineering suffixes
// (p u m k M G T). Only formats made of flags, a width and a precision of at most two
// digits each, an optional l, and one f, e or g conversion are printed as given; any other format
// prints as "%.2f", so that no format text can read past the one double.
class CParamValueToText : public virtual IParamValueToText {
 public:
  CParamValueToText(const char* format, bool valueSuffix, const char* textTemplate);
  // Copies the settings; the copy starts with an empty value format and no listeners.
  CParamValueToText(const CParamValueToText& other);
  CParamValueToText& operator=(const CParamValueToText&) = delete;

  void ValueToText(double value, char** text) const override;
  bool TextToValue(const char* text, double* value) const override;
  IParamValueToText* Clone() const override { return new CParamValueToText(*this); }

  // Stores a changed format, and as value format the format without its first and
  // last characters (empty when that is not a valid value format); notifies.
  void SetFormat(const char* format);
  // An invalid or empty text gives the value format "" and the format "%.1f";
  // otherwise the format becomes "%" + text + "f". Nothing happens when the value
  // format stays the same; otherwise notifies.
  void SetValueFormat(const char* text);
  void SetValueSuffix(bool on);
  void SetDropTrailingZeros(bool on);
  void SetSignificantDigits(int digits);
  void SetAddSpaceAfterValue(bool on);

  const char* GetFormat() const noexcept { return m_format.CStr(); }
  const char* GetValueFormat() const noexcept { return m_valueFormat.CStr(); }
  bool GetValueSuffix() const noexcept { return m_valueSuffix; }
  int GetSignificantDigits() const noexcept { return m_significantDigits; }
  bool GetDropTrailingZeros() const noexcept { return m_dropTrailingZeros; }
  bool GetAddSpaceAfterValue() const noexcept { return m_addSpaceAfterValue; }
  const char* GetTemplate() const noexcept { return m_template.CStr(); }
  // Notified when any setting changes.
  Core::IEventProvider& GetChangedEvents() const noexcept { return m_changeEvents; }

  // True for null, empty, and flags [-+ #0]*, a width of up to two digits and an
  // optional precision "." with up to two digits.
  static bool IsValidValueFormat(const char* text) noexcept;

 protected:
  // The number of the template, without the template.
  void FormatNumber(double value, Core::CCharString& out) const;

 private:
  Core::CCharString m_template;
  Core::CCharString m_format;
  Core::CCharString m_valueFormat;
  bool m_valueSuffix;
  mutable Core::CEventProvider m_changeEvents;
  int m_significantDigits = -1;
  bool m_dropTrailingZeros = false;
  bool m_addSpaceAfterValue = false;
};

// Shows the off text for values at or above the ceiling (the text parses back to it).
class CParamValueToTextWithOffCeiling : public CParamValueToText {
 public:
  CParamValueToTextWithOffCeiling(double ceiling, const char* format, const char* offText, bool valueSuffix,
                                  const char* textTemplate);
  CParamValueToTextWithOffCeiling(const CParamValueToTextWithOffCeiling& other) = default;

  void ValueToText(double value, char** text) const override;
  bool TextToValue(const char* text, double* value) const override;
  IParamValueToText* Clone() const override { return new CParamValueToTextWithOffCeiling(*this); }

 private:
  Core::CCharString m_offText;
  double m_limit;
};

// Shows the off text for values at or below the threshold, and for NaN.
class CParamValueToTextWithOffThreshold : public CParamValueToText {
 public:
  CParamValueToTextWithOffThreshold(double threshold, const char* format, const char* offText,
                                    bool valueSuffix, const char* textTemplate);
  CParamValueToTextWithOffThreshold(const CParamValueToTextWithOffThreshold& other) = default;

  void ValueToText(double value, char** text) const override;
  bool TextToValue(const char* text, double* value) const override;
  IParamValueToText* Clone() const override { return new CParamValueToTextWithOffThreshold(*this); }

 private:
  Core::CCharString m_offText;
  double m_limit;
};

// One item text per integer value, from firstValue on; items are given as one text
// separated by ";" (empty items kept).
class CEnumToText : public virtual IParamValueToText {
 public:
  CEnumToText(const char* items, int firstValue);
  CEnumToText(const CEnumToText& other) = default;

  // Rounds halves away from zero; values outside the list give the out-of-bounds text.
  void ValueToText(double value, char** text) const override;
  // An item (upper-cased first unless case-sensitive) gives firstValue + its index;
  // otherwise a base-10 integer, taken as it is.
  bool TextToValue(const char* text, double* value) const override;
  IParamValueToText* Clone() const override { return new CEnumToText(*this); }

  void SetItems(const char* items, int firstValue);
  void SetCaseSensitive(bool on) noexcept { m_caseSensitive = on; }
  void SetOutOfBoundsText(const char* text) { m_outOfBoundsText = text; }
  int GetFirstValue() const noexcept { return m_firstValue; }
  int GetItemCount() const noexcept { return static_cast<int>(m_items.size()); }

 private:
  std::vector<Core::CCharString> m_items;
  int m_firstValue;
  bool m_caseSensitive = false;
  Core::CCharString m_outOfBoundsText{"Out Of Bounds"};
};

// x rounded to digits significant digits (digits 0 or less: to an integer); zero, NaN
// and infinities are returned unchanged, and so are values too small to scale.
double RoundToSignificantDigits(double x, int digits) noexcept;

// "%.0f" for the types 0, 1 and 3, "%.2f" for every other type; a new[] text.
void FormatParamValue(double value, char** text, int type);
// Types 0, 1 and 3 read a base-10 integer, the others a real; true (and *value set)
// when at least one character was used.
bool ParseParamValue(const char* text, double* value, int type);
// The converter's text of value, then one space and the unit when there is one; a new[] text.
char* ParamValueToTextWithUnit(const IConstParamInfo& info, double value);

// Applies a value format read from a skin attribute: a valid one is set, an invalid
// one leaves the converter unchanged and logs location + ", '" + text +
// "' : Invalid value format. Using default." as an error (when log is given).
bool ApplyValueFormat(CParamValueToText& converter, const char* text, const char* location,
                      Core::IMessageLog* log);

}  // namespace Wexel::DataModel::Objects
