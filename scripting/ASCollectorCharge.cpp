/*
 * Keeps a ledger, keyed by object address, of script memory charged for global-namespace
 * dictionaries and "any" boxes in the garbage collector. Census charges or releases differences
 * from the last ledger state, then drops entries it did not meet. Clear, which the destructor also
 * runs, returns whatever is still charged, so the charges never outlive the ledger.
 */
#include "scripting/ASCollectorCharge.h"

#include <angelscript/scriptany.h>
#include <angelscript/scriptdictionary.h>

#include <cstring>
#include <string>

#include "scripting/ASScriptBudget.h"

namespace Wexel::AngelScriptEngine {

using namespace AngelScript;

namespace {

// A map node with its key and value, and the allocator's own words around a block.
constexpr std::int64_t kBlockOverhead = 16;
constexpr std::int64_t kNodeBytes =
    4 * sizeof(void*) + sizeof(dictKey_t) + sizeof(CScriptDictValue) + kBlockOverhead;
constexpr std::int64_t kAnyBytes = sizeof(CScriptAny) + kBlockOverhead;

// Only a capacity above that of a default string means a heap block. Where the inline capacity is
// 15, a key of capacity 30 costs 30 + 1 + 16 = 47 bytes, and a short one costs 0.
std::int64_t KeyBytes(const dictKey_t& key) {
  return key.capacity() > dictKey_t().capacity() ? std::int64_t(key.capacity()) + 1 + kBlockOverhead : 0;
}

}  // namespace

std::uint64_t CCollectorCharge::Census(asIScriptEngine& engine) {
  ++m_census;
  std::uint64_t work = 0;
  void* object = nullptr;
  asITypeInfo* type = nullptr;
  for (asUINT i = 0; engine.GetObjectInGC(i, nullptr, &object, &type) >= 0; ++i) {
    ++work;
    if (!object || !type || type->GetNamespace()[0] != '\0') continue;
    const char* name = type->GetName();
    const bool dictionary = std::strcmp(name, "dictionary") == 0;
    if (!dictionary && std::strcmp(name, "any") != 0) continue;
    const asUINT size = dictionary ? static_cast<const CScriptDictionary*>(object)->GetSize() : 1;
    auto [entry, added] = m_charges.try_emplace(object, SCharge{size, 0, m_census});
    entry->second.census = m_census;
    // A known dictionary with an unchanged key count keeps its charge, which spares walking its
    // keys.
    if (!added && entry->second.size == size) continue;
    std::int64_t bytes = kAnyBytes;
    if (dictionary) {
      const auto& keys = *static_cast<const CScriptDictionary*>(object);
      bytes = 0;
      for (auto key = keys.begin(); key != keys.end(); ++key) bytes += kNodeBytes + KeyBytes(key.GetKey());
      work += size;
    }
    if (bytes > entry->second.bytes) AddScriptMemory(bytes - entry->second.bytes);
    if (bytes < entry->second.bytes) ReleaseScriptMemory(std::size_t(entry->second.bytes - bytes));
    m_charged += bytes - entry->second.bytes;
    entry->second.size = size;
    entry->second.bytes = bytes;
  }
  // Entries without this census's stamp were not met in the walk, so their objects have left the
  // collector.
  for (auto entry = m_charges.begin(); entry != m_charges.end();) {
    if (entry->second.census == m_census) {
      ++entry;
      continue;
    }
    ReleaseScriptMemory(std::size_t(entry->second.bytes));
    m_charged -= entry->second.bytes;
    entry = m_charges.erase(entry);
  }
  return work;
}

void CCollectorCharge::Clear() {
  for (const auto& entry : m_charges) ReleaseScriptMemory(std::size_t(entry.second.bytes));
  m_charges.clear();
  m_charged = 0;
}

}  // namespace Wexel::AngelScriptEngine
