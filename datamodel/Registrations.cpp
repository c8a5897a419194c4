// The data model classes that the object factory creates by class identifier, one row
// per class and interface. Link this library whole so that the rows are kept.
#include "core/ObjectFactory.h"
#include "datamodel/EmptyDynamicPropertyValue.h"

using Wexel::DataModel::Objects::CEmptyDynamicPropertyValue;
using Wexel::DataModel::Objects::IDynamicPropertyValue;
using Wexel::Runtime::TStaticFactory;

template struct TStaticFactory<CEmptyDynamicPropertyValue, IDynamicPropertyValue>;
