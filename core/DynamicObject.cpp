#include "core/DynamicObject.h"

#include "core/TextFunctions.h"

namespace Wexel::Runtime {

CDynamicObject::CDynamicObject(int expectedCount) {
  std::size_t buckets = 4;
  while (buckets < std::size_t(expectedCount > 0 ? expectedCount : 0)) buckets *= 2;
  m_parts.max_load_factor(1.0f);
  m_parts.rehash(buckets);
}

CDynamicObject::~CDynamicObject() {
  for (auto& [key, holder] : m_parts) {
    delete holder;
    delete[] key;
  }
  m_parts.clear();
}

const void* CDynamicObject::GetConstInterface(const char* interfaceId) const {
  if (!interfaceId) return nullptr;
  auto it = m_parts.find(interfaceId);
  return it == m_parts.end() ? nullptr : it->second->GetConstObject();
}

void* CDynamicObject::GetInterface(const char* interfaceId) {
  if (!interfaceId) return nullptr;
  auto it = m_parts.find(interfaceId);
  return it == m_parts.end() ? nullptr : it->second->GetObject();
}

bool CDynamicObject::AddInterface(Core::IVoid* holder, const char* interfaceId) {
  if (!holder) return false;
  if (!interfaceId || m_parts.find(interfaceId) != m_parts.end()) {
    delete holder;
    return false;
  }
  char* key = Core::DuplicateString(interfaceId);
  try {
    m_parts.emplace(key, holder);
  } catch (...) {
    delete[] key;
    delete holder;
    throw;
  }
  return true;
}

bool CDynamicObject::AddRefreshTime(CDynamicObject& object, Core::IRefreshTime* refreshTime, int ownership) {
  return object.AddPart(refreshTime, ownership, RefreshTimeId);
}

}  // namespace Wexel::Runtime
