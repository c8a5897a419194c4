// The function objects: functions of one variable, of two variables and constants.
// Every concrete class is creatable by class identifier, cloneable and serialisable.
#pragma once

#include "serialization/DataStream.h"

namespace Wexel::Math {

using Serialization::IDeSerialize;
using Serialization::IReadDataStream;
using Serialization::ISerializable;
using Serialization::ISerialize;
using Serialization::ITypeSerializable;
using Serialization::IWriteDataStream;

// Evaluation of a function of one variable. Never fails: outside the domain the
// result is the IEEE 754 value of the formula. Allocates nothing, takes no lock.
class IBaseFunction {
 public:
  virtual double Evaluate(double x) const = 0;
  virtual ~IBaseFunction() = default;
};

// A function of one variable: curves, position mappers, value links.
class IFunction : public virtual ITypeSerializable, public virtual IBaseFunction {
 public:
  static constexpr char InterfaceId[] = "{EC7456EE-AA8C-421c-B49E-3E5CA6519665}";
  // A new object of the same class and state, owned by the caller.
  virtual IFunction* Clone() const = 0;
};

// A function of two variables: surfaces, operators of formulas.
class IBinaryFunction : public virtual ITypeSerializable {
 public:
  static constexpr char InterfaceId[] = "{C3FE0CFA-7AAC-413b-B803-A9B885B86EE1}";
  virtual double Evaluate(double x, double y) const = 0;
  // A new object of the same class and state, owned by the caller.
  virtual IBinaryFunction* Clone() const = 0;
};

// A constant, possibly computed from other constants.
class IConstant : public virtual ITypeSerializable {
 public:
  static constexpr char InterfaceId[] = "{EAD44198-7EE3-4880-BC12-476597EF40AA}";
  virtual double GetValue() const = 0;
  // A new object of the same class and state, owned by the caller.
  virtual IConstant* Clone() const = 0;
};

}  // namespace Wexel::Math
