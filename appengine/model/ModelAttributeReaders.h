// The readers of the attributes many model elements share: an object's name, comment,
// lock, persistence context and file loaders, a parameter's range, type and value
// texts, a value format, a string's default. They read through the factory of the
// current pass (its log, its model and what the skin refers to) and keep nothing.
#pragma once

#include <string>

#include "datamodel/ParamDataToText.h"
#include "datamodel/ParamInfo.h"
#include "datamodel/ParamValueToText.h"
#include "datamodel/StringInfo.h"
#include "serialization/NamedAttributes.h"

namespace Wexel::AppEngine {
class CSkinModelFactory;
}

namespace Wexel::AppEngine::ModelAttributes {

// prefix may be null: the attributes are read as prefix + name.
bool ReadObjectInfo(CSkinModelFactory& f, DataModel::IObjectInfo& info,
                    const Containers::IConstNamedAttributes& attributes, const char* prefix);
// The value texts of a parameter that can change at run time (id + "." + "enum_values",
// "value_format" or "min") are registered as strings of their own when the skin refers
// to them.
bool ReadParamDescription(CSkinModelFactory& f, DataModel::Objects::CParamInfo& info,
                          const Containers::IConstNamedAttributes& attributes, const char* prefix);
bool ReadValueFormat(CSkinModelFactory& f, DataModel::Objects::CParamValueToText& format,
                     const Containers::IConstNamedAttributes& attributes, const char* prefix);
// prefix + "content", then the value format.
bool ReadTextFormat(CSkinModelFactory& f, DataModel::Objects::CParamDataToText& converter,
                    const Containers::IConstNamedAttributes& attributes, const char* prefix);
// Object attributes with the prefix, then "default" (never prefixed).
bool ReadStringDescription(CSkinModelFactory& f, DataModel::Objects::CStringInfo& info,
                           const Containers::IConstNamedAttributes& attributes, const char* prefix);
// ReadObjectInfo with the sub-object name and a dot as prefix; the range form then
// reads name.max, name.min and name.default.
bool ReadSubObjectInfo(CSkinModelFactory& f, DataModel::IObjectInfo& info,
                       const Containers::IConstNamedAttributes& attributes, const std::string& name);
bool ReadSubObjectRange(CSkinModelFactory& f, DataModel::Objects::CParamInfo& info,
                        const Containers::IConstNamedAttributes& attributes, const std::string& name);

}  // namespace Wexel::AppEngine::ModelAttributes
