// Model objects a product view looks up at link time, reported the way the views report
// them: "Could not find object:" or "wrong type for object:", then the identifier.
#pragma once

#include <string>
#include <type_traits>

#include "appengine/document/CustomAction.h"
#include "core/DynamicObject.h"
#include "core/ObjectFactory.h"
#include "serialization/MessageLog.h"

namespace SOLVARAVOCODER {

inline void LogLinkError(Wexel::Core::IMessageLog* log, const char* what, const std::string& id) {
  if (!log) return;
  log->Log(Wexel::Core::kMessageError, what, 0);
  log->Log(Wexel::Core::kMessageError, id.c_str(), 0);
}

// The object under id as I, or null; log may be null (nothing is written then).
template <class I>
I* FindLinkedObject(Wexel::AppEngine::IAppModelConnect& connect, const std::string& id,
                    Wexel::Core::IMessageLog* log) {
  Wexel::Runtime::IDynamicObject* object = id.empty() ? nullptr : connect.GetObject(id.c_str());
  if (!object) {
    LogLinkError(log, "Could not find object:", id);
    return nullptr;
  }
  auto* found = static_cast<I*>(
      object->GetInterface(Wexel::Runtime::TInterfaceIdentifier<std::remove_const_t<I>>::Get()));
  if (!found) LogLinkError(log, "wrong type for object:", id);
  return found;
}

}  // namespace SOLVARAVOCODER
