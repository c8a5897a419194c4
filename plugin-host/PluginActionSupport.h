// What the hosting skin actions share: reading their attributes, finding their model objects
// and reaching the plug-in a plug-in property holds.
#pragma once

#include <cstdint>
#include <string>

#include <type_traits>
#include "appengine/document/CustomAction.h"
#include "core/CriticalSection.h"

#include "datamodel/Action.h"
#include "datamodel/CaptureObject.h"
#include "plugin-host/AudioPluginPropertyValue.h"
#include "plugin/AudioPlugin.h"
#include "serialization/NamedAttributes.h"

namespace Wexel::Audio::PluginHost {

// The attribute's text, empty when absent.
std::string IdAttribute(const Containers::IConstNamedAttributes& attributes, const char* name);
// Set only by exactly "true" or "1".
bool FlagAttribute(const Containers::IConstNamedAttributes& attributes, const char* name);
// A leading decimal integer, "true" 1, "false" 0, anything else (or absent) fallback.
std::int32_t LenientIntAttribute(const Containers::IConstNamedAttributes& attributes, const char* name,
                                 std::int32_t fallback);
// The slot number of a plug-in property identifier: what follows once every "dsp.input_property"
// is removed, read as a leading decimal integer; -1 when no digit is there.
std::int32_t SlotNumberFromPropertyId(const std::string& propertyId);
// Halves away from zero.
std::int64_t RoundIndex(double value);
// The parameter's value toward zero; fallback without a parameter.
std::int32_t TruncatedParamValue(const DataModel::IConstCaptureParam* param, std::int32_t fallback);

// The object under id answering interfaceId; a missing one or one of another kind is reported
// to log (may be null) as the skin engine's lookups do.
void* LookUpObject(AppEngine::IAppModelConnect& connect, const std::string& id, Core::IMessageLog* log,
                   const char* interfaceId);
template <class I>
I* LookUp(AppEngine::IAppModelConnect& connect, const std::string& id, Core::IMessageLog* log) {
  return static_cast<I*>(
      LookUpObject(connect, id, log, Runtime::TInterfaceIdentifier<std::remove_const_t<I>>::Get()));
}
DataModel::Objects::IConstAction* LookUpAction(AppEngine::IAppModelConnect& connect, const std::string& id,
                                               Core::IMessageLog* log);

// The plug-in value held by the property, or null when it holds another kind of value.
const IAudioPluginPropertyValue* PluginValueOf(const DataModel::IConstCaptureCustomProperty* property);
// The holder of the property's plug-in, or null.
PluginHolder* PluginHolderOf(const DataModel::IConstCaptureCustomProperty* property);
// The loaded plug-in of the property, or null.
Plugin::IAudioPlugin* LoadedPluginOf(const DataModel::IConstCaptureCustomProperty* property);
// Whether the description's metadata holds a read-only number called name that is not 0.
bool MetadataFlag(const DataModel::IConstObjectInfo& info, const char* name);

// Runs body with the lock (may be null) held; no modal loop may run inside.
template <class F>
void Locked(Core::ILock* lock, F&& body) {
  if (lock) lock->Lock();
  body();
  if (lock) lock->Unlock();
}

// Writes value to a parameter inside one edit gesture.
void SetInGesture(DataModel::ICaptureParam& param, double value);
void SetInGesture(DataModel::ICaptureString& string, const char* text);

}  // namespace Wexel::Audio::PluginHost
