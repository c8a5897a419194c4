// Captured values over a property of another object: the value is a getter's result on
// a target, converted to a number or a text, and the writable form writes through a
// setter. Widget properties, the skin model's derived objects (a parameter's ".min", a
// string's ".length", an action's ".running") and the model factory's value objects are
// made of them.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <type_traits>

#include "core/StateObjects.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/CaptureParam.h"

namespace Wexel::DataModel {

// Conversions between a wrapper's value type and a property type. Numbers written to
// integer, 64-bit and float properties saturate at the type's limits; NaN writes 0 to
// integers and false to booleans (the plain casts are undefined there).
template <class TProp>
TProp ConvertNumberTo(double value) {
  if constexpr (std::is_same_v<TProp, bool>) {
    return value != 0.0 && !std::isnan(value);
  } else if constexpr (std::is_floating_point_v<TProp>) {
    if (std::isnan(value)) return static_cast<TProp>(value);
    const double limit = static_cast<double>(std::numeric_limits<TProp>::max());
    return static_cast<TProp>(value > limit ? limit : (value < -limit ? -limit : value));
  } else {
    using Integer = std::conditional_t<std::is_enum_v<TProp>, int, TProp>;
    if (std::isnan(value)) return static_cast<TProp>(0);
    const double truncated = std::trunc(value);
    // The limits as doubles; the upper one of 64 bits rounds up, so compare with >=.
    const double low = static_cast<double>(std::numeric_limits<Integer>::min());
    const double high = static_cast<double>(std::numeric_limits<Integer>::max());
    if (truncated <= low) return static_cast<TProp>(std::numeric_limits<Integer>::min());
    if (truncated >= high) return static_cast<TProp>(std::numeric_limits<Integer>::max());
    return static_cast<TProp>(static_cast<Integer>(truncated));
  }
}

template <class TValue, class TProp>
TValue ConvertProperty(TProp value) {
  if constexpr (std::is_same_v<TValue, const char*>) {
    return value;
  } else if constexpr (std::is_enum_v<TProp>) {
    return static_cast<double>(static_cast<int>(value));
  } else {
    return static_cast<double>(value);
  }
}

template <class TSet, class TValue>
TSet ConvertValue(TValue value) {
  if constexpr (std::is_same_v<TValue, const char*>) {
    return value;
  } else {
    return ConvertNumberTo<TSet>(value);
  }
}

// TConstInfo/TInfo: IConstParamInfo/CParamInfo for numbers, IConstStringInfo/CStringInfo
// for texts. The getter is called on every read; without a target the description's
// default is read. Changes are reported through the given provider (not owned); a
// wrapper given none notifies its own on every write. The capture state is the given
// one, or an own flag.
template <class TTarget, class TConstInfo, class TInfo, class TProp>
class TConstCaptureValueWrapper
    : public virtual TIConstCaptureObject<typename TCaptureKind<TConstInfo>::ValueType, TConstInfo> {
 public:
  using Kind = TCaptureKind<TConstInfo>;
  using ValueType = typename Kind::ValueType;
  using Getter = std::function<TProp(TTarget&)>;

  TConstCaptureValueWrapper(TTarget* target, Getter getter, Core::IEventProvider* changed = nullptr,
                            const Core::IConstCapture* capture = nullptr)
      : m_target(target), m_getter(std::move(getter)) {
    if (!changed) m_ownChanged = std::make_unique<Core::CEventProvider>();
    m_changed = changed ? changed : m_ownChanged.get();
    if (!capture) m_ownCapture = std::make_unique<Core::CCapture>();
    m_capture = capture ? capture : m_ownCapture.get();
  }
  TConstCaptureValueWrapper(const TConstCaptureValueWrapper&) = delete;
  TConstCaptureValueWrapper& operator=(const TConstCaptureValueWrapper&) = delete;

  ValueType GetValue() const override {
    if (!m_target || !m_getter) return m_info.GetDefaultValue();
    return ConvertProperty<ValueType>(m_getter(*m_target));
  }
  Core::IEventProvider& GetValueChangedEvents() const override { return *m_changed; }
  Core::IEventProvider& GetBeginCaptureEvents() const override { return m_capture->GetBeginCaptureEvents(); }
  Core::IEventProvider& GetEndCaptureEvents() const override { return m_capture->GetEndCaptureEvents(); }
  bool IsCapturing() const override { return m_capture->IsCapturing(); }
  const TConstInfo& GetInfo() const override { return m_info; }
  const TConstInfo& GetConstInfo() const override { return m_info; }
  char* GetValueAsText() const override { return Kind::ValueAsText(m_info, GetValue()); }

  // The description, for the creator to copy its prepared one in.
  TInfo& GetInfoObject() noexcept { return m_info; }

 protected:
  void NotifyOwnWrite() {
    if (m_ownChanged) m_ownChanged->Notify();
  }
  Core::CCapture* OwnCapture() const noexcept { return m_ownCapture.get(); }

  TTarget* m_target;

 private:
  static TInfo DefaultInfo() {
    if constexpr (std::is_same_v<TInfo, Objects::CParamInfo>) {
      return TInfo(kReal, 0, 0, 0);
    } else {
      return TInfo();
    }
  }

  Getter m_getter;
  TInfo m_info = DefaultInfo();
  Core::IEventProvider* m_changed;
  const Core::IConstCapture* m_capture;
  std::unique_ptr<Core::CEventProvider> m_ownChanged;
  std::unique_ptr<Core::CCapture> m_ownCapture;
};

// The writable form. SetValue neither clamps nor compares: SetValueFromText clamps
// (minimum first, then maximum) before it writes.
template <class TTarget, class TConstInfo, class TInfo, class TProp, class TSet>
class TCaptureValueWrapper
    : public TConstCaptureValueWrapper<TTarget, TConstInfo, TInfo, TProp>,
      public virtual TICaptureObject<typename TCaptureKind<TConstInfo>::ValueType, TConstInfo> {
  using Base = TConstCaptureValueWrapper<TTarget, TConstInfo, TInfo, TProp>;

 public:
  using typename Base::ValueType;
  using Setter = std::function<void(TTarget&, TSet)>;

  TCaptureValueWrapper(TTarget* target, typename Base::Getter getter, Setter setter,
                       Core::IEventProvider* changed = nullptr, Core::ICapture* capture = nullptr)
      : Base(target, std::move(getter), changed, capture), m_setter(std::move(setter)) {
    m_captureControl = capture ? capture : this->OwnCapture();
  }

  using Base::GetValue;
  void SetValue(ValueType value) override {
    if (this->m_target && m_setter) m_setter(*this->m_target, ConvertValue<TSet>(value));
    this->NotifyOwnWrite();
  }
  void SetValueLocked(ValueType value) override { SetValue(value); }
  void SetValueFromText(const char* text) override { Base::Kind::SetFromText(*this, text); }
  void BeginCapture() override { m_captureControl->BeginCapture(); }
  void EndCapture() override { m_captureControl->EndCapture(); }

 private:
  Setter m_setter;
  Core::ICapture* m_captureControl;
};

// One member of a small structure (a size, a vector, a point) that the target returns
// by value; the writable form writes the whole structure back with that member changed.
template <class TTarget, class TConstInfo, class TInfo, class TStruct, class TProp>
class TConstCaptureValueSubStructWrapper
    : public TConstCaptureValueWrapper<TTarget, TConstInfo, TInfo, TProp> {
  using Base = TConstCaptureValueWrapper<TTarget, TConstInfo, TInfo, TProp>;

 public:
  using StructGetter = std::function<TStruct(TTarget&)>;
  using MemberGetter = std::function<TProp(const TStruct&)>;

  TConstCaptureValueSubStructWrapper(TTarget* target, StructGetter structGetter, MemberGetter memberGetter,
                                     Core::IEventProvider* changed = nullptr,
                                     const Core::IConstCapture* capture = nullptr)
      : Base(target, Compose(structGetter, memberGetter), changed, capture) {}

 private:
  static typename Base::Getter Compose(StructGetter structGetter, MemberGetter memberGetter) {
    if (!structGetter || !memberGetter) return nullptr;
    return [structGetter, memberGetter](TTarget& target) { return memberGetter(structGetter(target)); };
  }
};

template <class TTarget, class TConstInfo, class TInfo, class TStruct, class TProp, class TSet>
class TCaptureValueSubStructWrapper : public TCaptureValueWrapper<TTarget, TConstInfo, TInfo, TProp, TSet> {
  using Base = TCaptureValueWrapper<TTarget, TConstInfo, TInfo, TProp, TSet>;

