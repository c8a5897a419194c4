// The action types a model factory knows by name: the application's, registered by the
// plug-in or the skin UI, and the built-in model actions, which the application's hide.
#pragma once

#include <boost/unordered_map.hpp>
#include <functional>
#include <memory>
#include <string>

#include "appengine/document/AppModelConnect.h"

namespace Wexel::AppEngine {

class CModelActionTypes {
 public:
  // Registers the built-in model actions; log (may be null) is given to every factory.
  explicit CModelActionTypes(Core::IMessageLog* log);
  CModelActionTypes(const CModelActionTypes&) = delete;
  CModelActionTypes& operator=(const CModelActionTypes&) = delete;

  // False (and an owned factory destroyed) when the name is taken.
  bool RegisterApplication(const char* name, ICustomActionFactory* factory, bool owned);
  bool RegisterBuiltIn(const char* name, ICustomActionFactory* factory, bool owned);
  bool UnregisterApplication(const char* name);
  // The application's entry first, then the built-in one; null for neither.
  CCustomActionType* Find(const char* name) const;
  // The application's action types with a factory.
  void ForEachApplication(const std::function<void(const char*, ICustomActionFactory&)>& visit) const;

 private:
  using ActionTypes = boost::unordered_map<std::string, std::unique_ptr<CCustomActionType>>;
  bool Add(ActionTypes& map, const char* name, ICustomActionFactory* factory, bool owned);

  Core::IMessageLog* m_log;
  ActionTypes m_application;
  ActionTypes m_builtIn;
};

}  // namespace Wexel::AppEngine
