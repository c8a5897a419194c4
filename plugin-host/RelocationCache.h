// Where moved plug-in modules were found, process-wide per plug-in format: a map from the path
// a saved state named to the path the module was found at, that forgets the least recently
// used entry beyond its capacity. Every access holds its lock; searches run outside it.
#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

namespace Wexel::Audio::PluginHost {

class CRelocationCache {
 public:
  static constexpr std::size_t kCapacity = 64;

  explicit CRelocationCache(std::size_t capacity = kCapacity) : m_capacity(capacity) {}
  CRelocationCache(const CRelocationCache&) = delete;
  CRelocationCache& operator=(const CRelocationCache&) = delete;

  // A hit becomes the most recently used entry.
  bool Find(const std::string& from, std::string& to) {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_index.find(from);
    if (found == m_index.end()) return false;
    m_entries.splice(m_entries.begin(), m_entries, found->second);
    to = found->second->second;
    return true;
  }

  // A present key takes the new path; either way the entry becomes the most recent one.
  void Insert(const std::string& from, const std::string& to) {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = m_index.find(from);
    if (found != m_index.end()) {
      found->second->second = to;
      m_entries.splice(m_entries.begin(), m_entries, found->second);
      return;
    }
    m_entries.emplace_front(from, to);
    m_index[from] = m_entries.begin();
    while (m_entries.size() > m_capacity) {
      m_index.erase(m_entries.back().first);
      m_entries.pop_back();
    }
  }

  std::size_t GetCount() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_entries.size();
  }

 private:
  using Entries = std::list<std::pair<std::string, std::string>>;
  std::mutex m_lock;
  Entries m_entries;
  std::unordered_map<std::string, Entries::iterator> m_index;
  std::size_t m_capacity;
};

}  // namespace Wexel::Audio::PluginHost
