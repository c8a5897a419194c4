// Inner settings of model objects shown as parameters of their own (*id*.enabled,
// *id*.reverse, *id*.refresh_time_ms), and the built-in objects a root MODEL element
// offers ("alive", the "gui." capture actions and flag). Each reads the setting's
// attribute into the object, then registers the parameter only when the skin refers
// to it; they keep nothing.
#pragma once

#include "core/Enable.h"
#include "datamodel/CaptureObjectLink.h"
#include "serialization/NamedAttributes.h"

namespace Wexel::AppEngine {
class CSkinModelFactory;
}

namespace Wexel::AppEngine::ModelSettings {

// prefix (may be null) + "enabled" / "reverse"; attributeName null is "refresh_time_ms".
bool ExposeEnabled(CSkinModelFactory& f, Core::IEnable& object,
                   const Containers::IConstNamedAttributes& attributes, const char* prefix, const char* id);
bool ExposeReverse(CSkinModelFactory& f, DataModel::IReverse& object,
                   const Containers::IConstNamedAttributes& attributes, const char* prefix, const char* id);
bool ExposeRefreshTime(CSkinModelFactory& f, Core::IRefreshTime& object,
                       const Containers::IConstNamedAttributes& attributes, const char* attributeName,
                       const char* id);
// Nothing for a model with a parent; the "gui." objects only with a capture context.
void AddModelBuiltIns(CSkinModelFactory& f);

}  // namespace Wexel::AppEngine::ModelSettings
