// Capture interfaces: a value that a user may be editing interactively at this moment
// (a knob being dragged), and a described value (its info object: name, range, unit,
// value-to-text) on top of it. The value kinds and their descriptions belong to the
// data model; these templates only name the operations.
#pragma once

#include "core/Disconnect.h"
#include "core/Value.h"

namespace Wexel::Core {

class IConstCapture {
 public:
  static constexpr char InterfaceId[] = "{40047891-EDD1-426A-877A-93CEEF991585}";

  // Notified when an interactive edit begins, after the flag is set.
  virtual IEventProvider& GetBeginCaptureEvents() const = 0;
  // Notified when it ends, after the flag is cleared.
  virtual IEventProvider& GetEndCaptureEvents() const = 0;
  virtual bool IsCapturing() const = 0;
  virtual ~IConstCapture() = default;
};

// Capture is a flag, not a count: a second BeginCapture does nothing, and one
// EndCapture closes the edit whatever number of begins came before.
class ICapture : public virtual IConstCapture {
 public:
  static constexpr char InterfaceId[] = "{34B7CD13-56B2-453F-95B4-15D0EC4D71FE}";

  virtual void BeginCapture() = 0;
  virtual void EndCapture() = 0;
};

}  // namespace Wexel::Core

namespace Wexel::DataModel {

template <class T>
class TIConstCaptureValue : public virtual Core::TIConstValue<T>, public virtual Core::IConstCapture {};

template <class T>
class TICaptureValue : public virtual Core::TIValue<T>,
                       public virtual TIConstCaptureValue<T>,
                       public virtual Core::ICapture {};

// A captured value with its description.
template <class T, class TConstInfo>
class TIConstCaptureObject : public virtual TIConstCaptureValue<T> {
 public:
  virtual const TConstInfo& GetInfo() const = 0;
  // The same description (a second entry kept for callers that need an unambiguous name).
  virtual const TConstInfo& GetConstInfo() const = 0;
  // The value as display text, a new[] array that the caller frees: numbers with
  // their unit, texts as a copy, functions and property values as the description's name.
  virtual char* GetValueAsText() const = 0;
};

template <class T, class TConstInfo>
class TICaptureObject : public virtual TIConstCaptureObject<T, TConstInfo>, public virtual TICaptureValue<T> {
 public:
  // Stores the value between Lock and Unlock of the owner's lock, without the
  // object's own checks (no clamp): for owners that already validated it.
  virtual void SetValueLocked(T value) = 0;
  // Numbers: parse with the description's converter, clamp into the range, set;
  // unreadable text changes nothing. Texts: SetValue of the text. Functions and
  // property values: nothing.
  virtual void SetValueFromText(const char* text) = 0;
};

// The read-only face of objects that compute or wrap a captured value and can be
// disconnected from their inputs.
template <class T, class TConstInfo>
class TIConstCaptureObjectWrapper : public virtual Core::IDisconnect,
                                    public virtual TIConstCaptureObject<T, TConstInfo> {};

template <class T, class TConstInfo>
class TICaptureObjectWrapper : public virtual TIConstCaptureObjectWrapper<T, TConstInfo>,
                               public virtual TICaptureObject<T, TConstInfo> {};

}  // namespace Wexel::DataModel
