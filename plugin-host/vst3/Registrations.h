// The classes of the VST3 host that the object factory creates by identifier.
#pragma once

#include "core/ObjectFactory.h"
#include "plugin-host/vst3/VST3PluginPropertyLoader.h"

namespace Wexel::Audio::VST3Host::Registry {

using Wexel::Runtime::TRegistration;

using VST3HostRegistrations = Wexel::Runtime::TRegistrationTable<
    TRegistration<CVST3PluginPropertyValue, PluginHost::IAudioPluginPropertyValue>,
    TRegistration<CVST3PluginPropertyValue, DataModel::Objects::IDynamicPropertyValue>,
    TRegistration<CVST3PluginPropertyLoader, DataModel::Objects::IDynamicPropertyValueLoader>>;

}  // namespace Wexel::Audio::VST3Host::Registry
