// The function aggregate: an ordered list of functions (null entries allowed) with one
// ownership flag, the shared base of the operations on functions and of the list
// composition. Its stream form is "functions": "itemCount" and one typed-object record
// per entry under "item0", "item1", ...
#pragma once

#include <memory>
#include <vector>

#include "core/Collections.h"
#include "core/DynamicVector.h"
#include "math/Function.h"
#include "math/TypeSerializer.h"
#include "serialization/StreamSupport.h"

namespace Wexel::Math {

// Writes a list of entries: the count, then one typed-object record per entry.
template <class I>
class TFunctionListSerializer : public virtual ISerialize {
 public:
  TFunctionListSerializer(I* const* entries, std::int32_t count) noexcept
      : m_entries(entries), m_count(count) {}

  // Attempts every write; true when all succeeded.
  bool SerializeTo(IWriteDataStream& stream) const override {
    bool ok = stream.WriteInt("itemCount", m_count);
    for (std::int32_t i = 0; i < m_count; ++i) {
      Serialization::CTypeSerializer record(m_entries[i]);
      ok = stream.WriteObject(Serialization::IndexedKey("item", i).CStr(), record) && ok;
    }
    return ok;
  }

 private:
  I* const* m_entries;
  std::int32_t m_count;
};

// Reads a list of entries into slots preset with the current entries. A count found
// in the stream resizes the slots (new ones empty); without a count a full stream
// fails and an incremental one reads the current number of items. The list ends at
// the first item missing from a full stream, or beyond the current items of an
// incremental one, and then fails; an incremental stream keeps the current item of a
// slot it does not hold. The reader creates objects but owns none: the caller takes
// what the slots hold.
template <class I>
class TFunctionListDeSerializer : public virtual IDeSerialize {
 public:
  TFunctionListDeSerializer(I* const* current, std::int32_t count)
      : m_slots(current, current + (count > 0 ? count : 0)), m_succeeded(m_slots.size(), 0) {}

  bool DeSerializeFrom(const IReadDataStream& stream) override {
    const bool incremental = stream.GetStreamFlag();
    const std::int32_t current = GetCount();
    std::int32_t count = current;
    if (stream.ReadInt("itemCount", count)) {
      // A damaged or hostile count fails the list instead of exhausting memory.
      if (!Serialization::IsAcceptableCount(count)) return false;
    } else if (!incremental) {
      return false;
    }
    if (count < current) {
      m_slots.resize(static_cast<std::size_t>(count));
      m_succeeded.resize(static_cast<std::size_t>(count));
    }
    bool all = true;
    for (std::int32_t i = 0; i < count; ++i) {
      // New slots grow with the items present: a count far above them ends the list at
      // the first missing one (a full stream has failed there for good anyway).
      const std::size_t index = static_cast<std::size_t>(i);
      if (index >= m_slots.size()) {
        m_slots.push_back(nullptr);
        m_succeeded.push_back(0);
      }
      Serialization::TRuntimeDeSerializer<I> reader(&m_slots[index]);
      const bool ok = stream.ReadObject(Serialization::IndexedKey("item", i).CStr(), reader);
      m_succeeded[index] = ok ? 1 : 0;
      all = all && ok;
      if (!ok && (!incremental || i >= current)) return false;
    }
    return all || incremental;
  }

  std::int32_t GetCount() const noexcept { return static_cast<std::int32_t>(m_slots.size()); }
  I* GetSlot(std::int32_t index) const noexcept { return m_slots[static_cast<std::size_t>(index)]; }
  // True when the item's record was read: a null slot then means a record marked null.
  bool Succeeded(std::int32_t index) const noexcept {
    return m_succeeded[static_cast<std::size_t>(index)] != 0;
  }

