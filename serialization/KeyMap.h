// Hash maps keyed by owned copies of UTF-8 texts, looked up by plain texts without
// copying the key.
#pragma once

#include "core/CharString.h"
#include "core/HashCString.h"

#include <algorithm>
#include <boost/unordered_map.hpp>
#include <cstring>
#include <vector>

namespace Wexel::Serialization {

// Byte-for-byte equality between stored keys and looked-up texts.
struct CKeyEqual {
  bool operator()(const Core::CCharString& a, const Core::CCharString& b) const noexcept {
    return std::strcmp(a.CStr(), b.CStr()) == 0;
  }
  bool operator()(const char* a, const Core::CCharString& b) const noexcept {
    return std::strcmp(a, b.CStr()) == 0;
  }
  bool operator()(const char* a, const char* b) const noexcept { return std::strcmp(a, b) == 0; }
};

template <class Value>
using TKeyMap = boost::unordered_map<Core::CCharString, Value, Core::CCharStringHash, CKeyEqual>;

// Keys borrowed from the mapped values, which own them and outlive their entries.
template <class Value>
using TBorrowedKeyMap = boost::unordered_map<const char*, Value, Wexel::CStringHash, CKeyEqual>;

// The entry of key, or end(); a null key finds nothing.
template <class Map>
auto FindKey(Map& map, const char* key) {
  if (!key) return map.end();
  return map.find(key, Wexel::CStringHash(), CKeyEqual());
}

inline const char* KeyText(const Core::CCharString& key) noexcept { return key.CStr(); }
inline const char* KeyText(const char* key) noexcept { return key; }

// Ascending unsigned byte order of texts.
inline bool KeyLess(const char* a, const char* b) noexcept { return std::strcmp(a, b) < 0; }

// The map's keys in ascending byte order (pointers into the map's own keys).
template <class Map>
std::vector<const char*> SortedKeys(const Map& map) {
  std::vector<const char*> keys;
  keys.reserve(map.size());
  for (const auto& entry : map) keys.push_back(KeyText(entry.first));
  std::sort(keys.begin(), keys.end(), KeyLess);
  return keys;
}

}  // namespace Wexel::Serialization
