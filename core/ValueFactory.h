// Observable values handed out as new copies rather than read in place (texts,
// functions, custom property values), and the holder that implements them.
#pragma once

#include "core/TextFunctions.h"
#include "core/Value.h"

namespace Wexel::Core {

// What a copy of a value of type T is: a new[] text for texts, a new object (the
// clone) for objects. The caller owns it.
template <class T>
struct TValueCopy;

template <>
struct TValueCopy<const char*> {
  using Type = char*;
  // Null stays null.
  static Type Make(const char* value) { return DuplicateString(value); }
  static void Destroy(Type copy) noexcept { delete[] copy; }
};

template <class X>
struct TValueCopy<const X&> {
  using Type = X*;
  static Type Make(const X& value) { return value.Clone(); }
  static void Destroy(Type copy) noexcept { delete copy; }
};

template <class T>
class TIConstValueFactory : public virtual IValueChangedEventProvider {
 public:
  // A new copy of the current value, owned by the caller.
  virtual typename TValueCopy<T>::Type CreateValue() const = 0;
};

template <class T>
class TIValueFactory : public virtual TIConstValueFactory<T> {
 public:
  // Stores a copy of value (the object's clone, or a copy of the text).
  virtual void SetValue(T value) = 0;
};

// One TValue behind the copy-handing interface. The stored value is not guarded by
// the holder: owners shared between threads lock around it.
template <class T, class TEventProvider, class TEquals>
class TValueFactory : public virtual TIValueFactory<T> {
 public:
  TValueFactory() = default;
  TValueFactory(const TValueFactory&) = delete;
  TValueFactory& operator=(const TValueFactory&) = delete;

  IEventProvider& GetValueChangedEvents() const override { return m_value.GetValueChangedEvents(); }
  void SetValue(T value) override { m_value.SetValue(value); }
  // Null while an object holder holds nothing or a text holder holds null.
  typename TValueCopy<T>::Type CreateValue() const override {
    if constexpr (std::is_reference_v<T>) {
      const auto* object = m_value.GetObject();
      return object ? TValueCopy<T>::Make(*object) : nullptr;
    } else {
      return TValueCopy<T>::Make(m_value.GetValue());
    }
  }

  TValue<T, TEventProvider, TEquals>& GetInnerValue() noexcept { return m_value; }

 private:
  TValue<T, TEventProvider, TEquals> m_value;
};

}  // namespace Wexel::Core
