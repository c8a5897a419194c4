// Observable values: read and write interfaces over a value type, and the holder that
// notifies its listeners only when a new value really differs from the stored one.
#pragma once

#include <atomic>
#include <type_traits>

#include "core/EventProvider.h"
#include "core/Ownership.h"
#include "core/TextFunctions.h"

namespace Wexel::Core {

class IValueChangedEventProvider {
 public:
  static constexpr char InterfaceId[] = "{DC3A7CEB-F679-4717-9E05-43AA308C0208}";

  // Notified after every real change of the value. Readers of a const value may
  // listen, so the provider is handed out from const objects.
  virtual IEventProvider& GetValueChangedEvents() const = 0;
  virtual ~IValueChangedEventProvider() = default;
};

template <class T>
class TIConstValue : public virtual IValueChangedEventProvider {
 public:
  virtual T GetValue() const = 0;
};

template <class T>
class TIValue : public virtual TIConstValue<T> {
 public:
  virtual void SetValue(T value) = 0;
};

// Built-in equality; for floating-point values the test is "not different", so a
// NaN on either side counts as equal (a NaN never replaces a held value).
template <class T>
struct DefaultEqualFunctor {
  bool operator()(const T& held, const T& given) const noexcept {
    if constexpr (std::is_floating_point_v<T>) {
      return !(held < given || held > given);
    } else {
      return held == given;
    }
  }
};

// The holder of one value with its value-changed events.
//
// Scalars (numbers, booleans, enumerations) are stored in an atomic together with a
// has-value flag, so that a reader on another thread loads a whole value without a
// lock; SetValue itself is guarded by the owner's lock where several writers exist.
// Texts (const char*) and objects (const X&) have their own specialisations below.
// TEquals decides whether a new value is the same as the held one.
template <class T, class TEventProvider, class TEquals = DefaultEqualFunctor<T>>
class TValue : public virtual TIValue<T> {
  static_assert(std::is_trivially_copyable_v<T>, "scalar values only");
  static_assert(std::atomic<T>::is_always_lock_free);

 public:
  // Empty: the first SetValue always stores and notifies.
  TValue() noexcept = default;
  explicit TValue(T initial) noexcept : m_value(initial), m_hasValue(true) {}
  TValue(const TValue&) = delete;
  TValue& operator=(const TValue&) = delete;

  virtual bool IsSameValue(T value) const {
    return TEquals()(m_value.load(std::memory_order_acquire), value);
  }

  IEventProvider& GetValueChangedEvents() const override { return m_events; }
  // Before the first SetValue: a value-initialised T.
  T GetValue() const override { return m_value.load(std::memory_order_acquire); }
  void SetValue(T value) override {
    if (m_hasValue.load(std::memory_order_acquire) && IsSameValue(value)) return;
    m_value.store(value, std::memory_order_release);
    m_hasValue.store(true, std::memory_order_release);
    m_events.Notify();
  }

  bool HasValue() const noexcept { return m_hasValue.load(std::memory_order_acquire); }
  TEventProvider& GetEventProvider() const noexcept { return m_events; }

 private:
  std::atomic<T> m_value{T()};
  std::atomic<bool> m_hasValue{false};
  mutable TEventProvider m_events;
};

// Texts: the holder keeps its own copy of every text it stores (null stays null).
// GetValue returns the held copy, valid until the value changes.
template <class TEventProvider, class TEquals>
class TValue<const char*, TEventProvider, TEquals> : public virtual TIValue<const char*> {
 public:
  TValue() noexcept = default;
  explicit TValue(const char* initial) { StoreCopy(initial); }
  TValue(const TValue&) = delete;
  TValue& operator=(const TValue&) = delete;
  ~TValue() override { StoreCopy(nullptr); }

  virtual bool IsSameValue(const char* value) const { return TEquals()(GetValue(), value); }
  // As SetValue, without notifying.
  virtual void StoreValue(const char* value) {
    if (IsSameValue(value)) return;
    StoreCopy(value);
  }

  IEventProvider& GetValueChangedEvents() const override { return m_events; }
  const char* GetValue() const override { return m_value.load(std::memory_order_acquire); }
  void SetValue(const char* value) override {
    if (IsSameValue(value)) return;
    StoreCopy(value);
    m_events.Notify();
  }

  TEventProvider& GetEventProvider() const noexcept { return m_events; }

 private:
  // The copy is made before the old text is freed, so value may be the held text.
  void StoreCopy(const char* value) {
    const char* copy = DuplicateString(value);
    const char* old = m_value.exchange(copy, std::memory_order_acq_rel);
    if (m_owned == 1) delete[] old;
    m_owned = 1;
  }

  std::atomic<const char*> m_value{nullptr};
  int m_owned = 0;
  mutable TEventProvider m_events;
};

// Objects with a Clone operation (functions, custom property values): SetValue stores
// an owned clone; SetOwnedValue adopts the object itself. TEquals compares the held
// object (or null) with the given one (or null).
template <class X, class TEventProvider, class TEquals>
class TValue<const X&, TEventProvider, TEquals> : public virtual TIValue<const X&> {
 public:
  TValue() noexcept = default;
  TValue(const TValue&) = delete;
  TValue& operator=(const TValue&) = delete;

  virtual bool IsSameValue(const X& value) const { return TEquals()(m_object.Get(), &value); }

  IEventProvider& GetValueChangedEvents() const override { return m_events; }
  // The held object. Owners set a value before anyone reads it.
  const X& GetValue() const override { return *m_object.Get(); }
  void SetValue(const X& value) override {
    if (IsSameValue(value)) return;
    m_object.SetObject(value.Clone(), 1);
    m_events.Notify();
  }

  // Adopts object itself (null allowed) with the ownership flag (1 = owned). Notifies
  // unless object is the one held or, for a non-null object, counts as the same.
  void SetOwnedValue(const X* object, int ownership) {
    const bool same = object == m_object.Get() || (object && IsSameValue(*object));
    m_object.SetObject(object, ownership);
    if (!same) m_events.Notify();
  }

  // The held object or null.
  const X* GetObject() const noexcept { return m_object.Get(); }
  bool IsOwned() const noexcept { return m_object.IsOwned(); }
  TEventProvider& GetEventProvider() const noexcept { return m_events; }

 private:
  TOwnershipWithClone<const X> m_object;
  mutable TEventProvider m_events;
};

}  // namespace Wexel::Core
