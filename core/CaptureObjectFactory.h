// Capture interfaces over copy-handing values: an interactively edited, described
// value that readers receive as new copies (texts, curves, surfaces, custom
// property values shared between threads).
#pragma once

#include "core/CaptureObject.h"
#include "core/ValueFactory.h"

namespace Wexel::DataModel {

template <class T>
class TIConstCaptureValueFactory : public virtual Core::TIConstValueFactory<T>,
                                   public virtual Core::IConstCapture {};

template <class T>
class TICaptureValueFactory : public virtual Core::TIValueFactory<T>,
                              public virtual TIConstCaptureValueFactory<T>,
                              public virtual Core::ICapture {};

template <class T, class TConstInfo>
class TIConstCaptureObjectFactory : public virtual TIConstCaptureValueFactory<T> {
 public:
  virtual const TConstInfo& GetInfo() const = 0;
  // The same description.
  virtual const TConstInfo& GetConstInfo() const = 0;
  // A new[] text owned by the caller: a copy of the text for texts, the
  // description's name for the other kinds.
  virtual char* GetValueAsText() const = 0;
};

template <class T, class TConstInfo>
class TICaptureObjectFactory : public virtual TIConstCaptureObjectFactory<T, TConstInfo>,
                               public virtual TICaptureValueFactory<T> {
 public:
  virtual void SetValueLocked(T value) = 0;
};

}  // namespace Wexel::DataModel
