/*
 * Maps each key filter to a provider of its listeners and walks that map to ask about a key or to
 * deliver it. Both walks first drop providers without listeners, then count themselves as running
 * and work on a snapshot, so that filters and listeners may call back into the manager.
 */
#include "gui/windowing/KeyEventsManager.h"

#include <utility>
#include <vector>

namespace Wexel::GUI {

namespace {
// Counts a running walk for its lifetime, also when a listener throws.
class CWalk {
 public:
  explicit CWalk(int& walks) noexcept : m_walks(walks) { ++m_walks; }
  ~CWalk() { --m_walks; }
  CWalk(const CWalk&) = delete;
  CWalk& operator=(const CWalk&) = delete;

 private:
  int& m_walks;
};
}  // namespace

CKeyEventsManager::CKeyEventsManager() { m_providers.max_load_factor(1.0f); }

CKeyEventsManager::~CKeyEventsManager() = default;

Core::TArgEventProvider<const IKeyEvent&>& CKeyEventsManager::GetEvents(const IKeyEventFilter* filter) {
  auto& slot = m_providers[filter];
  if (!slot) slot = std::make_unique<Provider>();
  // Subscribe before the next walk, which erases a provider that still has no listeners.
  return *slot;
}

void CKeyEventsManager::Prune() const {
  // A walk started from inside another skips the cleanup, since the outer snapshot holds raw
  // provider pointers.
  if (m_walks != 0) return;
  for (auto it = m_providers.begin(); it != m_providers.end();) {
    if (!it->second || it->second->GetListenerCount() == 0)
      it = m_providers.erase(it);
    else
      ++it;
  }
}

bool CKeyEventsManager::Accepts(const IKeyEvent& event) const {
  Prune();
  CWalk walk(m_walks);
  // A filter may subscribe new listeners while it is asked: walk a snapshot.
  std::vector<std::pair<const IKeyEventFilter*, Provider*>> entries;
  for (auto& [filter, provider] : m_providers) entries.emplace_back(filter, provider.get());
  for (auto& [filter, provider] : entries) {
    if (provider == nullptr || provider->GetListenerCount() == 0) continue;
    if (filter == nullptr || filter->Accepts(event)) return true;
  }
  return false;
}

void CKeyEventsManager::Notify(const IKeyEvent& event) {
  Prune();
  CWalk walk(m_walks);
  // A provider created during this walk is not in the snapshot and misses this key.
  std::vector<std::pair<const IKeyEventFilter*, Provider*>> entries;
  for (auto& [filter, provider] : m_providers) entries.emplace_back(filter, provider.get());
  for (auto& [filter, provider] : entries) {
    // Counted again here because an earlier listener may have unsubscribed the rest.
    if (provider == nullptr || provider->GetListenerCount() == 0) continue;
    if (filter == nullptr || filter->Accepts(event)) provider->Notify(event);
  }
}

}  // namespace Wexel::GUI
