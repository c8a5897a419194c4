#include "core/ObjectFactory.h"

#include "core/CharString.h"

namespace Wexel::Runtime {

namespace {

// classId + "-" + interfaceId; a null identifier counts as the empty text.
Core::CCharString MakeKey(const char* classId, const char* interfaceId) {
  Core::CCharString key;
  if (classId) key.Append(classId);
  key.Append("-");
  if (interfaceId) key.Append(interfaceId);
  return key;
}

}  // namespace

CObjectsFactory& CObjectsFactory::Instance() {
  static CObjectsFactory registry;
  return registry;
}

CObjectsFactory::CObjectsFactory() { m_factories.max_load_factor(1.0f); }

CObjectsFactory::~CObjectsFactory() {
  for (auto& entry : m_factories) delete[] entry.first;
  m_factories.clear();
}

void* CObjectsFactory::CreateObject(const char* classId, const char* interfaceId) {
  const Core::CCharString key = MakeKey(classId, interfaceId);
  auto it = m_factories.find(key.CStr());
  if (it == m_factories.end()) return nullptr;
  return it->second->CreateObject(classId, interfaceId);
}

bool CObjectsFactory::CanCreateObject(const char* classId, const char* interfaceId) const {
  const Core::CCharString key = MakeKey(classId, interfaceId);
  return m_factories.find(key.CStr()) != m_factories.end();
}

bool CObjectsFactory::Register(const char* classId, const char* interfaceId, IObjectFactory* factory) {
  // A null factory would make every later creation under the key crash.
  if (!factory) return false;
  Core::CCharString key = MakeKey(classId, interfaceId);
  if (m_factories.find(key.CStr()) != m_factories.end()) return false;
  char* owned = key.Detach();
  m_factories.emplace(owned, factory);
  return true;
}

void* CreateObject(const char* classId, const char* interfaceId) {
  return CObjectsFactory::Instance().CreateObject(classId, interfaceId);
}

bool CanCreateObject(const char* classId, const char* interfaceId) {
  return CObjectsFactory::Instance().CanCreateObject(classId, interfaceId);
}

bool RegisterObjectFactory(const char* classId, const char* interfaceId, IObjectFactory* factory) {
  return CObjectsFactory::Instance().Register(classId, interfaceId, factory);
}

}  // namespace Wexel::Runtime

namespace {

[[maybe_unused]] const bool valueTypesRegistered = Wexel::Runtime::ValueTypeRegistrations::Register();

}  // namespace
