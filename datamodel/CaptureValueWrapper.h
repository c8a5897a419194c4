// Captured values over another object: the value is a getter's result on a target, and
// the writable form writes through a setter. The skin model's derived objects (a
// parameter's ".min", a string's ".length", an action's ".running") are made of them.
#pragma once

#include <functional>

#include "datamodel/CaptureObject.h"
#include "datamodel/CaptureParam.h"

namespace Wexel::DataModel {

// TGetter: a member function pointer (or any callable) taking TTarget&. The wrapper
// keeps a copy of the description it is given, which its creator may adjust through
// GetInfoObject. Changes are reported through the given provider (not owned), or
// through an own provider that never fires when none is given.
template <class TTarget, class TConstInfo, class TInfo, class TGetter>
class TConstCaptureValueWrapper
    : public virtual TIConstCaptureObject<typename TCaptureKind<TConstInfo>::ValueType, TConstInfo> {
 public:
  using Kind = TCaptureKind<TConstInfo>;
  using ValueType = typename Kind::ValueType;

  TConstCaptureValueWrapper(TTarget& target, TGetter getter, const TConstInfo& info,
                            Core::IEventProvider* changed = nullptr)
      : m_target(target), m_getter(getter), m_info(info), m_changed(changed ? changed : &m_ownChanged) {}
  TConstCaptureValueWrapper(const TConstCaptureValueWrapper&) = delete;
  TConstCaptureValueWrapper& operator=(const TConstCaptureValueWrapper&) = delete;

  ValueType GetValue() const override { return static_cast<ValueType>(std::invoke(m_getter, m_target)); }
  Core::IEventProvider& GetValueChangedEvents() const override { return *m_changed; }
  Core::IEventProvider& GetBeginCaptureEvents() const override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return m_endCapture; }
  bool IsCapturing() const override { return m_capturing; }
  const TConstInfo& GetInfo() const override { return m_info; }
  const TConstInfo& GetConstInfo() const override { return m_info; }
  char* GetValueAsText() const override { return Kind::ValueAsText(m_info, GetValue()); }

  TInfo& GetInfoObject() noexcept { return m_info; }

 protected:
  TTarget& m_target;
  TGetter m_getter;
  TInfo m_info;
  Core::IEventProvider* m_changed;
  mutable Core::CEventProvider m_ownChanged;
  mutable Core::CEventProvider m_beginCapture;
  mutable Core::CEventProvider m_endCapture;
  bool m_capturing = false;
};

// The writable form: SetValue calls the setter (a callable taking TTarget& and the value).
template <class TTarget, class TConstInfo, class TInfo, class TGetter, class TSetter>
class TCaptureValueWrapper
    : public TConstCaptureValueWrapper<TTarget, TConstInfo, TInfo, TGetter>,
      public virtual TICaptureObject<typename TCaptureKind<TConstInfo>::ValueType, TConstInfo> {
  using Base = TConstCaptureValueWrapper<TTarget, TConstInfo, TInfo, TGetter>;

 public:
  using typename Base::ValueType;

  TCaptureValueWrapper(TTarget& target, TGetter getter, TSetter setter, const TConstInfo& info,
                       Core::IEventProvider* changed = nullptr)
      : Base(target, getter, info, changed), m_setter(setter) {}

  using Base::GetValue;
  void SetValue(ValueType value) override { std::invoke(m_setter, this->m_target, value); }
  void SetValueLocked(ValueType value) override { SetValue(value); }
  void SetValueFromText(const char* text) override { Base::Kind::SetFromText(*this, text); }
  void BeginCapture() override {
    if (this->m_capturing) return;
    this->m_capturing = true;
    this->m_beginCapture.Notify();
  }
  void EndCapture() override {
    if (!this->m_capturing) return;
    this->m_capturing = false;
    this->m_endCapture.Notify();
  }

 private:
  TSetter m_setter;
};

}  // namespace Wexel::DataModel
