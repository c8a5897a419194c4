/*
 * Keeps two name tables of action types and searches the application's before the built-in one.
 * Both fill through Add, which refuses empty and repeated names within one table, so the same name
 * may stand once in each. The tables own their entries, and a pointer from Find is good only until
 * its entry is removed.
 */
#include "appengine/model/ModelActionTypes.h"

#include "appengine/model/ModelActions.h"
#include "appengine/model/PrincipalComponentActions.h"

namespace Wexel::AppEngine {

CModelActionTypes::CModelActionTypes(Core::IMessageLog* log) : m_log(log) {
  m_application.max_load_factor(1.0f);
  m_application.rehash(16);
  m_builtIn.max_load_factor(1.0f);
  m_builtIn.rehash(16);
  RegisterBuiltIn("PCAnalyze", new ModelActions::CPCAnalyzeActionFactory(), true);
  RegisterBuiltIn("PCSynthesize", new ModelActions::CPCSynthesizeActionFactory(), true);
  RegisterBuiltIn("PCProject", new ModelActions::CPCProjectActionFactory(), true);
  RegisterBuiltIn("ScanDirectory", new ModelActions::CScanDirectoryActionFactory(), true);
  RegisterBuiltIn("Sequence", new ModelActions::CSequenceActionFactory(), true);
}

bool CModelActionTypes::Add(ActionTypes& map, const char* name, ICustomActionFactory* factory, bool owned) {
  // Made before the name is tested, so that a refused registration also disposes of an owned
  // factory.
  auto type = std::make_unique<CCustomActionType>(name, factory, owned ? 1 : 0);
  if (!name || !*name || map.find(name) != map.end()) return false;  // the entry (and an owned factory) goes
  if (factory) factory->SetMessageLog(m_log);
  map.emplace(name, std::move(type));
  return true;
}

bool CModelActionTypes::RegisterApplication(const char* name, ICustomActionFactory* factory, bool owned) {
  return Add(m_application, name, factory, owned);
}

bool CModelActionTypes::RegisterBuiltIn(const char* name, ICustomActionFactory* factory, bool owned) {
  return Add(m_builtIn, name, factory, owned);
}

// Uncovers a built-in type of the same name: after removing the application's "Sequence", Find
// returns the built-in one again.
bool CModelActionTypes::UnregisterApplication(const char* name) {
  return name && m_application.erase(name) > 0;
}

CCustomActionType* CModelActionTypes::Find(const char* name) const {
  if (!name) return nullptr;
  auto it = m_application.find(name);
  if (it != m_application.end()) return it->second.get();
  it = m_builtIn.find(name);
  return it != m_builtIn.end() ? it->second.get() : nullptr;
}

void CModelActionTypes::ForEachApplication(
    const std::function<void(const char*, ICustomActionFactory&)>& visit) const {
  // The visitor must not register or unregister application types, as that can invalidate this
  // loop's iterator. The order of visits is unspecified.
  for (const auto& [name, type] : m_application) {
    if (type->GetFactory()) visit(name.c_str(), *type->GetFactory());
  }
}

}  // namespace Wexel::AppEngine
