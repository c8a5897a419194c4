// The classes of the common hosting code that the object factory creates by identifier.
#pragma once

#include "core/ObjectFactory.h"
#include "math/DynamicPropertyValue.h"
#include "plugin-host/BuiltInPluginPropertyValue.h"
#include "plugin-host/ParamsMappingTable.h"

namespace Wexel::Audio::PluginHost::Registry {

using Wexel::Runtime::TRegistration;

using PluginHostRegistrations = Wexel::Runtime::TRegistrationTable<
    TRegistration<CParamsMappingTable, Wexel::DataModel::Objects::IDynamicPropertyValue>,
    TRegistration<CBuiltInPluginPropertyValue, IAudioPluginPropertyValue>,
    TRegistration<CBuiltInPluginPropertyValue, Wexel::DataModel::Objects::IDynamicPropertyValue>>;

}  // namespace Wexel::Audio::PluginHost::Registry
