// What the objects of one script world's collector hold that no allocation of ours sees: the keys
// of its dictionaries, which the add-on keeps in a map of its own, and its "any" boxes. A census
// charges them to the script memory; a later census, or closing the world, gives back what went.
#pragma once

#include <angelscript.h>

#include <cstdint>
#include <unordered_map>

namespace Wexel::AngelScriptEngine {

class CCollectorCharge {
 public:
  CCollectorCharge() = default;
  CCollectorCharge(const CCollectorCharge&) = delete;
  CCollectorCharge& operator=(const CCollectorCharge&) = delete;
  ~CCollectorCharge() { Clear(); }

  // Walks the collector's objects and brings the charges up to date; returns the work done, in
  // objects walked and keys counted.
  std::uint64_t Census(AngelScript::asIScriptEngine& engine);
  // Gives every charge back.
  void Clear();
  std::int64_t Charged() const noexcept { return m_charged; }

 private:
  struct SCharge {
    AngelScript::asUINT size;
    std::int64_t bytes;
    unsigned census;
  };
  std::unordered_map<const void*, SCharge> m_charges;
  unsigned m_census = 0;
  std::int64_t m_charged = 0;
};

}  // namespace Wexel::AngelScriptEngine
