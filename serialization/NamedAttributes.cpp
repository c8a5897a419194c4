/*
 * Keeps names and values as owned copies in a hashed map and moves whole sets through streams.
 * Copying from any other set goes through its name and value iterators, so the source may be
 * another implementation. The stream code works on a sorted vector of pairs: the writer takes its
 * entries from it, and the reader merges entries into it. The target set is cleared and refilled
 * only after the whole list has been read, so a refused incremental list can leave it untouched.
 */
#include "serialization/NamedAttributes.h"

#include "core/TextFunctions.h"
#include "serialization/StreamSupport.h"

#include <algorithm>
#include <vector>

namespace Wexel::Containers {

namespace {

// The mapped text as stored: null stays null.
struct CStoredValueAccess {
  template <class It>
  static const char* Get(const It& it) {
    return it->second.get();
  }
};

std::unique_ptr<char[]> CopyText(const char* text) {
  return std::unique_ptr<char[]>(Core::DuplicateCString(text));
}

}  // namespace

CNamedAttributes::CNamedAttributes() : m_map(16) { m_map.max_load_factor(1.0f); }

CNamedAttributes::CNamedAttributes(const IConstNamedAttributes* source) : CNamedAttributes() {
  Assign(source);
}

CNamedAttributes::CNamedAttributes(const IConstNamedAttributes& source) : CNamedAttributes() {
  Assign(&source);
}

// The map owns its texts through unique_ptr and cannot be copied member by member, so Assign
// duplicates each text into a fresh map.
CNamedAttributes::CNamedAttributes(const CNamedAttributes& source) : CNamedAttributes() { Assign(&source); }

CNamedAttributes& CNamedAttributes::operator=(const CNamedAttributes& source) {
  if (this != &source) Assign(&source);
  return *this;
}

void CNamedAttributes::Assign(const IConstNamedAttributes* source) {
  // This test must come before Clear, or assigning a set to itself would empty it.
  if (source == this) return;
  Clear();
  if (!source) return;
  std::unique_ptr<IConstValueIterator<const char*>> names(source->CreateNamesIterator());
  std::unique_ptr<IConstValueIterator<const char*>> values(source->CreateValuesIterator());
  // The old pairs are already gone here, so a source without iterators leaves an empty set.
  if (!names || !values) return;
  // Names and values are paired by position only, which relies on both iterators using the same
  // order; the shorter one ends the copy.
  for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
    SetAttribute(names->Current(), values->Current());
}

// The text belongs to the map and is valid until this name is set again or removed, or the set is
// cleared. A null result does not tell an absent name from a stored null; the iterators do.
const char* CNamedAttributes::GetAttribute(const char* name) const {
  auto it = Serialization::FindKey(m_map, name);
  return it == m_map.end() ? nullptr : it->second.get();
}

IConstValueIterator<const char*>* CNamedAttributes::CreateNamesIterator() const {
  return new TStdConstValueIterator<const char*, Map, CFirstAdapt>(m_map);
}

IConstValueIterator<const char*>* CNamedAttributes::CreateValuesIterator() const {
  return new TStdConstValueIterator<const char*, Map, CStoredValueAccess>(m_map);
}

void CNamedAttributes::SetAttribute(const char* name, const char* value) {
  if (!name) return;
  auto it = Serialization::FindKey(m_map, name);
  // The new copy is made before the old text is freed, so value may be the pointer that
  // GetAttribute returned for this same name.
  if (it != m_map.end())
    it->second = CopyText(value);
  else
    m_map.emplace(Core::CCharString(name), CopyText(value));
}

void CNamedAttributes::RemoveAttribute(const char* name) {
  auto it = Serialization::FindKey(m_map, name);
  if (it != m_map.end()) m_map.erase(it);
}

void CNamedAttributes::Clear() { m_map.clear(); }

std::int32_t CNamedAttributes::GetCount() const { return static_cast<std::int32_t>(m_map.size()); }

}  // namespace Wexel::Containers

namespace Wexel::Serialization {

namespace {

// Owns its texts, because the deserializer clears the set they were collected from before it
// stores them back.
struct CPair {
  Core::CCharString name;
  std::unique_ptr<char[]> value;
};

bool PairLess(const CPair& a, const CPair& b) { return KeyLess(a.name.CStr(), b.name.CStr()); }

std::vector<CPair> CollectPairs(const Containers::IConstNamedAttributes* attributes) {
  std::vector<CPair> pairs;
  if (!attributes) return pairs;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(attributes->CreateNamesIterator());
  std::unique_ptr<Containers::IConstValueIterator<const char*>> values(attributes->CreateValuesIterator());
  if (!names || !values) return pairs;
  for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
    pairs.push_back(CPair{Core::CCharString(names->Current()),
                          std::unique_ptr<char[]>(Core::DuplicateCString(values->Current()))});
  // Sorting makes the result independent of the map's iteration order. Incremental reading depends
  // on it too: "item2" means the third pair in this order.
  std::stable_sort(pairs.begin(), pairs.end(), PairLess);
  return pairs;
}

class CPairWriter : public virtual ISerialize {
 public:
  explicit CPairWriter(const CPair& pair) : m_pair(pair) {}
  bool SerializeTo(IWriteDataStream& stream) const override {
    // Both writes run before the results are combined, so a failed name does not skip the value.
    const bool name = stream.WriteString("name", m_pair.name.CStr());
    const bool value = stream.WriteString("value", m_pair.value.get());
    return name && value;
  }

