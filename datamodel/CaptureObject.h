// The live value of one described object: it owns its description, keeps its value in
// an observable holder and tracks interactive edits. One template serves the five
// value kinds (number, text, curve, surface, custom property), single-threaded with
// CEventProvider and thread-safe with CMTEventProvider and the owner's optional lock.
#pragma once

#include <atomic>
#include <type_traits>

#include "core/CaptureObject.h"
#include "core/CriticalSection.h"
#include "core/MTEventProvider.h"
#include "core/ObjectFactory.h"
#include "core/ThreadRole.h"
#include "core/TypeInfo.h"
#include "datamodel/CurveInfo.h"
#include "datamodel/CustomPropertyInfo.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/StringInfo.h"
#include "datamodel/ValueEquality.h"

namespace Wexel::DataModel {

// What differs between the value kinds: the value type, its equality policy, and its
// conversions to and from text.
template <class TConstInfo>
struct TCaptureKind;

template <>
struct TCaptureKind<IConstParamInfo> {
  using ValueType = double;
  using Equals = Objects::ParamFloatEquals;
  // The converter's text and the unit.
  static char* ValueAsText(const IConstParamInfo& info, double value);
  static void SetFromText(TICaptureObject<double, IConstParamInfo>& object, const char* text);
};

template <>
struct TCaptureKind<IConstStringInfo> {
  using ValueType = const char*;
  using Equals = Objects::StringEquals;
  // A copy of the text (empty for null).
  static char* ValueAsText(const IConstStringInfo& info, const char* value);
  static void SetFromText(TICaptureObject<const char*, IConstStringInfo>& object, const char* text) {
    object.SetValue(text);
  }
};

// Functions and property values are shown by the description's name and not parsed.
template <class TConstInfo, class TValueType, class TEquals>
struct TNamedCaptureKind {
  using ValueType = TValueType;
  using Equals = TEquals;
  static char* ValueAsText(const TConstInfo& info, ValueType) {
    return Core::DuplicateString(info.GetName());
  }
  static void SetFromText(TICaptureObject<ValueType, TConstInfo>&, const char*) {}
};

template <>
struct TCaptureKind<IConstCurveInfo>
    : TNamedCaptureKind<IConstCurveInfo, const Math::IFunction&, Objects::MathFunctionEquals> {};
template <>
struct TCaptureKind<IConstSurfaceInfo>
    : TNamedCaptureKind<IConstSurfaceInfo, const Math::IBinaryFunction&, Objects::MathBinaryFunctionEquals> {
};
template <>
struct TCaptureKind<IConstCustomPropertyInfo>
    : TNamedCaptureKind<IConstCustomPropertyInfo, const Objects::IDynamicPropertyValue&,
                        Objects::DynamicPropertyValueEquals> {};

// Takes a lock that may be null for the duration of a scope.
class COptionalLockScope {
 public:
  explicit COptionalLockScope(Core::ILock* lock) : m_lock(lock) {
    if (m_lock) m_lock->Lock();
  }
  COptionalLockScope(const COptionalLockScope&) = delete;
  COptionalLockScope& operator=(const COptionalLockScope&) = delete;
  ~COptionalLockScope() {
    if (m_lock) m_lock->Unlock();
  }

 private:
  Core::ILock* m_lock;
};

// Setting a value, BeginCapture and EndCapture run under the owner's lock (when one
// was given) and notify with it held; reading the value, the capture flag and the
// description takes no lock. The object does not own the lock.
//
// The value of a thread-safe text, curve, surface or custom property is a reference
// into the object, which a change on another thread destroys. Such an object is read
// directly only on its own side: the thread that created it, or any thread while it
// holds the object's lock (the side a mutex invoker stands for). Other threads read
// it through a thread-safe proxy, whose copies are taken on that side through the
// source invoker. Builds with WEXEL_THREAD_CHECKS abort on any other direct read.
template <class TConstInfo, class TInfo, class TEventProvider>
class TCaptureObject
    : public virtual TICaptureObject<typename TCaptureKind<TConstInfo>::ValueType, TConstInfo> {
 public:
  using Kind = TCaptureKind<TConstInfo>;
  using ValueType = typename Kind::ValueType;
  using ValueHolder = Core::TValue<ValueType, TEventProvider, typename Kind::Equals>;
  // Thread-safe objects whose value is handed out by reference (every kind but numbers).
  static constexpr bool ChecksReaders =
      std::is_same_v<TEventProvider, System::CMTEventProvider> && !std::is_same_v<ValueType, double>;

  // An empty description; the value is the description's default.
  explicit TCaptureObject(Core::ILock* lock = nullptr) : m_lock(lock) {
    m_checkedLock = dynamic_cast<System::CCriticalSection*>(lock);
    m_value.SetValue(m_info.GetDefaultValue());
  }
  TCaptureObject(const TCaptureObject&) = delete;
  TCaptureObject& operator=(const TCaptureObject&) = delete;

  Core::IEventProvider& GetValueChangedEvents() const override { return m_value.GetValueChangedEvents(); }
  ValueType GetValue() const override {
    CheckReader();
    return m_value.GetValue();
  }
  // The value passes the kind's check (ApplyValue) under the lock.
  void SetValue(ValueType value) override {
    COptionalLockScope scope(m_lock);
    ApplyValue(value);
  }
  // The value goes straight to the holder under the lock.
  void SetValueLocked(ValueType value) override {
    COptionalLockScope scope(m_lock);
    m_value.SetValue(value);
  }
  void SetValueFromText(const char* text) override { Kind::SetFromText(*this, text); }

  Core::IEventProvider& GetBeginCaptureEvents() const override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return m_endCapture; }
  bool IsCapturing() const override { return m_capturing.load(std::memory_order_acquire); }
  void BeginCapture() override {
    COptionalLockScope scope(m_lock);
    if (!m_capturing.exchange(true, std::memory_order_acq_rel)) m_beginCapture.Notify();
  }
  void EndCapture() override {
    COptionalLockScope scope(m_lock);
    if (m_capturing.exchange(false, std::memory_order_acq_rel)) m_endCapture.Notify();
  }

