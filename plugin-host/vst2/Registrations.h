// The classes of the VST2 host that the object factory creates by identifier.
#pragma once

#include "core/ObjectFactory.h"
#include "plugin-host/vst2/VSTPluginPropertyLoader.h"

namespace Wexel::Audio::VSTHost::Registry {

using Wexel::Runtime::TRegistration;

using VSTHostRegistrations = Wexel::Runtime::TRegistrationTable<
    TRegistration<CVSTPluginPropertyValue, PluginHost::IAudioPluginPropertyValue>,
    TRegistration<CVSTPluginPropertyValue, DataModel::Objects::IDynamicPropertyValue>,
    TRegistration<CVSTPluginPropertyLoader, DataModel::Objects::IDynamicPropertyValueLoader>>;

}  // namespace Wexel::Audio::VSTHost::Registry
