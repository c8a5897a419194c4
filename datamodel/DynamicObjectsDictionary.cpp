#include "datamodel/DynamicObjectsDictionary.h"

#include <memory>
#include <optional>

#include "core/CaptureObject.h"
#include "core/CharString.h"
#include "core/TextFunctions.h"
#include "datamodel/StringInfo.h"
#include "serialization/MessageLog.h"

namespace Wexel::Runtime {

namespace {

using Map = CDynamicObjectsDictionary::Map;

// One walk over the map; the three iterators differ only in what Current returns.
class CMapWalk {
 public:
  explicit CMapWalk(const Map& map) noexcept : m_map(&map) {}
  bool Done() const noexcept { return !m_position.has_value(); }
  void End() noexcept { m_position.reset(); }
  void First() {
    if (m_map->empty()) {
      m_position.reset();
    } else {
      m_position = m_map->begin();
    }
  }
  void Next() {
    if (!m_position) return;
    ++*m_position;
    if (*m_position == m_map->end()) m_position.reset();
  }
  const char* Name() const { return (*m_position)->first; }
  IDynamicObject* Object() const { return (*m_position)->second->Get(); }

 private:
  const Map* m_map;
  std::optional<Map::const_iterator> m_position;
};

class CObjectsIterator : public Containers::IIterator<IDynamicObject> {
 public:
  explicit CObjectsIterator(const Map& map) : m_walk(map) {}
  bool IsDone() const override { return m_walk.Done(); }
  void End() override { m_walk.End(); }
  void First() override { m_walk.First(); }
  void Next() override { m_walk.Next(); }
  const IDynamicObject* Current() const override { return m_walk.Object(); }
  IDynamicObject* Current() override { return m_walk.Object(); }

 private:
  CMapWalk m_walk;
};

class CConstObjectsIterator : public Containers::IConstIterator<IDynamicObject> {
 public:
  explicit CConstObjectsIterator(const Map& map) : m_walk(map) {}
  bool IsDone() const override { return m_walk.Done(); }
  void End() override { m_walk.End(); }
  void First() override { m_walk.First(); }
  void Next() override { m_walk.Next(); }
  const IDynamicObject* Current() const override { return m_walk.Object(); }

 private:
  CMapWalk m_walk;
};

class CNamesIterator : public Containers::IConstValueIterator<const char*> {
 public:
  explicit CNamesIterator(const Map& map) : m_walk(map) {}
  bool IsDone() const override { return m_walk.Done(); }
  void End() override { m_walk.End(); }
  void First() override { m_walk.First(); }
  void Next() override { m_walk.Next(); }
  const char* Current() const override { return m_walk.Name(); }

 private:
  CMapWalk m_walk;
};

}  // namespace

CDynamicObjectsDictionary::CDynamicObjectsDictionary() { m_map.max_load_factor(1.0f); }

CDynamicObjectsDictionary::~CDynamicObjectsDictionary() { Clear(); }

IDynamicObject* CDynamicObjectsDictionary::GetObject(const char* name) const {
  if (!name) return nullptr;
  auto it = m_map.find(name);
  return it == m_map.end() ? nullptr : it->second->Get();
}

Containers::IIterator<IDynamicObject>* CDynamicObjectsDictionary::CreateObjectsIterator() const {
  return new CObjectsIterator(m_map);
}

Containers::IConstIterator<IDynamicObject>* CDynamicObjectsDictionary::CreateConstObjectsIterator() const {
  return new CConstObjectsIterator(m_map);
}

Containers::IConstValueIterator<const char*>* CDynamicObjectsDictionary::CreateNamesIterator() const {
  return new CNamesIterator(m_map);
}

bool CDynamicObjectsDictionary::AddObject(const char* name, IDynamicObject* object, int ownership) {
  std::unique_ptr<Holder> holder(new Holder(object, ownership));
  // A null name has no text to store: refused like a duplicate.
  if (!name || m_map.find(name) != m_map.end()) return false;
  std::unique_ptr<char[]> key(Core::DuplicateString(name));
  auto [it, inserted] = m_map.emplace(key.get(), holder.get());
  (void)inserted;
  key.release();
  Holder* stored = holder.release();
  Entry entry{it->first, stored->Get()};
  m_added.Notify(entry);
  return true;
}

void CDynamicObjectsDictionary::RemoveObject(const char* name) {
  if (!name) return;
  auto it = m_map.find(name);
  if (it == m_map.end()) return;
  Holder* holder = it->second;
  Entry entry{name, holder->Get()};
  m_removed.Notify(entry);
  // A listener may have removed or replaced the entry meanwhile.
  it = m_map.find(name);
  if (it == m_map.end() || it->second != holder) return;
  const char* key = it->first;
  m_map.erase(it);
  delete holder;
  delete[] key;
}

IDynamicObject* CDynamicObjectsDictionary::DetachObject(const char* name, bool& owned) {
  if (!name) return nullptr;
  auto it = m_map.find(name);
  if (it == m_map.end()) return nullptr;
  Holder* holder = it->second;
  IDynamicObject* object = holder->Get();
  owned = holder->IsOwned();
  Entry entry{name, object};
  m_removed.Notify(entry);
  it = m_map.find(name);
  if (it == m_map.end() || it->second != holder) {
    // A listener removed the entry meanwhile, destroying an owned object with it.
    owned = false;
    return nullptr;
  }
  const char* key = it->first;
  m_map.erase(it);
  holder->SetObject(object, 0);
  delete holder;
  delete[] key;
  return object;
}

void CDynamicObjectsDictionary::Clear() {
  while (!m_map.empty()) {
    auto it = m_map.begin();
    std::unique_ptr<const char[]> key(it->first);
    std::unique_ptr<Holder> holder(it->second);
    m_map.erase(it);
    Entry entry{key.get(), holder->Get()};
    m_removed.Notify(entry);
  }
}

DataModel::TIConstCaptureObject<const char*, DataModel::IConstStringInfo>* FindConstStringObject(
    const IConstDynamicObjectsDictionary& dictionary, const char* identifier, Core::IMessageLog* log,
    const char* kindWord) {
  static constexpr char kConstStringId[] = "{30196F3F-B5D5-4571-930A-83D3F0E32D16}";
  IDynamicObject* object = dictionary.GetObject(identifier);
  if (!object) {
    if (log) {
      Core::CCharString text(identifier);
      text.Append(": Unknown identifier (object does not exist).");
      log->Log(0, text.CStr(), 0);
    }
    return nullptr;
  }
  auto* found = static_cast<DataModel::TIConstCaptureObject<const char*, DataModel::IConstStringInfo>*>(
      object->GetInterface(kConstStringId));
  if (!found && log) {
    Core::CCharString text(identifier);
    text.Append(": Unknown ");
    text.Append(kindWord);
    text.Append(" identifier (wrong object type).");
    log->Log(0, text.CStr(), 0);
  }
  return found;
}

}  // namespace Wexel::Runtime
