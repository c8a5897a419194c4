// Live custom properties. An optional adapter, made on demand by a factory, sees the
// description once and may adjust every new value before it is stored.
#pragma once

#include "core/MTEventProvider.h"
#include "datamodel/CaptureObject.h"

namespace Wexel::DataModel::Objects {

// Receives the description once, right after the adapter is made.
class ICustomPropertyInfoReceiver {
 public:
  virtual void SetInfo(const IConstCustomPropertyInfo& info) = 0;
  virtual ~ICustomPropertyInfoReceiver() = default;
};

// Receives each new value (a clone that it may change) before it is stored.
class ICustomPropertyValuePreparer {
 public:
  virtual void PrepareValue(IDynamicPropertyValue& value) = 0;
  virtual ~ICustomPropertyValuePreparer() = default;
};

class ICustomPropertyValueAdapter : public virtual ICustomPropertyInfoReceiver,
                                    public virtual ICustomPropertyValuePreparer {};

class ICustomPropertyValueAdapterFactory {
 public:
  // A new adapter for the value being applied (owned by the caller), or null.
  virtual ICustomPropertyValueAdapter* CreateAdapter(const IDynamicPropertyValue& value) = 0;
  virtual ~ICustomPropertyValueAdapterFactory() = default;
};

// The behaviour shared by both custom-property classes.
template <class TEventProvider>
class TCaptureCustomProperty
    : public virtual TCaptureObject<IConstCustomPropertyInfo, CCustomPropertyInfo, TEventProvider> {
  using Base = TCaptureObject<IConstCustomPropertyInfo, CCustomPropertyInfo, TEventProvider>;

 public:
  explicit TCaptureCustomProperty(ICustomPropertyValueAdapterFactory* factory)
      : Base(nullptr), m_factory(factory) {}
  ~TCaptureCustomProperty() override { delete m_adapter; }

  void SetOwnedValue(const IDynamicPropertyValue* value, int ownership) {
    COptionalLockScope scope(this->m_lock);
    this->m_value.SetOwnedValue(value, ownership);
  }

 protected:
  void ApplyValue(const IDynamicPropertyValue& value) override {
    // A factory that returned none is asked again at the next apply.
    if (m_factory && !m_adapter) {
      m_adapter = m_factory->CreateAdapter(value);
      if (m_adapter) m_adapter->SetInfo(this->m_info);
    }
    if (m_adapter) {
      IDynamicPropertyValue* copy = value.Clone();
      m_adapter->PrepareValue(*copy);
      this->m_value.SetOwnedValue(copy, 1);
    } else {
      this->m_value.SetValue(value);
    }
  }

  ICustomPropertyValueAdapterFactory* m_factory;  // not owned
  ICustomPropertyValueAdapter* m_adapter = nullptr;
};

using TCaptureCustomPropertyBase =
    TCaptureObject<IConstCustomPropertyInfo, CCustomPropertyInfo, System::CMTEventProvider>;
using TSTCaptureCustomPropertyBase =
    TCaptureObject<IConstCustomPropertyInfo, CCustomPropertyInfo, Core::CEventProvider>;

// Starts with a copy of the description's default and no adapter factory.
class CMTCaptureCustomProperty : public TCaptureCustomProperty<System::CMTEventProvider> {
 public:
  explicit CMTCaptureCustomProperty(Core::ILock* lock = nullptr)
      : TCaptureCustomPropertyBase(lock), TCaptureCustomProperty(nullptr) {}
};

// factory (not owned, may be null) makes the adapter at the first apply.
class CCaptureCustomProperty : public TCaptureCustomProperty<Core::CEventProvider> {
 public:
  explicit CCaptureCustomProperty(ICustomPropertyValueAdapterFactory* factory = nullptr)
      : TSTCaptureCustomPropertyBase(nullptr), TCaptureCustomProperty(factory) {}
};

}  // namespace Wexel::DataModel::Objects