 private:
  std::vector<I*> m_slots;
  std::vector<unsigned char> m_succeeded;
};

template <class I>
class TNFunctionsAggregate : public virtual I, public virtual Containers::ICount {
 public:
  // count null entries; ownership 1 owns them, any other value borrows them.
  explicit TNFunctionsAggregate(std::int32_t count = 0, std::int32_t ownership = 0)
      : m_entries(count > 0 ? count : 0), m_ownership(ownership) {
    for (std::int32_t i = 0; i < m_entries.GetCount(); ++i) m_entries[i] = nullptr;
  }
  // The copy owns clones of the source's entries, whatever the source's ownership.
  TNFunctionsAggregate(const TNFunctionsAggregate& other)
      : m_entries(other.m_entries.GetCount()), m_ownership(1) {
    for (std::int32_t i = 0; i < m_entries.GetCount(); ++i) {
      m_entries[i] = other.m_entries[i] ? other.m_entries[i]->Clone() : nullptr;
    }
  }
  TNFunctionsAggregate& operator=(const TNFunctionsAggregate&) = delete;
  ~TNFunctionsAggregate() override { DestroyEntries(0); }

  // A new copy of the concrete class, owned by the caller.
  virtual TNFunctionsAggregate* CloneAggregate() const = 0;
  I* Clone() const override { return CloneAggregate(); }

  std::int32_t GetCount() const override { return m_entries.GetCount(); }
  // Shrinking destroys the removed entries when owned; growing adds null entries.
  void SetCount(std::int32_t count) override {
    if (count < 0) count = 0;
    const std::int32_t old = m_entries.GetCount();
    if (count == old) return;
    DestroyEntries(count);
    m_entries.Resize(count, false);
    for (std::int32_t i = old; i < count; ++i) m_entries[i] = nullptr;
  }

  I* GetEntry(std::int32_t index) const noexcept { return m_entries[index]; }
  // Replaces an entry; an owning aggregate destroys the entry it replaces and owns
  // the new one.
  void SetEntry(std::int32_t index, I* entry) {
    I*& slot = m_entries[index];
    if (m_ownership == 1 && slot && slot != entry) delete slot;
    slot = entry;
  }
  std::int32_t GetOwnership() const noexcept { return m_ownership; }

  bool SerializeTo(IWriteDataStream& stream) const override {
    TFunctionListSerializer<I> list(m_entries.GetElements(), m_entries.GetCount());
    return stream.WriteObject("functions", list);
  }

  // A successful read leaves the aggregate owning its entries, read in place where the
  // class is the same. A record marked null empties its entry. A failed read changes
  // nothing (the entries are put back from a copy taken first) and reports the
  // incremental flag.
  bool DeSerializeFrom(const IReadDataStream& stream) override {
    const bool incremental = stream.GetStreamFlag();
    TakeOwnership();
    const std::int32_t old = m_entries.GetCount();
    std::vector<std::unique_ptr<I>> snapshot;
    for (std::int32_t i = 0; i < old; ++i)
      snapshot.emplace_back(m_entries[i] ? m_entries[i]->Clone() : nullptr);
    TFunctionListDeSerializer<I> list(m_entries.GetElements(), old);
    if (!stream.ReadObject("functions", list)) {
      for (std::int32_t i = 0; i < list.GetCount(); ++i) {
        I* read = list.GetSlot(i);
        if (read && (i >= old || read != m_entries[i])) delete read;
      }
      for (std::int32_t i = 0; i < old; ++i) SetEntry(i, snapshot[static_cast<std::size_t>(i)].release());
      return incremental;
    }
    const std::int32_t count = list.GetCount();
    SetCount(count);
    for (std::int32_t i = 0; i < count; ++i) {
      I* read = list.GetSlot(i);
      if (read || list.Succeeded(i)) SetEntry(i, read);
    }
    return true;
  }

 protected:
  // Evaluation reaches the entries directly.
  const Core::TDynamicVector<I*>& Entries() const noexcept { return m_entries; }

 private:
  // Owned clones replace borrowed entries, so that a read never changes or destroys
  // objects that belong to someone else.
  void TakeOwnership() {
    if (m_ownership == 1) return;
    for (std::int32_t i = 0; i < m_entries.GetCount(); ++i) {
      if (m_entries[i]) m_entries[i] = m_entries[i]->Clone();
    }
    m_ownership = 1;
  }

  void DestroyEntries(std::int32_t from) noexcept {
    for (std::int32_t i = from; i < m_entries.GetCount(); ++i) {
      if (m_ownership == 1) delete m_entries[i];
      m_entries[i] = nullptr;
    }
  }

  Core::TDynamicVector<I*> m_entries;
  std::int32_t m_ownership;
};

}  // namespace Wexel::Math
