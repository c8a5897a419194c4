// Event providers: ordered lists of commands run on every notification.
//
// Notification rules (callers rely on them):
// - Listeners run in the order they were added; a command added twice runs twice.
// - A listener already running (it caused a nested notification of the same
//   provider) is skipped by the nested notification.
// - The walk position is one field of the provider: a nested notification walks
//   the whole list and the outer notification ends when the listener that caused
//   it returns. With listeners A, B, C where B notifies again: A runs twice, B and
//   C once.
// - A listener added during a notification runs in that same notification, unless
//   the listener running when it was added is the last of the list.
// - Removing listeners during a notification is safe (also the running one, from
//   inside itself): the walk goes on with the next entry.
// - EnableNotifications(false) silences the provider; missed notifications are not
//   replayed.
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "core/Command.h"

namespace Wexel::Core {

class IEventProvider {
 public:
  static constexpr char InterfaceId[] = "{BC06277B-720E-490E-A863-C52138618F0B}";

  // Same as the pointer form, which derived providers override.
  virtual void AddListener(ICommand& listener) { AddListener(&listener); }
  // Appends the listener; the caller keeps ownership until it is removed.
  virtual void AddListener(ICommand* listener) = 0;
  // Removes every entry of the listener; the caller keeps it.
  virtual void RemoveListener(ICommand* listener) = 0;
  // Removes the first entry of the listener; with destroy set, deletes the
  // listener (also when it was not in the list) and nulls the pointer.
  virtual void RemoveListenerAndDelete(ICommand*& listener, bool destroy) = 0;
  virtual ~IEventProvider() = default;
};

class INotify {
 public:
  virtual void Notify() = 0;
  virtual ~INotify() = default;
};

template <class A>
class TIArgEventProvider {
 public:
  virtual void AddListener(TIArgCommand<A>& listener) { AddListener(&listener); }
  virtual void AddListener(TIArgCommand<A>* listener) = 0;
  virtual void RemoveListener(TIArgCommand<A>* listener) = 0;
  virtual void RemoveListenerAndDelete(TIArgCommand<A>*& listener, bool destroy) = 0;
  virtual ~TIArgEventProvider() = default;
};

template <class A>
class TIArgNotify {
 public:
  virtual void Notify(A argument) = 0;
  virtual ~TIArgNotify() = default;
};

namespace Detail {

// The listener list shared by the providers: a circular doubly linked list with
// its own head, one walk cursor, the entry being notified, and a chain of the
// running notifications so that an entry removed while an outer notification is
// running it is never touched again.
template <class L>
class TListenerList {
 public:
  TListenerList() noexcept {
    m_head.prev = m_head.next = &m_head;
    m_cursor = &m_head;
  }
  TListenerList(const TListenerList&) = delete;
  TListenerList& operator=(const TListenerList&) = delete;
  ~TListenerList() {
    for (Entry* e = m_head.next; e != &m_head;) {
      Entry* next = e->next;
      delete e;
      e = next;
    }
  }

  void Add(L* listener) {
    if (m_size >= kMaxSize) throw std::length_error("list<T> too long");
    Entry* e = new Entry{m_head.prev, &m_head, listener, false};
    m_head.prev->next = e;
    m_head.prev = e;
    ++m_size;
  }

  void RemoveAll(L* listener) noexcept {
    for (Entry* e = m_head.next; e != &m_head;) {
      Entry* next = e->next;
      if (e->listener == listener) Unlink(e);
      e = next;
    }
  }

  void RemoveFirst(L* listener) noexcept {
    for (Entry* e = m_head.next; e != &m_head; e = e->next) {
      if (e->listener == listener) {
        Unlink(e);
        return;
      }
    }
  }

  template <class Call>
  void Notify(Call&& call) {
    if (!m_enabled.load(std::memory_order_relaxed)) return;
    Frame frame{m_notifying, m_frames};
    m_frames = &frame;
    m_cursor = m_head.next;
    try {
      while (m_cursor != &m_head) {
        Entry* e = m_cursor;
        m_notifying = e;
        m_cursor = e->next;
        if (!e->busy) {
          e->busy = true;
          call(*e->listener);
          // Null when the entry was removed meanwhile.
          if (m_notifying) m_notifying->busy = false;
        }
      }
    } catch (...) {
      if (m_notifying) m_notifying->busy = false;
      m_notifying = frame.saved;
      m_frames = frame.outer;
      throw;
    }
    m_notifying = frame.saved;
    m_frames = frame.outer;
  }

