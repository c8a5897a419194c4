// How the core prepares newly created custom property values (their description,
// the plug-in model's objects, the processing layout) and hands over values that
// finish loading later.
#pragma once

#include <memory>
#include <vector>

#include "core/Command.h"
#include "datamodel/CustomPropertyDeSerializer.h"
#include "datamodel/CustomPropertyInfo.h"
#include "datamodel/CustomPropertyValueInit.h"
#include "plugin/ValueCollectionSerializers.h"

namespace Wexel::Audio::Plugin {

class CAudioPluginCoreObjects;

using CDelayLoadHandlers = std::vector<std::unique_ptr<DataModel::CCustomPropertyDelayLoadHandler>>;

// One per input custom property, held by its value factory, which hands it every
// value it publishes; editors make their own through the factory below. Must not
// outlive the core.
class CAudioPluginCustomPropertyInit : public virtual DataModel::ICustomPropertyInit {
 public:
  explicit CAudioPluginCustomPropertyInit(const CAudioPluginCoreObjects& core) noexcept : m_core(core) {}
  void Connect(const DataModel::IConstCustomPropertyInfo& info) override { m_info = &info; }
  // A null value is ignored.
  void Execute(DataModel::Objects::IDynamicPropertyValue* value) override { Init(value); }
  // True when the value received anything.
  bool Init(DataModel::Objects::IDynamicPropertyValue* value);

 private:
  const CAudioPluginCoreObjects& m_core;
  const DataModel::IConstCustomPropertyInfo* m_info = nullptr;
};

// The core's maker of initialisers, which the editor reaches through the GUI connections.
class CAudioCustomPropInitFactory : public virtual DataModel::ICustomPropertyInitFactory {
 public:
  explicit CAudioCustomPropInitFactory(const CAudioPluginCoreObjects& core) noexcept : m_core(core) {}
  DataModel::ICustomPropertyInit* CreateInit() override { return Create(); }
  CAudioPluginCustomPropertyInit* Create() const { return new CAudioPluginCustomPropertyInit(m_core); }

 private:
  const CAudioPluginCoreObjects& m_core;
};

// Made by the state reader for one read: prepares every value it creates and lets
// each final value attach its loader to the handler of its property.
class CCustomPropertyValuePostCreateCallback
    : public virtual TICreationCallback<DataModel::Objects::IDynamicPropertyValue,
                                        DataModel::IConstCustomPropertyInfo> {
 public:
  // objects: the plug-in model's, may be null; handlers: may be null.
  CCustomPropertyValuePostCreateCallback(const Runtime::INamedObjectsFactory* objects,
                                         const DataModel::AudioProcessInfo& info,
                                         CDelayLoadHandlers* handlers) noexcept
      : m_objects(objects), m_info(info), m_handlers(handlers) {}
  void OnCreated(DataModel::Objects::IDynamicPropertyValue* value,
                 const DataModel::IConstCustomPropertyInfo& info) override;
  void OnFinalValue(int index, DataModel::Objects::IDynamicPropertyValue* value) override;

 private:
  const Runtime::INamedObjectsFactory* m_objects;
  DataModel::AudioProcessInfo m_info;
  CDelayLoadHandlers* m_handlers;
};

}  // namespace Wexel::Audio::Plugin
