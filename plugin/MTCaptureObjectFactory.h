// The filter's output texts, curves, surfaces and custom property values as capture
// objects: element i borrows the filter's value i and is guarded by the owner's
// outputs lock. Readers get copies; the held value itself is read only under the lock.
#pragma once

#include <atomic>
#include <type_traits>

#include "core/CaptureObjectFactory.h"
#include "core/CharString.h"
#include "core/Collections.h"
#include "core/CriticalSection.h"
#include "core/MTEventProvider.h"
#include "core/MTRefCountCaptureObjectFactory.h"
#include "core/Ownership.h"
#include "core/TextFunctions.h"
#include "datamodel/CaptureObject.h"

namespace Wexel::Audio::Plugin {

template <class TIConstInfo, class TInfo>
class TMTCaptureObjectFactory : public virtual DataModel::TICaptureObjectFactory<
                                    typename DataModel::TCaptureKind<TIConstInfo>::ValueType, TIConstInfo>,
                                public virtual Core::ILock {
 public:
  using Kind = DataModel::TCaptureKind<TIConstInfo>;
  using T = typename Kind::ValueType;
  using Copy = typename Core::TValueCopy<T>::Type;
  static constexpr bool kText = std::is_same_v<T, const char*>;

  explicit TMTCaptureObjectFactory(Core::ILock* lock = nullptr) : m_lock(lock) {}
  TMTCaptureObjectFactory(const TMTCaptureObjectFactory&) = delete;
  TMTCaptureObjectFactory& operator=(const TMTCaptureObjectFactory&) = delete;

  // Borrows the filter's value; the filter keeps it alive as long as this element.
  void Bind(T value) {
    if constexpr (kText) {
      m_text = value;
      m_ownText = Core::CCharString();
    } else {
      m_object.SetObject(&value, 0);
    }
    m_changed.store(true, std::memory_order_release);
  }

  void Lock() override {
    if (m_lock) m_lock->Lock();
  }
  void Unlock() override {
    if (m_lock) m_lock->Unlock();
  }

  // The held value itself; the caller holds the lock while it uses it.
  T GetHeldValue() const {
    if constexpr (kText) {
      return m_text ? m_text : "";
    } else {
      return *m_object.Get();
    }
  }

  // Runs f with the held object itself, under the lock (objects only): for the owner
  // taking back what it handed the filter's value. Owned or borrowed, the object is
  // the filter's own writable value, only presented as const here.
  template <class F>
  requires(!kText) void WithHeldObject(F&& f) {
    DataModel::COptionalLockScope scope(m_lock);
    if (auto* object = m_object.Get()) f(const_cast<std::remove_cvref_t<T>&>(*object));
  }

  // A copy the caller owns, made under the lock.
  Copy CreateValue() const override {
    DataModel::COptionalLockScope scope(m_lock);
    if constexpr (kText) {
      return Core::DuplicateString(GetHeldValue());
    } else {
      return m_object.Get() ? m_object.Get()->Clone() : nullptr;
    }
  }

  // Stores an owned copy when the value differs from the held one, then notifies.
  void SetValue(T value) override {
    {
      DataModel::COptionalLockScope scope(m_lock);
      if constexpr (kText) {
        if (!typename Kind::Equals()(m_text, value)) {
          m_ownText = value ? value : "";
          m_text = m_ownText.CStr();
        }
      } else {
        if (!typename Kind::Equals()(m_object.Get(), &value)) m_object.SetObject(value.Clone(), 1);
      }
      m_changed.store(true, std::memory_order_release);
    }
    m_valueChanged.Notify();
  }
  void SetValueLocked(T value) override { SetValue(value); }

  // Texts: a copy of the text; other kinds: the description's text of the value.
  char* GetValueAsText() const override { return Kind::ValueAsText(m_info, GetHeldValue()); }

  const TIConstInfo& GetInfo() const override { return m_info; }
  const TIConstInfo& GetConstInfo() const override { return m_info; }
  TInfo& GetInfoObject() noexcept { return m_info; }

  Core::IEventProvider& GetValueChangedEvents() const override { return m_valueChanged; }
  Core::IEventProvider& GetBeginCaptureEvents() const override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return m_endCapture; }
  bool IsCapturing() const override { return m_capturing.load(std::memory_order_acquire); }
  void BeginCapture() override {
    if (!m_capturing.exchange(true, std::memory_order_acq_rel)) m_beginCapture.Notify();
  }
  void EndCapture() override {
    if (m_capturing.exchange(false, std::memory_order_acq_rel)) m_endCapture.Notify();
  }

  // Read and cleared by the block cycle when it notifies the changes.
  bool IsChanged() const noexcept { return m_changed.load(std::memory_order_acquire); }
  void SetChanged(bool changed) noexcept { m_changed.store(changed, std::memory_order_release); }

 private:
  struct CNoObject {};
  using ObjectHolder =
      std::conditional_t<kText, CNoObject, Core::TOwnershipWithClone<std::remove_reference_t<T>>>;

  const char* m_text = nullptr;
  Core::CCharString m_ownText;
  ObjectHolder m_object;
  Core::ILock* m_lock;
  TInfo m_info;
  mutable System::CMTEventProvider m_valueChanged;
  mutable System::CMTEventProvider m_beginCapture;
  mutable System::CMTEventProvider m_endCapture;
  std::atomic<bool> m_capturing{false};
  std::atomic<bool> m_changed{true};
};

// One element per description, element i bound to value i of the filter.
template <class TIConstInfo, class TInfo>
class TConstMTCaptureObjectFactories
    : public CoreUtilities::TDynamicCollection<
          TMTCaptureObjectFactory<TIConstInfo, TInfo>,
          DataModel::TIConstCaptureObjectFactory<typename DataModel::TCaptureKind<TIConstInfo>::ValueType,
                                                 TIConstInfo>,
          Containers::IConstVector<DataModel::TIConstCaptureObjectFactory<
              typename DataModel::TCaptureKind<TIConstInfo>::ValueType, TIConstInfo>>,
          TFixedElementArray<TMTCaptureObjectFactory<TIConstInfo, TInfo>>> {
 public:
  using Element = TMTCaptureObjectFactory<TIConstInfo, TInfo>;
  using T = typename Element::T;

  TConstMTCaptureObjectFactories(const Containers::IConstVector<TIConstInfo>& infos,
                                 const Containers::IConstValueVector<T>& values, Core::ILock* lock) {
    auto& elements = this->GetStorage();
    elements.Build(infos.GetCount(), lock);
    for (int i = 0; i < elements.GetCount(); ++i) {
      const TIConstInfo& info = infos.GetAt(i);
      TInfo& copy = elements[i].GetInfoObject();
      copy.CopyFrom(info);
      copy.AttachMetadataFactory(info.GetMetadataFactory(), 0);
      if (i < values.GetCount()) elements[i].Bind(values.GetAt(i));
    }
  }

  Element& GetElement(int index) noexcept { return this->GetStorage()[index]; }
};

}  // namespace Wexel::Audio::Plugin
