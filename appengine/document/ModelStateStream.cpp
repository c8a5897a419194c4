// The stream form of a model state: "version", then one counted list per kind.
#include <cmath>
#include <functional>

#include "appengine/document/ModelState.h"
#include "math/TypeSerializer.h"
#include "serialization/StreamSupport.h"

namespace Wexel::AppEngine {

using Serialization::IDeSerialize;
using Serialization::IReadDataStream;
using Serialization::ISerialize;
using Serialization::IWriteDataStream;

namespace {

constexpr std::int32_t kVersion = 5;

// Writes or reads one entry through callbacks.
class CEntryWriter : public virtual ISerialize {
 public:
  CEntryWriter(const std::string& name, std::function<bool(IWriteDataStream&)> value)
      : m_name(name), m_value(std::move(value)) {}
  bool SerializeTo(IWriteDataStream& stream) const override {
    const bool name = stream.WriteString("name", m_name.c_str());
    return m_value(stream) && name;
  }

 private:
  const std::string& m_name;
  std::function<bool(IWriteDataStream&)> m_value;
};

class CEntryReader : public virtual IDeSerialize {
 public:
  CEntryReader(std::string& name, std::function<bool(const IReadDataStream&)> value)
      : m_name(name), m_value(std::move(value)) {}
  bool DeSerializeFrom(const IReadDataStream& stream) override {
    m_called = true;
    char* text = nullptr;
    if (!stream.ReadString("name", text)) return false;
    m_name = text ? text : "";
    delete[] text;
    return m_value(stream);
  }
  bool WasCalled() const noexcept { return m_called; }

 private:
  std::string& m_name;
  std::function<bool(const IReadDataStream&)> m_value;
  bool m_called = false;
};

// One list: its count under prefix + "Count", then its entries under prefix + index.
template <class TEntry>
class TListWriter : public virtual ISerialize {
 public:
  using Value = std::function<bool(IWriteDataStream&, const TEntry&)>;
  TListWriter(const std::vector<TEntry>& list, const char* prefix, Value value)
      : m_list(list), m_prefix(prefix), m_value(std::move(value)) {}
  bool SerializeTo(IWriteDataStream& stream) const override {
    bool ok =
        stream.WriteInt((std::string(m_prefix) + "Count").c_str(), static_cast<std::int32_t>(m_list.size()));
    for (std::size_t i = 0; i < m_list.size(); ++i) {
      const TEntry& entry = m_list[i];
      CEntryWriter writer(entry.name, [&](IWriteDataStream& s) { return m_value(s, entry); });
      ok = stream.WriteObject(Serialization::IndexedKey(m_prefix, static_cast<std::int32_t>(i)).CStr(),
                              writer) &&
           ok;
    }
    return ok;
  }

 private:
  const std::vector<TEntry>& m_list;
  const char* m_prefix;
  Value m_value;
};

// Reads a list in place. The count never allocates by itself: entries are made only
// for index keys that the stream holds, and a count outside the accepted range fails.
template <class TEntry>
class TListReader : public virtual IDeSerialize {
 public:
  using Value = std::function<bool(const IReadDataStream&, TEntry&)>;
  using Init = std::function<void(TEntry&)>;
  TListReader(std::vector<TEntry>& list, const char* prefix, Value value, Init init = nullptr)
      : m_list(list), m_prefix(prefix), m_value(std::move(value)), m_init(std::move(init)) {}

  bool DeSerializeFrom(const IReadDataStream& stream) override {
    m_called = true;
    const bool incremental = stream.GetStreamFlag();
    std::int32_t count = 0;
    if (!stream.ReadInt((std::string(m_prefix) + "Count").c_str(), count)) {
      if (!incremental) return false;
      count = static_cast<std::int32_t>(m_list.size());
    }
    if (!Serialization::IsAcceptableCount(count)) return false;
    bool ok = true;
    std::int32_t index = 0;
    for (; index < count; ++index) {
      const Core::CCharString key = Serialization::IndexedKey(m_prefix, index);
      if (index < static_cast<std::int32_t>(m_list.size())) {
        TEntry& entry = m_list[static_cast<std::size_t>(index)];
        CEntryReader reader(entry.name, [&](const IReadDataStream& s) { return m_value(s, entry); });
        if (!stream.ReadObject(key.CStr(), reader) && !incremental) ok = false;
        continue;
      }
      TEntry entry{};
      if (m_init) m_init(entry);
      CEntryReader reader(entry.name, [&](const IReadDataStream& s) { return m_value(s, entry); });
      const bool read = stream.ReadObject(key.CStr(), reader);
      if (!reader.WasCalled()) {
        // The item is missing: the count claimed more than the stream holds.
        if (!incremental) ok = false;
        break;
      }
      if (read || incremental) m_list.push_back(std::move(entry));
      if (!read && !incremental) ok = false;
    }
    if (m_list.size() > static_cast<std::size_t>(index)) m_list.resize(static_cast<std::size_t>(index));
    return ok || incremental;
  }
  bool WasCalled() const noexcept { return m_called; }