 private:
  const CPair& m_pair;
};

class CListWriter : public virtual ISerialize {
 public:
  explicit CListWriter(const std::vector<CPair>& pairs) : m_pairs(pairs) {}
  bool SerializeTo(IWriteDataStream& stream) const override {
    bool ok = stream.WriteInt("itemCount", static_cast<std::int32_t>(m_pairs.size()));
    // The write stands left of "&& ok", so later items are still written after one fails, while
    // the failure stays in the result.
    for (std::size_t i = 0; i < m_pairs.size(); ++i)
      ok = stream.WriteObject(IndexedKey("item", static_cast<std::int32_t>(i)).CStr(),
                              CPairWriter(m_pairs[i])) &&
           ok;
    return ok;
  }

 private:
  const std::vector<CPair>& m_pairs;
};

// Reads "name" and "value" into a pair; what is missing stays as it was.
class CPairReader : public virtual IDeSerialize {
 public:
  explicit CPairReader(CPair& pair) : m_pair(pair) {}
  bool DeSerializeFrom(const IReadDataStream& stream) override {
    char* name = nullptr;
    char* value = nullptr;
    const bool nameRead = stream.ReadString("name", name);
    const bool valueRead = stream.ReadString("value", value);
    // ReadString hands over the texts, and the pair takes ownership of them. A name read as null
    // becomes an empty text; a null value stays null.
    if (nameRead) m_pair.name.Attach(name ? name : Core::DuplicateCString(""));
    if (valueRead) m_pair.value.reset(value);
    // Lets the list reader tell an entry that is present but partial from one that is absent.
    m_called = true;
    return nameRead && valueRead;
  }

  bool WasCalled() const noexcept { return m_called; }

 private:
  CPair& m_pair;
  bool m_called = false;
};

class CListReader : public virtual IDeSerialize {
 public:
  CListReader(std::vector<CPair>& pairs, bool incremental) : m_pairs(pairs), m_incremental(incremental) {}

  bool DeSerializeFrom(const IReadDataStream& stream) override {
    std::int32_t count = 0;
    if (stream.ReadInt("itemCount", count)) {
      // Must precede the cast to size_t below, where a negative count would turn into a huge one.
      if (!IsAcceptableCount(count)) {
        m_refused = true;
        return false;
      }
    } else if (m_incremental) {
      // An incremental stream that gives no count keeps the current number of pairs.
      count = static_cast<std::int32_t>(m_pairs.size());
    } else {
      return false;
    }
    // The current pairs past the count go; a missing entry keeps the current pair at
    // its place (incremental) or ends the list, so no entry is ever invented and the
    // work is bounded by the entries present.
    const std::size_t current = std::min(m_pairs.size(), static_cast<std::size_t>(count));
    // Only shrinks: with 5 current pairs and a count of 3 the last two go, while a count of 1000
    // allocates nothing in advance.
    m_pairs.resize(current);
    for (std::int32_t i = 0; i < count; ++i) {
      const std::size_t index = static_cast<std::size_t>(i);
      const Core::CCharString key = IndexedKey("item", i);
      // Taken only for incremental streams, since the vector starts empty for a complete one. The
      // entry is read into a copy, which replaces the pair only when accepted.
      if (index < current) {
        // An incremental entry may hold only a part of the pair.
        CPair pair{m_pairs[index].name,
                   std::unique_ptr<char[]>(Core::DuplicateCString(m_pairs[index].value.get()))};
        CPairReader reader(pair);
        if (stream.ReadObject(key.CStr(), reader) || (m_incremental && reader.WasCalled())) {
          m_pairs[index] = std::move(pair);
          continue;
        }
        if (m_incremental) continue;
      } else {
        // A new entry has no earlier pair to fill its gaps, so a partial one is not accepted, even
        // from an incremental stream.
        CPair pair;
        CPairReader reader(pair);
        if (stream.ReadObject(key.CStr(), reader)) {
          m_pairs.push_back(std::move(pair));
          continue;
        }
      }
      m_pairs.resize(index);
      break;
    }
    // With 3 current pairs, a count of 5 and "item4" missing, 4 pairs remain: not all read, yet a
    // success for an incremental stream.
    m_allRead = m_pairs.size() == static_cast<std::size_t>(count);
    return m_allRead || m_incremental;
  }

  bool Refused() const noexcept { return m_refused; }
  bool AllRead() const noexcept { return m_allRead; }

 private:
  std::vector<CPair>& m_pairs;
  bool m_incremental;
  bool m_refused = false;
  bool m_allRead = false;
};

}  // namespace

bool CNamedAttributesSerializer::SerializeTo(IWriteDataStream& stream) const {
  // A null set gives no pairs and is written as a list with the count 0.
  const std::vector<CPair> pairs = CollectPairs(m_attributes);
  return stream.WriteObject("namedValues", CListWriter(pairs));
}

bool CNamedAttributesDeSerializer::DeSerializeFrom(const IReadDataStream& stream) {
  if (!m_attributes) return false;
  const bool incremental = stream.GetStreamFlag();
  std::vector<CPair> pairs;
  if (incremental) pairs = CollectPairs(m_attributes);
  CListReader reader(pairs, incremental);
  const bool found = stream.ReadObject("namedValues", reader);
  // Has to return before Clear, so that the set keeps its pairs.
  if (reader.Refused() && incremental) return false;
  const bool ok = found && reader.AllRead();
  // Names that were replaced or dropped would survive without this. When an incremental stream has
  // no list at all, the collected pairs are simply stored again.
  m_attributes->Clear();
  if (!ok && !incremental) return false;
  // When two pairs end up with one name, the later wins: from a=1, b=2, an "item1" holding only
  // the name "a" leaves the single pair a=2.
  for (const CPair& pair : pairs) m_attributes->SetAttribute(pair.name.CStr(), pair.value.get());
  return ok || incremental;
}

}  // namespace Wexel::Serialization
