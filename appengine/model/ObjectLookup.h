// Typed lookups of model objects by identifier, reporting what is missing or of the
// wrong kind in the dictionary's message log.
#pragma once

#include <string>

#include "appengine/document/AppObjectsDictionary.h"
#include "appengine/document/SkinModel.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/Collection.h"

namespace Wexel::AppEngine {

// The word each kind is reported with, and the identifier it is asked for by.
template <class I>
struct TLookupKind;
// The primary template is only declared, so a lookup of an interface without an entry here fails
// to compile instead of asking for a wrong identifier. Identifier is a function because several
// identifiers come from a Get() call.
#define WEXEL_LOOKUP_KIND(Interface, Word, Id)     \
  template <>                                      \
  struct TLookupKind<Interface> {                  \
    static constexpr const char* word = Word;      \
    static const char* Identifier() { return Id; } \
  };
// The word goes into the message for a wrong type: asking for "gain" as ICaptureParam when it is
// something else logs "gain: Unknown parameter identifier (wrong object type)."
WEXEL_LOOKUP_KIND(ICaptureSurface, "surface", Runtime::TInterfaceIdentifier<ICaptureSurface>::Get())
WEXEL_LOOKUP_KIND(ICaptureCustomProperty, "custom property",
                  Runtime::TInterfaceIdentifier<ICaptureCustomProperty>::Get())
WEXEL_LOOKUP_KIND(ICaptureCurve, "curve", Runtime::TInterfaceIdentifier<ICaptureCurve>::Get())
WEXEL_LOOKUP_KIND(ICaptureParam, "parameter", Runtime::TInterfaceIdentifier<ICaptureParam>::Get())
WEXEL_LOOKUP_KIND(ICaptureString, "string", Runtime::TInterfaceIdentifier<ICaptureString>::Get())
WEXEL_LOOKUP_KIND(IConstCaptureSurface, "read only surface",
                  Runtime::TInterfaceIdentifier<IConstCaptureSurface>::Get())
WEXEL_LOOKUP_KIND(IConstCaptureCustomProperty, "read only custom property",
                  Runtime::TInterfaceIdentifier<IConstCaptureCustomProperty>::Get())
WEXEL_LOOKUP_KIND(IConstCaptureCurve, "read only curve",
                  Runtime::TInterfaceIdentifier<IConstCaptureCurve>::Get())
WEXEL_LOOKUP_KIND(IConstCaptureParam, "read only parameter",
                  Runtime::TInterfaceIdentifier<IConstCaptureParam>::Get())
WEXEL_LOOKUP_KIND(IConstCaptureString, "read only string",
                  Runtime::TInterfaceIdentifier<IConstCaptureString>::Get())
WEXEL_LOOKUP_KIND(DataModel::Objects::IConstAction, "action", DataModel::Objects::IConstAction::InterfaceId)
WEXEL_LOOKUP_KIND(DataModel::IConstCollection, "read only collection",
                  DataModel::IConstCollection::InterfaceId)
WEXEL_LOOKUP_KIND(Runtime::IDynamicObject, "object",
                  Runtime::TInterfaceIdentifier<Runtime::IDynamicObject>::Get())
WEXEL_LOOKUP_KIND(Core::IEventProvider, "event", Core::IEventProvider::InterfaceId)
WEXEL_LOOKUP_KIND(ISkinModel, "model", ISkinModel::InterfaceId)
WEXEL_LOOKUP_KIND(DataModel::IConstParamInfo, "parameter info", DataModel::IConstParamInfo::InterfaceId)
#undef WEXEL_LOOKUP_KIND

// The object stored under identifier as I, or null. With report set and a log on the
// dictionary: identifier + ": Unknown identifier (object does not exist)." or
// identifier + ": Unknown " + word + " identifier (wrong object type)." (errors).
template <class I>
I* FindObjectOrReport(const IAppObjectsDictionary& dictionary, const char* identifier, bool report) {
  Runtime::IDynamicObject* object = dictionary.GetObject(identifier);
  // A null log stands both for report being off and for a dictionary without a log, so one test
  // covers both below.
  Core::IMessageLog* log = report ? dictionary.GetMessageLog() : nullptr;
  // A std::string must not be built from a null pointer; a null identifier is reported as empty
  // text.
  const std::string id = identifier ? identifier : "";
  if (!object) {
    if (log) log->Log(Core::kMessageError, (id + ": Unknown identifier (object does not exist).").c_str(), 0);
    return nullptr;
  }
  // Every stored object is already an IDynamicObject, so this kind needs no interface query and
  // cannot be of the wrong type.
  if constexpr (std::is_same_v<I, Runtime::IDynamicObject>) {
    return object;
  } else {
    // The cast is valid only because the identifier belongs to the same interface I. An entry
    // above that paired an interface with another one's identifier would compile and yield a
    // wrongly typed pointer.
    auto* found = static_cast<I*>(object->GetInterface(TLookupKind<I>::Identifier()));
    if (!found && log) {
      log->Log(Core::kMessageError,
               (id + ": Unknown " + TLookupKind<I>::word + " identifier (wrong object type).").c_str(), 0);
    }
    return found;
  }
}

// Asks for the writable interface, so an object that answers only to IConstCaptureParam gives null
// here. Pass report as false to probe for an optional object without logging.
inline ICaptureParam* GetParamObjectById(const IAppObjectsDictionary& d, const char* id, bool report = true) {
  return FindObjectOrReport<ICaptureParam>(d, id, report);
}
// For a parameter that is only read, which also admits objects that offer no writable interface.
inline IConstCaptureParam* GetConstParamObjectById(const IAppObjectsDictionary& d, const char* id,
                                                   bool report = true) {
  return FindObjectOrReport<IConstCaptureParam>(d, id, report);
}
// Like GetParamObjectById, this needs the writable interface; a string offering only the read-only
// one counts as the wrong type.
inline ICaptureString* GetStringObjectById(const IAppObjectsDictionary& d, const char* id,
                                           bool report = true) {
  return FindObjectOrReport<ICaptureString>(d, id, report);
}
// The action comes back as a const interface, the form that CActionTrigger::ConnectAction takes.
inline DataModel::Objects::IConstAction* GetActionObjectById(const IAppObjectsDictionary& d, const char* id,
                                                             bool report = true) {
  return FindObjectOrReport<DataModel::Objects::IConstAction>(d, id, report);
}

}  // namespace Wexel::AppEngine
