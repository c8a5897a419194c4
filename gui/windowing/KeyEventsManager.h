// Key event providers per key filter. A widget owns one manager for presses and
// one for releases: listeners subscribe to the keys a filter accepts, the widget
// asks whether anybody wants a key (which decides whether it is consumed or goes
// on to the parent), and each key goes only to the providers whose filter takes it.
#pragma once

#include <boost/unordered_map.hpp>

#include <memory>

#include "core/EventProvider.h"
#include "gui/windowing/Events.h"

namespace Wexel::GUI {

class IKeyEventFilter {
 public:
  virtual bool Accepts(const IKeyEvent& event) const = 0;
  virtual ~IKeyEventFilter() = default;
};

class CKeyEventsManager : public virtual IKeyEventFilter, public virtual Core::TIArgNotify<const IKeyEvent&> {
 public:
  CKeyEventsManager();
  CKeyEventsManager(const CKeyEventsManager&) = delete;
  CKeyEventsManager& operator=(const CKeyEventsManager&) = delete;
  ~CKeyEventsManager() override;

  // The provider of the filter (null: every key), made on first request.
  virtual Core::TArgEventProvider<const IKeyEvent&>& GetEvents(const IKeyEventFilter* filter);
  // Some provider with listeners has a null filter or one that accepts the key.
  bool Accepts(const IKeyEvent& event) const override;
  // Every provider with listeners whose filter is null or accepts the key.
  void Notify(const IKeyEvent& event) override;

  std::size_t GetProviderCount() const noexcept { return m_providers.size(); }

 private:
  using Provider = Core::TArgEventProvider<const IKeyEvent&>;
  // Providers are deleted only when no walk runs: a listener that unsubscribes or
  // subscribes during a walk never pulls a provider from under it.
  void Prune() const;

  mutable boost::unordered_map<const IKeyEventFilter*, std::unique_ptr<Provider>> m_providers;
  mutable int m_walks = 0;
};

}  // namespace Wexel::GUI
