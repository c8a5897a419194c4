// Values published to the audio thread: texts, curves, surfaces and custom property
// values shared between a writer on any thread and a real-time reader.
//
// A writer publishes a new value as a reference-counted item; the reader takes a
// reference to the current item without waiting; a replaced item is parked until
// nobody else holds it and is then deleted by a later release pass on a writer's
// thread, so no value is ever deleted on the audio thread.
//
// The current-item slot is guarded by one lock (the owner's, or the object's own
// when the owner gives none). Writers swap the slot under it and the reader takes
// its reference under a try-lock of the same lock, so a reader can never add a
// reference to an item that a release pass is deleting: once an item leaves the
// slot its last reference belongs to the pending list, and a release pass deletes
// only items whose count is that one reference.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/CaptureObjectFactory.h"
#include "core/CharString.h"
#include "core/Collections.h"
#include "core/Command.h"
#include "core/CriticalSection.h"
#include "core/MTEventProvider.h"
#include "core/RefCountItem.h"
#include "core/TextFunctions.h"
#include "core/Thread.h"

namespace Wexel::Audio::Plugin {

// What differs between texts and objects: the item type, the sameness test, and how
// an item is made from a value or from a copy the publisher gives away.
template <class T>
struct TRefCountValueTraits;

// Texts: a null text is published as the empty text.
template <>
struct TRefCountValueTraits<const char*> {
  using Copy = char*;
  using Item = Core::MTRefCountItem<const char*, Core::CCharString>;
  static bool Same(const char* held, const char* given) noexcept {
    return Core::StringsEqual(held, given ? given : "");
  }
  static Item* FromValue(const char* value) { return new Item(value ? value : ""); }
  static Item* Adopt(char* copy) {
    std::unique_ptr<char[]> text(copy);
    return new Item(copy ? copy : "");
  }
  static Copy CopyOf(const char* value) { return Core::DuplicateString(value); }
};

// Objects: the same object for functions, Equals for values that define it.
template <class X>
struct TRefCountValueTraits<const X&> {
  using Copy = X*;
  using Item = Core::MTRefCountItem<const X&, Core::OwnedPtr<X>>;
  static bool Same(const X& held, const X& given) {
    if constexpr (requires { held.Equals(given); }) {
      return held.Equals(given);
    } else {
      return &held == &given;
    }
  }
  static Item* Adopt(X* copy) {
    std::unique_ptr<X> owned(copy);  // deleted when its item cannot be made
    Item* item = new Item(copy);
    owned.release();
    return item;
  }
  static Copy CopyOf(const X& value) { return value.Clone(); }
};

template <class T, class TIConstInfo, class TInfo>
class TMTRefCountCaptureObjectFactory : public virtual DataModel::TICaptureObjectFactory<T, TIConstInfo>,
                                        public virtual Core::ILock {
 public:
  using Traits = TRefCountValueTraits<T>;
  using Copy = typename Traits::Copy;
  using ItemPtr = Core::RefCountItemPtr<T>;

  // lock: the owner's lock for this group of values (not owned), or null for a
  // lock of the object's own.
  explicit TMTRefCountCaptureObjectFactory(System::CCriticalSection* lock = nullptr) : m_externalLock(lock) {}
  TMTRefCountCaptureObjectFactory(const TMTRefCountCaptureObjectFactory&) = delete;
  TMTRefCountCaptureObjectFactory& operator=(const TMTRefCountCaptureObjectFactory&) = delete;
  // Releases the current and the parked items; an item a reader still holds lives
  // until the reader lets it go.
  ~TMTRefCountCaptureObjectFactory() override {
    if (m_current) m_current->Release();
    for (Core::IRefCountItem<T>* item : m_pending) item->Release();
  }

  // Publishes copy itself, taking it over. A copy equal to the current value is
  // disposed of by the release pass instead.
  virtual void AdoptValue(Copy copy) {
    if (!copy) return;
    Core::IRefCountItem<T>* made = nullptr;
    Core::IRefCountItem<T>* old = nullptr;
    if (IsNew(Deref(copy))) {
      made = Traits::Adopt(copy);
    } else {
      old = Traits::Adopt(copy);
    }
    Publish(made, old);
  }

  // The slot lock.
  void Lock() override { SlotLock().Lock(); }
  void Unlock() override { SlotLock().Unlock(); }

  Core::IEventProvider& GetValueChangedEvents() const override { return m_valueChanged; }
  // A new copy of the current value, or null before the first publishing.
  Copy CreateValue() const override {
    System::CLockScope scope(SlotLock());
    return m_current ? Traits::CopyOf(m_current->GetValue()) : nullptr;
  }

  Core::IEventProvider& GetBeginCaptureEvents() const override { return m_beginCapture; }
  Core::IEventProvider& GetEndCaptureEvents() const override { return m_endCapture; }
  bool IsCapturing() const override { return m_capturing.load(std::memory_order_acquire); }
  void BeginCapture() override {
    if (!m_capturing.exchange(true, std::memory_order_acq_rel)) m_beginCapture.Notify();
  }
  void EndCapture() override {
    if (m_capturing.exchange(false, std::memory_order_acq_rel)) m_endCapture.Notify();
  }

  const TIConstInfo& GetInfo() const override { return m_info; }
  const TIConstInfo& GetConstInfo() const override { return m_info; }
  // Texts: a copy of the current text; other kinds: the description's name.
  char* GetValueAsText() const override {
    if constexpr (std::is_same_v<T, const char*>) {
      System::CLockScope scope(SlotLock());
      return Core::DuplicateString(m_current ? m_current->GetValue() : "");
    } else {
      return Core::DuplicateString(m_info.GetName());
    }
  }

  // Publishes a copy of value (given to the prepare command first, for objects).
  void SetValue(T value) override {
    if (!IsNew(value)) {
      Publish(nullptr, nullptr);
      return;
    }
    Copy copy = Traits::CopyOf(value);
    if constexpr (!std::is_same_v<T, const char*>) {
      if (m_prepare && copy) m_prepare->Execute(copy);
    }
    Publish(copy ? Traits::Adopt(copy) : nullptr, nullptr);
  }
  // The same as SetValue for every kind.
  void SetValueLocked(T value) override { SetValue(value); }

  // Deletes the parked items that only the pending list holds. With releasing
  // restricted to a thread, only that thread's call releases anything.
  void ReleasePending() {
    System::CLockScope scope(m_pendingLock);
    ReleasePendingLocked();
  }
  // restrict true: only threadId releases; (false, 0) lifts the restriction.
  void SetReleaseThread(bool restrict, std::uint32_t threadId) {
    System::CLockScope scope(m_pendingLock);
    m_restrictRelease = restrict;
    m_releaseThread = threadId;
  }

  // Given every new copy before it is published (objects only); owned.
  void SetPrepareCommand(Core::TIArgCommand<Copy>* command) { m_prepare.reset(command); }

  // Runs f with the current object itself, under the slot lock (objects only): for the
  // owner's own hand-overs to the held value, such as taking back at shutdown what it
  // gave. Items own their objects, so the object may be changed.
  template <class F>
  requires(!std::is_same_v<T, const char*>) void WithCurrentObject(F&& f) {
    System::CLockScope scope(SlotLock());
    if (m_current) f(const_cast<std::remove_cvref_t<T>&>(m_current->GetValue()));
  }

  // --- Reader side (audio thread): never waits, allocates or deletes. ---

  // When the slot lock is free and a new value was published since the last take,
  // makes snapshot hold the current item and clears the changed flag. The item that
  // snapshot held before is never its last reference (the pending list or the slot
  // holds another), so letting it go deletes nothing.
  bool TryTakeChanged(ItemPtr& snapshot) noexcept {
    System::CCriticalSection& lock = SlotLock();
    if (!lock.TryLock()) return false;
    bool taken = false;
    if (m_changed.load(std::memory_order_acquire) && m_current) {
      snapshot = m_current;
      m_changed.store(false, std::memory_order_release);
      taken = true;
    }
    lock.Unlock();
    return taken;
  }

  // True after construction and after every published change.
  bool IsChanged() const noexcept { return m_changed.load(std::memory_order_acquire); }
  void ClearChanged() {
    System::CLockScope scope(SlotLock());
    m_changed.store(false, std::memory_order_release);
  }
  std::size_t GetPendingCount() const {
    System::CLockScope scope(m_pendingLock);
    return m_pending.size();
  }
  TInfo& GetInfoObject() noexcept { return m_info; }

 private:
  static T Deref(Copy copy) {
    if constexpr (std::is_same_v<T, const char*>) {
      return copy;
    } else {
      return *copy;
    }
  }

  System::CCriticalSection& SlotLock() const noexcept { return m_externalLock ? *m_externalLock : m_ownLock; }

  bool IsNew(T value) const {
    System::CLockScope scope(SlotLock());
    return !m_current || !Traits::Same(m_current->GetValue(), value);
  }

  // Swaps made into the slot (when any), parks the replaced item and old, runs the
  // release pass, and notifies outside both locks.
  void Publish(Core::IRefCountItem<T>* made, Core::IRefCountItem<T>* old) {
    Core::IRefCountItem<T>* replaced = nullptr;
    if (made) {
      System::CLockScope scope(SlotLock());
      replaced = m_current;
      m_current = made;
      m_changed.store(true, std::memory_order_release);
    }
    {
      System::CLockScope scope(m_pendingLock);
      if (replaced) m_pending.push_back(replaced);
      if (old) m_pending.push_back(old);
      ReleasePendingLocked();
    }
    if (made) m_valueChanged.Notify();
  }

  void ReleasePendingLocked() {
    if (m_restrictRelease && System::CurrentThreadId() != m_releaseThread) return;
    auto keep = std::remove_if(m_pending.begin(), m_pending.end(), [](Core::IRefCountItem<T>* item) {
      if (item->GetRefCount() != 1) return false;
      item->Release();
      return true;
    });
    m_pending.erase(keep, m_pending.end());
  }

  Core::IRefCountItem<T>* m_current = nullptr;
  System::CCriticalSection* m_externalLock;
  mutable System::CCriticalSection m_ownLock;
  TInfo m_info;
  mutable System::CCriticalSection m_pendingLock;
  std::vector<Core::IRefCountItem<T>*> m_pending;
  std::uint32_t m_releaseThread = 0;
  bool m_restrictRelease = false;
  mutable System::CMTEventProvider m_valueChanged;
  mutable System::CMTEventProvider m_beginCapture;
  mutable System::CMTEventProvider m_endCapture;
  std::atomic<bool> m_capturing{false};
  std::atomic<bool> m_changed{true};
  std::unique_ptr<Core::TIArgCommand<Copy>> m_prepare;
};

// Elements built in place, all at once, in one array that never moves or grows: others
// hold pointers to the elements (their locks, their events), so they are never copied.
template <class E>
class TFixedElementArray {
 public:
  TFixedElementArray() = default;
  TFixedElementArray(const TFixedElementArray&) = delete;
  TFixedElementArray& operator=(const TFixedElementArray&) = delete;
  ~TFixedElementArray() { Free(); }