  const TConstInfo& GetInfo() const override { return m_info; }
  const TConstInfo& GetConstInfo() const override { return m_info; }
  char* GetValueAsText() const override {
    CheckReader();
    return Kind::ValueAsText(m_info, m_value.GetValue());
  }

  ValueType GetCurrentValue() const {
    CheckReader();
    return m_value.GetValue();
  }
  // The description, for its owner to copy the real one in (its CopyFrom).
  TInfo& GetInfoObject() noexcept { return m_info; }
  Core::ILock* GetLock() const noexcept { return m_lock; }

 protected:
  // How SetValue stores a value; the kinds override it (clamp, text comparison, adapters).
  virtual void ApplyValue(ValueType value) { m_value.SetValue(value); }

  TInfo m_info;
  ValueHolder m_value;
  mutable TEventProvider m_beginCapture;
  mutable TEventProvider m_endCapture;
  std::atomic<bool> m_capturing{false};
  Core::ILock* m_lock;

 private:
  // Direct reads of a thread-safe text, curve, surface or custom property happen on
  // the object's own side (see above); nothing in builds without the checks.
  void CheckReader() const noexcept {
#if WEXEL_THREAD_CHECKS
    if constexpr (ChecksReaders) {
      if (m_ownerThread.IsCurrent()) return;
      if (m_checkedLock && m_checkedLock->IsHeldByCurrentThread()) return;
      System::ThreadRoleViolation(
          "a thread-safe capture object was read directly on a thread that neither created it nor holds "
          "its lock; read it through its thread-safe proxy");
    }
#endif
  }

  // Kept in builds without the checks too: the layout never depends on them.
  System::COwnerThread m_ownerThread;
  System::CCriticalSection* m_checkedLock = nullptr;
};

static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace Wexel::DataModel

namespace Wexel::DataModel {

// The capture interfaces of the five kinds, by their type names.
using ICaptureParam = TICaptureObject<double, IConstParamInfo>;
using ICaptureString = TICaptureObject<const char*, IConstStringInfo>;
using ICaptureCurve = TICaptureObject<const Math::IFunction&, IConstCurveInfo>;
using ICaptureSurface = TICaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>;
using ICaptureCustomProperty =
    TICaptureObject<const Objects::IDynamicPropertyValue&, IConstCustomPropertyInfo>;
using IConstCaptureParam = TIConstCaptureObject<double, IConstParamInfo>;
using IConstCaptureString = TIConstCaptureObject<const char*, IConstStringInfo>;
using IConstCaptureCurve = TIConstCaptureObject<const Math::IFunction&, IConstCurveInfo>;
using IConstCaptureSurface = TIConstCaptureObject<const Math::IBinaryFunction&, IConstSurfaceInfo>;
using IConstCaptureCustomProperty =
    TIConstCaptureObject<const Objects::IDynamicPropertyValue&, IConstCustomPropertyInfo>;

}  // namespace Wexel::DataModel

// Their interface identifiers (stored in states and presets) and type names.
#define WEXEL_CAPTURE_INTERFACE_ID(name, id)                            \
  template <>                                                           \
  struct Wexel::Runtime::TInterfaceIdentifier<Wexel::DataModel::name> { \
    static const char* Get() noexcept { return id; }                    \
  };                                                                    \
  WEXEL_TYPE_NAME(Wexel::DataModel::name, #name)
WEXEL_CAPTURE_INTERFACE_ID(ICaptureParam, "{0EDF723E-2CF6-4a83-A57A-8BEA35A7C866}")
WEXEL_CAPTURE_INTERFACE_ID(ICaptureCurve, "{AED469E0-03FF-49c1-B1C6-EE8EFB1A691B}")
WEXEL_CAPTURE_INTERFACE_ID(ICaptureSurface, "{98B642F9-935C-4f63-94FD-66A23E6E11B2}")
WEXEL_CAPTURE_INTERFACE_ID(ICaptureString, "{1D41C51D-D802-4836-BFC9-14D33EDE6974}")
WEXEL_CAPTURE_INTERFACE_ID(ICaptureCustomProperty, "{D6F430BF-27F2-4412-95D9-BFCACAB3FDDD}")
WEXEL_CAPTURE_INTERFACE_ID(IConstCaptureParam, "{99671D9A-E4F3-4fd8-BCCD-6F28E23A6B3F}")
WEXEL_CAPTURE_INTERFACE_ID(IConstCaptureCurve, "{AAFF14E1-90D5-4e7b-96A5-FB6FE8A42F04}")
WEXEL_CAPTURE_INTERFACE_ID(IConstCaptureSurface, "{72BCFC64-1048-4321-BA13-3A56808BD2F3}")
WEXEL_CAPTURE_INTERFACE_ID(IConstCaptureString, "{30196F3F-B5D5-4571-930A-83D3F0E32D16}")
WEXEL_CAPTURE_INTERFACE_ID(IConstCaptureCustomProperty, "{3DBC9638-F75F-40c4-866D-74377031ECC8}")
#undef WEXEL_CAPTURE_INTERFACE_ID
