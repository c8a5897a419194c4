// The two delegates an AAX parameter of real values is built with: the taper (real and
// normalised values, limits and constraint) and the display (texts to and from values).
#pragma once

#include <cstdint>
#include <string>

template <typename T>
class AAX_ITaperDelegate {
 public:
  virtual AAX_ITaperDelegate* Clone() const = 0;
  virtual T GetMaximumValue() const = 0;
  virtual T GetMinimumValue() const = 0;
  virtual T ConstrainRealValue(T value) const = 0;
  virtual T NormalizedToReal(double normalized) const = 0;
  virtual double RealToNormalized(T real) const = 0;
  virtual ~AAX_ITaperDelegate() = default;
};

template <typename T>
class AAX_IDisplayDelegate {
 public:
  virtual AAX_IDisplayDelegate* Clone() const = 0;
  virtual bool ValueToString(T value, std::string* text) const = 0;
  virtual bool ValueToString(T value, std::int32_t maxChars, std::string* text) const = 0;
  virtual bool StringToValue(const std::string& text, T* value) const = 0;
  virtual ~AAX_IDisplayDelegate() = default;
};

// How a host steps through a parameter's values.
enum AAX_EParameterType : std::int32_t { AAX_eParameterType_Discrete = 0, AAX_eParameterType_Continuous = 1 };