 private:
  std::vector<TEntry>& m_list;
  const char* m_prefix;
  Value m_value;
  Init m_init;
  bool m_called = false;
};

bool ReadFiniteDouble(const IReadDataStream& stream, double& value) {
  double read = 0;
  if (!stream.ReadDouble("value", read) || !std::isfinite(read)) return false;
  value = read;
  return true;
}

bool ReadText(const IReadDataStream& stream, std::string& value) {
  char* text = nullptr;
  if (!stream.ReadString("value", text)) return false;
  value = text ? text : "";
  delete[] text;
  return true;
}

// A new object of the stored class; a value that cannot be read becomes null, or
// stays on an incremental stream.
template <class I>
bool ReadTypedValue(const IReadDataStream& stream, std::shared_ptr<const I>& value,
                    Serialization::ITypeCreationHook<I>* hook) {
  I* created = nullptr;
  Serialization::TRuntimeDeSerializer<I> reader(&created, hook);
  if (stream.ReadObject("value", reader)) {
    value.reset(created);
    return true;
  }
  delete created;
  if (!stream.GetStreamFlag()) value.reset();
  return false;
}

template <class I>
bool WriteTypedValue(IWriteDataStream& stream, const std::shared_ptr<const I>& value) {
  Serialization::CTypeSerializer writer(value.get());
  return stream.WriteObject("value", writer);
}

}  // namespace

bool CModelState::SerializeTo(IWriteDataStream& stream) const {
  bool ok = stream.WriteInt("version", kVersion);
  auto write = [&](const char* key, const auto& list, const char* prefix, auto value) {
    if (list.empty()) return;
    using Entry = typename std::decay_t<decltype(list)>::value_type;
    TListWriter<Entry> writer(list, prefix, value);
    ok = stream.WriteObject(key, writer) && ok;
  };
  write("params", m_params, "p",
        [](IWriteDataStream& s, const TNamedValue<double>& e) { return s.WriteDouble("value", e.value); });
  write("curves", m_curves, "c", [](IWriteDataStream& s, const TNamedPointer<Math::IFunction>& e) {
    return WriteTypedValue(s, e.value);
  });
  write("surfaces", m_surfaces, "s", [](IWriteDataStream& s, const TNamedPointer<Math::IBinaryFunction>& e) {
    return WriteTypedValue(s, e.value);
  });
  write("strings", m_strings, "s", [](IWriteDataStream& s, const TNamedValue<std::string>& e) {
    return s.WriteString("value", e.value.c_str());
  });
  write("collectionCounts", m_counts, "c",
        [](IWriteDataStream& s, const TNamedValue<int>& e) { return s.WriteInt("value", e.value); });
  write("properties", m_properties, "p",
        [](IWriteDataStream& s, const TNamedPointer<DataModel::Objects::IDynamicPropertyValue>& e) {
          return WriteTypedValue(s, e.value);
        });
  auto writeState = [](IWriteDataStream& s, const CNamedState& e) {
    const CModelState empty;
    return s.WriteObject("value", e.value ? *e.value : empty);
  };
  write("groups", m_groups, "g", writeState);
  write("meta", m_meta, "m", writeState);
  return ok;
}

bool CModelState::DeSerializeFrom(const IReadDataStream& stream) {
  const bool incremental = stream.GetStreamFlag();
  // Read into a copy: on a complete stream a failed read changes nothing.
  CModelState work(*this);
  work.m_context.Assign(stream.GetAttributes());
  work.m_incremental = incremental;
  std::int32_t version = 0;
  if (!stream.ReadInt("version", version)) version = 0;
  bool ok = true;
  auto read = [&](const char* key, auto& list, const char* prefix, auto value, bool condition, auto init) {
    if (!condition) return;
    using Entry = typename std::decay_t<decltype(list)>::value_type;
    TListReader<Entry> reader(list, prefix, value, init);
    const bool result = stream.ReadObject(key, reader);
    if (!reader.WasCalled()) {
      if (!incremental) list.clear();
      return;
    }
    ok = result && ok;
  };
  const std::function<void(TNamedValue<double>&)> none;
  read(
      "params", work.m_params, "p",
      [](const IReadDataStream& s, TNamedValue<double>& e) { return ReadFiniteDouble(s, e.value); }, true,
      none);
  read(
      "curves", work.m_curves, "c",
      [](const IReadDataStream& s, TNamedPointer<Math::IFunction>& e) {
        return ReadTypedValue<Math::IFunction>(s, e.value, nullptr);
      },
      true, std::function<void(TNamedPointer<Math::IFunction>&)>());
  read(
      "surfaces", work.m_surfaces, "s",
      [](const IReadDataStream& s, TNamedPointer<Math::IBinaryFunction>& e) {
        return ReadTypedValue<Math::IBinaryFunction>(s, e.value, nullptr);
      },
      true, std::function<void(TNamedPointer<Math::IBinaryFunction>&)>());
  read(
      "strings", work.m_strings, "s",
      [](const IReadDataStream& s, TNamedValue<std::string>& e) { return ReadText(s, e.value); }, true,
      std::function<void(TNamedValue<std::string>&)>());
  read(
      "collectionCounts", work.m_counts, "c",
      [](const IReadDataStream& s, TNamedValue<int>& e) { return s.ReadInt("value", e.value); },
      version >= 2 || incremental, std::function<void(TNamedValue<int>&)>());
  using Property = TNamedPointer<DataModel::Objects::IDynamicPropertyValue>;
  read(
      "properties", work.m_properties, "p",
      [](const IReadDataStream& s, Property& e) {
        return ReadTypedValue<DataModel::Objects::IDynamicPropertyValue>(s, e.value, e.init.get());
      },
      version >= 3 || incremental,
      std::function<void(Property&)>([&work](Property& e) { e.init = work.NewInit(); }));
  auto readState = [](const IReadDataStream& s, CNamedState& e) {
    return e.value && s.ReadObject("value", *e.value);
  };
  auto initState = std::function<void(CNamedState&)>(
      [&work](CNamedState& e) { e.value = std::make_unique<CModelState>(work.m_target); });
  read("groups", work.m_groups, "g", readState, version >= 4 || incremental, initState);
  read("meta", work.m_meta, "m", readState, version >= 5 || incremental, initState);
  work.SortLists();
  if (!ok && !incremental) return false;
  *this = work;
  return true;
}

}  // namespace Wexel::AppEngine
