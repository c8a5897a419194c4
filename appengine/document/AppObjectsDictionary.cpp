/*
 * Leaves the decision about an identifier to the base dictionary and turns its refusal into a
 * logged error.
 */
#include "appengine/document/AppObjectsDictionary.h"

#include <string>

namespace Wexel::AppEngine {

Core::IMessageLog* CAppObjectsDictionary::SetMessageLog(Core::IMessageLog* log) {
  Core::IMessageLog* previous = m_log;
  m_log = log;
  return previous;
}

bool CAppObjectsDictionary::AddObject(const char* name, Runtime::IDynamicObject* object, int ownership) {
  if (CDynamicObjectsDictionary::AddObject(name, object, ownership)) return true;
  if (m_log) {
    // A std::string cannot be built from a null pointer, so a null name is reported as empty.
    const std::string text = "'" + std::string(name ? name : "") +
                             "' : this object identifier already exists, use another identifier.";
    m_log->Log(Core::kMessageError, text.c_str(), 0);
  }
  return false;
}

}  // namespace Wexel::AppEngine
