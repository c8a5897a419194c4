// Objects shared by key across the process, each counted by reference: the dictionary holds one
// reference while the key is registered, and every user acquires one of its own.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "core/RefCountItem.h"

namespace Wexel::Core {

template <class T>
class TSharedItems {
 public:
  using Item = IRefCountItem<T&>;

  // The process-wide dictionary of T.
  static TSharedItems& Process() {
    static TSharedItems items;
    return items;
  }

  TSharedItems() = default;
  TSharedItems(const TSharedItems&) = delete;
  TSharedItems& operator=(const TSharedItems&) = delete;
  ~TSharedItems() {
    for (auto& entry : m_items) entry.second->Release();
  }

  // The item registered under key, or one holding what make returns (made, configured and
  // registered at once); either way with a reference for the caller. Null when make gives null.
  Item* Acquire(const std::string& key, const std::function<T*()>& make) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (auto it = m_items.find(key); it != m_items.end()) {
      it->second->AddRef();
      return it->second;
    }
    T* object = make();
    if (!object) return nullptr;
    Item* item = new MTRefCountItem<T&, OwnedPtr<T>>(object);
    m_items.emplace(key, item);
    item->AddRef();
    return item;
  }

  // Drops the caller's reference; when the caller and the dictionary were the last holders, the
  // key is unregistered too and the item goes.
  void Release(const std::string& key, Item* item) {
    if (!item) return;
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (auto it = m_items.find(key); it != m_items.end() && it->second == item && item->GetRefCount() <= 2) {
      m_items.erase(it);
      item->Release();
    }
    item->Release();
  }

  bool Contains(const std::string& key) const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_items.count(key) != 0;
  }

 private:
  mutable std::mutex m_mutex;
  std::map<std::string, Item*> m_items;
};

}  // namespace Wexel::Core