 public:
  using StructGetter = std::function<TStruct(TTarget&)>;
  using StructSetter = std::function<void(TTarget&, const TStruct&)>;
  using MemberGetter = std::function<TProp(const TStruct&)>;
  using MemberSetter = std::function<void(TStruct&, TSet)>;

  TCaptureValueSubStructWrapper(TTarget* target, StructGetter structGetter, StructSetter structSetter,
                                MemberGetter memberGetter, MemberSetter memberSetter,
                                Core::IEventProvider* changed = nullptr, Core::ICapture* capture = nullptr)
      : Base(target, ComposeGet(structGetter, memberGetter),
             ComposeSet(structGetter, structSetter, memberSetter), changed, capture) {}

 private:
  static typename Base::Getter ComposeGet(StructGetter structGetter, MemberGetter memberGetter) {
    if (!structGetter || !memberGetter) return nullptr;
    return [structGetter, memberGetter](TTarget& target) { return memberGetter(structGetter(target)); };
  }
  static typename Base::Setter ComposeSet(StructGetter structGetter, StructSetter structSetter,
                                          MemberSetter memberSetter) {
    if (!structGetter || !structSetter || !memberSetter) return nullptr;
    return [structGetter, structSetter, memberSetter](TTarget& target, TSet value) {
      TStruct whole = structGetter(target);
      memberSetter(whole, value);
      structSetter(target, whole);
    };
  }
};

}  // namespace Wexel::DataModel
