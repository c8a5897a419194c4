// The data model classes that the object factory creates by class identifier, one row per
// class and interface.
#pragma once

#include "core/ObjectFactory.h"
#include "datamodel/EmptyDynamicPropertyValue.h"

namespace Wexel::DataModel::Registry {

using Wexel::DataModel::Objects::CEmptyDynamicPropertyValue;
using Wexel::DataModel::Objects::IDynamicPropertyValue;
using Wexel::Runtime::TRegistration;

using DataModelRegistrations =
    Wexel::Runtime::TRegistrationTable<TRegistration<CEmptyDynamicPropertyValue, IDynamicPropertyValue>>;

}  // namespace Wexel::DataModel::Registry
