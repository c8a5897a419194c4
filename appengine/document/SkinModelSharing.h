// Making the objects of one skin model visible in another, and removing them again.
// Identifiers take the source model's name and "." in front; the bare identifier when
// the source has no name. Every operation runs on the target model's thread and is
// true only when every add it attempted succeeded.
#pragma once

#include "appengine/document/SkinModel.h"

namespace Wexel::AppEngine {

// The identifier under which the dynamic object of ExposeModel answers its proxy
// factory (the data model's named-objects factory identifier).
inline constexpr char kNamedObjectsFactoryInterfaceId[] = "{DAAB4E88-C323-49DE-A272-A0BB8AD91134}";

// The source model's name + "." + id, or id when the source has no name.
std::string PrefixedIdentifier(const char* sourceName, const char* id);

// Registers the source under its name (a dynamic object answering the model and a
// thread-crossing proxy factory over its objects), then its exposed objects as
// thread-crossing proxies (ExposeModelObjects). exposure may be null (everything).
bool ExposeModel(ISkinModel& target, ISkinModel& source, ISkinModelExposure* exposure);

// A thread-crossing proxy of every capture object or action of the dictionary that the
// exposure covers, registered in the target with the proxy operation of its kind.
bool ExposeModelObjects(ISkinModel& target, const char* sourceName, System::IThreadInvoker* sourceInvoker,
                        const Runtime::IConstDynamicObjectsDictionary& source, ISkinModelExposure* exposure);

// The source's objects under prefixed identifiers, shared (not owned, no proxy); those
// that exclusions covers are left out. The source must outlive the target's use.
bool ShareModelObjects(ISkinModel& target, const ISkinModel& source, const ISkinModelExposure* exposure,
                       const ISkinModelExposure* exclusions);

// The same over the source's exposed objects.
bool ShareNamedObjects(ISkinModel& target, const ISkinModel& source, const ISkinModelExposure* exposure);

// Removes from the target every identifier of the source's objects, prefixed as the
// operations above added it.
void RemoveNamedObjects(ISkinModel& target, const ISkinModel& source);

}  // namespace Wexel::AppEngine