  // Builds count elements from the same arguments; only once, on an empty array.
  template <class... Args>
  void Build(int count, Args&&... args) {
    if (m_elements || count <= 0) return;
    E* block = static_cast<E*>(::operator new(sizeof(E) * std::size_t(count), std::align_val_t(alignof(E))));
    int built = 0;
    try {
      for (; built < count; ++built) new (block + built) E(args...);
    } catch (...) {
      while (built > 0) block[--built].~E();
      ::operator delete(block, std::align_val_t(alignof(E)));
      throw;
    }
    m_elements = block;
    m_count = count;
  }

  int GetCount() const noexcept { return m_count; }
  E& operator[](int index) noexcept { return m_elements[index]; }
  const E& operator[](int index) const noexcept { return m_elements[index]; }

 private:
  void Free() noexcept {
    for (int i = 0; i < m_count; ++i) m_elements[i].~E();
    ::operator delete(m_elements, std::align_val_t(alignof(E)));
    m_elements = nullptr;
    m_count = 0;
  }

  E* m_elements = nullptr;
  int m_count = 0;
};

// The published values of one kind for a list of descriptions: element i holds item
// i's value, shown as the writable capture-object factory of the kind.
//
// Replaced values wait in each element until nobody holds them. ReleasePending, run
// by the owner periodically and after every publishing, deletes those that are free.
// An owner may keep releasing on one thread (SetReleaseThread): publishings on other
// threads then only park what they replace, and the periodic pass, which the owner
// runs on that thread, makes the calling thread the release thread again before it
// releases, so that the binding follows the owner's main thread.
template <class T, class TIConstInfo, class TInfo>
class TMTRefCountCaptureObjectFactories
    : public CoreUtilities::TDynamicCollection<
          TMTRefCountCaptureObjectFactory<T, TIConstInfo, TInfo>,
          DataModel::TICaptureObjectFactory<T, TIConstInfo>,
          Containers::IVector<DataModel::TICaptureObjectFactory<T, TIConstInfo>>,
          TFixedElementArray<TMTRefCountCaptureObjectFactory<T, TIConstInfo, TInfo>>> {
 public:
  using Element = TMTRefCountCaptureObjectFactory<T, TIConstInfo, TInfo>;

  // One element per description, in order: a copy of the description (its metadata
  // factory shared, not owned) whose first value is a copy of the description's
  // default. lock: the owner's lock for the current values (not owned), or null.
  TMTRefCountCaptureObjectFactories(const Containers::IConstVector<TIConstInfo>& infos,
                                    System::CCriticalSection* lock) {
    auto& elements = this->GetStorage();
    elements.Build(infos.GetCount(), lock);
    for (int i = 0; i < elements.GetCount(); ++i) {
      const TIConstInfo& info = infos.GetAt(i);
      TInfo& copy = elements[i].GetInfoObject();
      copy.CopyFrom(info);
      copy.AttachMetadataFactory(info.GetMetadataFactory(), 0);
      elements[i].SetValue(copy.GetDefaultValue());
    }
  }
  TMTRefCountCaptureObjectFactories(const TMTRefCountCaptureObjectFactories&) = delete;
  TMTRefCountCaptureObjectFactories& operator=(const TMTRefCountCaptureObjectFactories&) = delete;

  Element& GetElement(int index) noexcept { return this->GetStorage()[index]; }

  // Deletes the parked values that nobody holds any more, in every element; with
  // releasing kept on another thread, nothing.
  void ReleasePending() {
    auto& elements = this->GetStorage();
    for (int i = 0; i < elements.GetCount(); ++i) elements[i].ReleasePending();
  }

  // restrict true: only threadId releases; (false, 0) lifts the restriction.
  void SetReleaseThread(bool restrict, std::uint32_t threadId) {
    m_keepReleaseThread.store(restrict, std::memory_order_relaxed);
    auto& elements = this->GetStorage();
    for (int i = 0; i < elements.GetCount(); ++i) elements[i].SetReleaseThread(restrict, threadId);
  }

  // The periodic pass for the owner's timer (the owner runs it every 100 ms, on its
  // main thread while releasing is kept on one thread).
  Core::ICommand& GetPeriodicRelease() noexcept { return m_periodicRelease; }

 private:
  void ReleasePeriodically() {
    if (m_keepReleaseThread.load(std::memory_order_relaxed))
      SetReleaseThread(true, System::CurrentThreadId());
    ReleasePending();
  }

  std::atomic<bool> m_keepReleaseThread{false};
  Core::TCommand<TMTRefCountCaptureObjectFactories> m_periodicRelease{
      this, &TMTRefCountCaptureObjectFactories::ReleasePeriodically};
};

}  // namespace Wexel::Audio::Plugin