  void Enable(bool enable) noexcept {
    if (m_enabled.load(std::memory_order_relaxed) != enable)
      m_enabled.store(enable, std::memory_order_relaxed);
  }
  bool IsEnabled() const noexcept { return m_enabled.load(std::memory_order_relaxed); }
  std::int64_t GetSize() const noexcept { return m_size; }

 private:
  struct Entry {
    Entry* prev;
    Entry* next;
    L* listener;
    bool busy;
  };
  struct Frame {
    Entry* saved;  // the entry the enclosing notification was running
    Frame* outer;
  };
  static constexpr std::int64_t kMaxSize = std::numeric_limits<std::int64_t>::max() / sizeof(Entry);

  void Unlink(Entry* e) noexcept {
    if (m_notifying == e) m_notifying = nullptr;
    for (Frame* f = m_frames; f; f = f->outer) {
      if (f->saved == e) f->saved = nullptr;
    }
    if (m_cursor == e) m_cursor = e->next;
    e->prev->next = e->next;
    e->next->prev = e->prev;
    delete e;
    --m_size;
  }

  Entry m_head{nullptr, nullptr, nullptr, false};
  std::int64_t m_size = 0;
  Entry* m_cursor;
  Entry* m_notifying = nullptr;
  Frame* m_frames = nullptr;
  std::atomic<bool> m_enabled{true};
};

}  // namespace Detail

// The single-threaded event provider: used from one thread at a time. It never
// owns its listeners, except those removed with RemoveListenerAndDelete(, true).
// A provider must outlive its own running Notify.
class CEventProvider : public virtual IEventProvider, public virtual INotify {
 public:
  CEventProvider() = default;
  CEventProvider(const CEventProvider&) = delete;
  CEventProvider& operator=(const CEventProvider&) = delete;
  ~CEventProvider() override = default;

  using IEventProvider::AddListener;
  void AddListener(ICommand* listener) override;
  void RemoveListener(ICommand* listener) override;
  void RemoveListenerAndDelete(ICommand*& listener, bool destroy) override;
  void Notify() override;

  void EnableNotifications(bool enable) noexcept { m_list.Enable(enable); }
  bool AreNotificationsEnabled() const noexcept { return m_list.IsEnabled(); }
  std::int64_t GetListenerCount() const noexcept { return m_list.GetSize(); }

 private:
  Detail::TListenerList<ICommand> m_list;
};

// The same provider for listeners of one argument; Notify passes the argument to
// each listener.
template <class A>
class TArgEventProvider : public virtual TIArgEventProvider<A>, public virtual TIArgNotify<A> {
 public:
  TArgEventProvider() = default;
  TArgEventProvider(const TArgEventProvider&) = delete;
  TArgEventProvider& operator=(const TArgEventProvider&) = delete;

  using TIArgEventProvider<A>::AddListener;
  void AddListener(TIArgCommand<A>* listener) override { m_list.Add(listener); }
  void RemoveListener(TIArgCommand<A>* listener) override { m_list.RemoveAll(listener); }
  void RemoveListenerAndDelete(TIArgCommand<A>*& listener, bool destroy) override {
    if (!listener) return;
    m_list.RemoveFirst(listener);
    if (destroy) {
      delete listener;
      listener = nullptr;
    }
  }
  void Notify(A argument) override {
    m_list.Notify([&argument](TIArgCommand<A>& l) { l.Execute(static_cast<A>(argument)); });
  }

  void EnableNotifications(bool enable) noexcept { m_list.Enable(enable); }
  std::int64_t GetListenerCount() const noexcept { return m_list.GetSize(); }

 private:
  Detail::TListenerList<TIArgCommand<A>> m_list;
};

// Re-broadcasts the events of another provider, which can be exchanged at run
// time; its listeners also run when the wrapper itself is notified.
class CEventProviderWrapper : public CEventProvider {
 public:
  CEventProviderWrapper() = default;
  ~CEventProviderWrapper() override;

  // Unsubscribes from the previous provider, subscribes to the new one (or none).
  void SetEventProvider(IEventProvider* provider);
  IEventProvider* GetEventProvider() const noexcept { return m_wrapped; }

 private:
  IEventProvider* m_wrapped = nullptr;
  TCommand<CEventProviderWrapper> m_forward{this, &CEventProviderWrapper::Forward};

  void Forward() { Notify(); }
};

}  // namespace Wexel::Core
