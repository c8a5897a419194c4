/*
 * Writes and reads the values and metadata of capture objects and groups, with a policy deciding
 * what takes part. An object's metadata goes first, under its name plus a suffix, and the policy
 * is asked about the value only afterwards, so metadata that was just loaded already counts.
 * Metadata items can have metadata of their own, so the metadata functions and the two metadata
 * serializer classes call each other recursively. Group reads take a snapshot, read priority
 * members before the others, and restore the snapshot when a value proves damaged. Loading from
 * text first parses it and checks for renamed items.
 */
#include "datamodel/DataModelPersistencyPolicy.h"

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/CharString.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/EmptyDynamicPropertyValue.h"
#include "serialization/MemDataObject.h"
#include "serialization/XmlDataObject.h"

namespace Wexel::DataModel {

using Containers::IConstNamedAttributes;
using Runtime::INamedObjectsFactory;
using Serialization::IReadDataStream;
using Serialization::IValueDeSerialize;
using Serialization::IValueSerializable;
using Serialization::IValueSerialize;
using Serialization::IWriteDataStream;

namespace {

// A view that a metadata factory made for one item, given back to it on destruction.
template <class I>
class CMetadataView {
 public:
  // typeId must be the identifier of I, because the factory's untyped pointer is cast straight to
  // I. It is kept for the destructor and must outlive the view, as only the pointer is stored.
  CMetadataView(const INamedObjectsFactory& factory, const char* name, const char* typeId)
      : m_factory(factory), m_typeId(typeId), m_object(factory.CreateObject(name, typeId, nullptr)) {}
  CMetadataView(const CMetadataView&) = delete;
  CMetadataView& operator=(const CMetadataView&) = delete;
  ~CMetadataView() {
    if (m_object) m_factory.DestroyObject(m_object, m_typeId);
  }
  I* Get() const noexcept { return static_cast<I*>(m_object); }
  // Hands the view over to the caller, who gives it back to the factory.
  I* Release() noexcept { return static_cast<I*>(std::exchange(m_object, nullptr)); }

 private:
  const INamedObjectsFactory& m_factory;
  const char* m_typeId;
  void* m_object;
};

const char* ConstParamId() { return Runtime::TInterfaceIdentifier<IConstCaptureParam>::Get(); }
const char* ConstStringId() { return Runtime::TInterfaceIdentifier<IConstCaptureString>::Get(); }

// Leaves value untouched when the item is missing, which lets callers preset the default:
// ShouldSaveObject starts from 1 and ShouldLoadObject from 0.
bool ReadMetadataNumber(const INamedObjectsFactory& factory, const char* item, double& value) {
  CMetadataView<IConstCaptureParam> view(factory, item, ConstParamId());
  if (!view.Get()) return false;
  value = view.Get()->GetValue();
  return true;
}

bool ReadMetadataText(const INamedObjectsFactory& factory, const char* item, Core::CCharString& text) {
  CMetadataView<IConstCaptureString> view(factory, item, ConstStringId());
  if (!view.Get()) return false;
  text = view.Get()->GetValue();
  return true;
}

// The numeric item exists and is greater than 0.
bool IsPositiveMetadata(const IConstObjectInfo* info, const char* item) {
  const INamedObjectsFactory* factory = info ? info->GetMetadataFactory() : nullptr;
  double value = 0;
  // NaN fails the comparison and so counts as not set, like a missing item, factory or info.
  return factory && ReadMetadataNumber(*factory, item, value) && value > 0;
}

const char* ContextOf(const IConstNamedAttributes* attributes) {
  return attributes ? attributes->GetAttribute(Serialization::kApplicativeContext) : nullptr;
}

// The stream's context falls in the object's lock context list ("Preset" by default).
bool LockApplies(const IConstNamedAttributes* attributes, const INamedObjectsFactory& factory) {
  const char* context = ContextOf(attributes);
  // Without a context no lock applies, so the lock item is then saved and loaded like any other.
  if (!context) return false;
  Core::CCharString list;
  if (!ReadMetadataText(factory, kMetaLockContext, list)) list = Serialization::kContextPreset;
  return Serialization::ContextListMatches(list.CStr(), context);
}

// The stream's context falls in the object's persistence context list (every context
// when it has none).
bool ContextAllows(const IConstNamedAttributes* attributes, const INamedObjectsFactory& factory) {
  const char* context = ContextOf(attributes);
  // The opposite default to LockApplies: a stream that names no context restricts nothing.
  if (!context) return true;
  Core::CCharString list;
  if (!ReadMetadataText(factory, kMetaPersistenceContext, list)) return true;
  return Serialization::ContextListMatches(list.CStr(), context);
}

std::vector<Core::CCharString> ItemNames(const INamedObjectsFactory& factory) {
  std::vector<Core::CCharString> names;
  // The iterator is owned here and gone before the caller creates or reads items from the factory.
  std::unique_ptr<Containers::IConstValueIterator<const char*>> it(factory.CreateNamesIterator());
  if (!it) return names;
  for (it->First(); !it->IsDone(); it->Next()) names.emplace_back(it->Current());
  return names;
}

Core::CCharString MetaKey(const char* name) {
  Core::CCharString key(name ? name : "");
  key.Append(kMetaSuffix);
  return key;
}

bool CanSaveItem(const IDataModelPersistencyPolicy* policy, const IConstNamedAttributes* attributes,
                 const INamedObjectsFactory& factory, const char* item) {
  // A null policy lets every item through, which the snapshot in ReadGroupContent relies on.
  return !policy || policy->CanSaveMetadataItem(attributes, factory, item);
}

bool CanLoadItem(const IDataModelPersistencyPolicy* policy, const IConstNamedAttributes* attributes,
                 const INamedObjectsFactory& factory, const char* item) {
  return !policy || policy->CanLoadMetadataItem(attributes, factory, item);
}

// The metadata object of one value: every passing item's own metadata and value, from
// the first passing item (whose serializer it owns) on.
class CMetaDataValueSerializer : public virtual Serialization::ISerialize {
 public:
  // names[first] must exist and have passed the policy, since SerializeTo writes it without asking
  // again. The object takes over firstSerializer, which must come from factory and not be null,
  // while factory, policy and attributes are borrowed.
  CMetaDataValueSerializer(const INamedObjectsFactory& factory, const IDataModelPersistencyPolicy* policy,
                           const IConstNamedAttributes* attributes, std::vector<Core::CCharString> names,
                           std::size_t first, IValueSerializable* firstSerializer)
      : m_factory(factory),
        m_policy(policy),
        m_attributes(attributes),
        m_names(std::move(names)),
        m_first(first),
        m_firstSerializer(firstSerializer) {}
  CMetaDataValueSerializer(const CMetaDataValueSerializer&) = delete;
  CMetaDataValueSerializer& operator=(const CMetaDataValueSerializer&) = delete;
  ~CMetaDataValueSerializer() override {
    m_factory.DestroyObject(m_firstSerializer, IValueSerializable::InterfaceId);
  }

  bool SerializeTo(IWriteDataStream& stream) const override {
    bool ok = WriteItem(stream, m_names[m_first].CStr(), *m_firstSerializer);
    for (std::size_t i = m_first + 1; i < m_names.size(); ++i) {
      const char* item = m_names[i].CStr();
      if (!CanSaveItem(m_policy, m_attributes, m_factory, item)) continue;
      CMetadataView<IValueSerializable> serializer(m_factory, item, IValueSerializable::InterfaceId);
      if (!serializer.Get()) continue;
      // The write comes before ok in the condition, so one failed item does not keep the later
      // ones from being written.
      ok = WriteItem(stream, item, *serializer.Get()) && ok;
    }
    return ok;
  }

 private:
  bool WriteItem(IWriteDataStream& stream, const char* item, const IValueSerialize& serializer) const {
    CMetadataView<const IConstObjectInfo> info(m_factory, item, IConstObjectInfo::InterfaceId);
    // The item's own metadata is written by recursion. False here means the policy withholds the
    // value, which is no failure.
    if (!WriteObjectMetadata(stream, item, info.Get(), m_policy)) return true;
    return Serialization::WriteValue(stream, item, serializer);
  }

  const INamedObjectsFactory& m_factory;
  const IDataModelPersistencyPolicy* m_policy;
  const IConstNamedAttributes* m_attributes;
  std::vector<Core::CCharString> m_names;
  std::size_t m_first;
  IValueSerializable* m_firstSerializer;
};

// Reads the metadata object: the first passing item (whose deserializer it owns),
// then every later passing item. Its result is the first item's.
class CMetaDataValueDeserializer : public virtual Serialization::IDeSerialize {
 public:
  CMetaDataValueDeserializer(const INamedObjectsFactory& factory, const IDataModelPersistencyPolicy* policy,
                             const IConstNamedAttributes* attributes, std::vector<Core::CCharString> names,
                             std::size_t first, IValueDeSerialize* firstDeserializer)
      : m_factory(factory),
        m_policy(policy),
        m_attributes(attributes),
        m_names(std::move(names)),
        m_first(first),
        m_firstDeserializer(firstDeserializer) {}
  CMetaDataValueDeserializer(const CMetaDataValueDeserializer&) = delete;
  CMetaDataValueDeserializer& operator=(const CMetaDataValueDeserializer&) = delete;
  ~CMetaDataValueDeserializer() override {
    m_factory.DestroyObject(m_firstDeserializer, IValueDeSerialize::InterfaceId);
  }

  bool DeSerializeFrom(const IReadDataStream& stream) override {
    // Set before anything is read, so that even a failed read tells ReadObjectMetadata the stream
    // held a metadata object.
    m_called = true;
    const bool result = ReadItem(stream, m_names[m_first].CStr(), *m_firstDeserializer);
    for (std::size_t i = m_first + 1; i < m_names.size(); ++i) {
      const char* item = m_names[i].CStr();
      if (!CanLoadItem(m_policy, m_attributes, m_factory, item)) continue;
      CMetadataView<IValueDeSerialize> deserializer(m_factory, item, IValueDeSerialize::InterfaceId);
      if (!deserializer.Get()) continue;
      // The result is dropped: a later item that cannot be read does not fail the metadata object.
      ReadItem(stream, item, *deserializer.Get());
    }
    return result;
  }

  bool WasCalled() const noexcept { return m_called; }

 private:
  bool ReadItem(const IReadDataStream& stream, const char* item, IValueDeSerialize& deserializer) const {
    CMetadataView<const IConstObjectInfo> info(m_factory, item, IConstObjectInfo::InterfaceId);
    // The item's own metadata is read first, so what it says can already decide whether the item's
    // value is loaded.
    if (!ReadObjectMetadata(stream, item, info.Get(), m_policy)) return true;
    return Serialization::ReadValue(stream, item, deserializer);
  }

  const INamedObjectsFactory& m_factory;
  const IDataModelPersistencyPolicy* m_policy;
  const IConstNamedAttributes* m_attributes;
  std::vector<Core::CCharString> m_names;
  std::size_t m_first;
  IValueDeSerialize* m_firstDeserializer;
  bool m_called = false;
};

template <class F>
void ForEachMember(const IConstObjectsGroup& group, F&& f) {
  const Runtime::IConstDynamicObjectsDictionary& objects = group.GetObjects();
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(objects.CreateNamesIterator());
  if (!names) return;
  // Names are copied first: a member's read may not change the dictionary under the walk.
  std::vector<Core::CCharString> list;
  for (names->First(); !names->IsDone(); names->Next()) list.emplace_back(names->Current());
  names.reset();
  for (const Core::CCharString& name : list) {
    // Looked up again at its turn, so a member that an earlier call removed is passed over.
    if (Runtime::IDynamicObject* member = objects.GetObject(name.CStr())) f(name.CStr(), *member);
  }
}

}  // namespace

const IDataModelPersistencyPolicy& CDataModelPersistencyPolicy::Default() {
  // Made once on first use, even with several threads, and valid until the program ends.
  static const CDataModelPersistencyPolicy instance;
  return instance;
}

bool CDataModelPersistencyPolicy::CanSaveMetadataItem(const IConstNamedAttributes* attributes,
                                                      const INamedObjectsFactory& metadata,
                                                      const char* item) const {
  // Only the lock item can be refused. With no lock context list in the metadata and the context
  // "Preset", it is withheld while every other item still passes.
  return !(Core::StringsEqual(item, kMetaLocked) && LockApplies(attributes, metadata));
}

bool CDataModelPersistencyPolicy::CanLoadMetadataItem(const IConstNamedAttributes* attributes,
                                                      const INamedObjectsFactory& metadata,
                                                      const char* item) const {
  // The same rule as for saving: a withheld lock item must be skipped here too, or a complete
  // state, which does not hold it, would reset the current lock to its default.
  return CanSaveMetadataItem(attributes, metadata, item);
}

bool CDataModelPersistencyPolicy::ShouldSaveObject(const IConstNamedAttributes* attributes,
                                                   const IConstObjectInfo* info) const {
  const INamedObjectsFactory* factory = info ? info->GetMetadataFactory() : nullptr;
  if (!factory) return true;
  double persistent = 1;
  // 0 and NaN keep the object out. A missing item leaves 1, and other numbers such as 0.5 or -1
  // count as persistent, after which the context decides.
  if (ReadMetadataNumber(*factory, kMetaPersistent, persistent) &&
      (persistent == 0 || std::isnan(persistent))) {
    return false;
  }
  return ContextAllows(attributes, *factory);
}

bool CDataModelPersistencyPolicy::ShouldLoadObject(const IConstNamedAttributes* attributes,
                                                   const IConstObjectInfo* info) const {
  // What would not be saved is not loaded either, so the persistence and context rules hold in
  // both directions.
  if (!ShouldSaveObject(attributes, info)) return false;
  const INamedObjectsFactory* factory = info ? info->GetMetadataFactory() : nullptr;
  if (!factory) return true;
  double locked = 0;
  // Only exactly 1 locks, unlike the metadata flags that test for more than 0: a value of 2 does
  // not lock here.
  if (ReadMetadataNumber(*factory, kMetaLocked, locked) && locked == 1)
    return !LockApplies(attributes, *factory);
  return true;
}

// The result tells whether the caller should go on to write the value, not whether the metadata
// was written.
bool WriteObjectMetadata(IWriteDataStream& stream, const char* name, const IConstObjectInfo* info,
                         const IDataModelPersistencyPolicy* policy) {
  const INamedObjectsFactory* factory = info ? info->GetMetadataFactory() : nullptr;
  if (!factory) return true;
  const IConstNamedAttributes* attributes = stream.GetAttributes();
  std::vector<Core::CCharString> names = ItemNames(*factory);
  // Looks for the first item that passes the checks below, so that no metadata object is opened
  // when there is nothing to put in it. The serializer class then handles the rest of the names
  // from index i.
  for (std::size_t i = 0; i < names.size(); ++i) {
    const char* item = names[i].CStr();
    if (!CanSaveItem(policy, attributes, *factory, item)) continue;
    CMetadataView<IValueSerializable> serializer(*factory, item, IValueSerializable::InterfaceId);
    if (!serializer.Get()) continue;
    if (policy) {
      CMetadataView<const IConstObjectInfo> itemInfo(*factory, item, IConstObjectInfo::InterfaceId);
      if (!policy->ShouldSaveObject(attributes, itemInfo.Get())) continue;
    }
    // names is moved away here, so the loop must end right after; Release keeps the view's
    // destructor from giving back a serializer that meta now owns.
    CMetaDataValueSerializer meta(*factory, policy, attributes, std::move(names), i, serializer.Release());
    stream.WriteObject(MetaKey(name).CStr(), meta);
    break;
  }
  return !policy || policy->ShouldSaveObject(attributes, info);
}

bool ReadObjectMetadata(const IReadDataStream& stream, const char* name, const IConstObjectInfo* info,
                        const IDataModelPersistencyPolicy* policy) {
  const INamedObjectsFactory* factory = info ? info->GetMetadataFactory() : nullptr;
  if (!factory) return true;
  const IConstNamedAttributes* attributes = stream.GetAttributes();
  std::vector<Core::CCharString> names = ItemNames(*factory);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const char* item = names[i].CStr();
    if (!CanLoadItem(policy, attributes, *factory, item)) continue;
    CMetadataView<IValueDeSerialize> deserializer(*factory, item, IValueDeSerialize::InterfaceId);
    if (!deserializer.Get()) continue;
    CMetaDataValueDeserializer meta(*factory, policy, attributes, std::move(names), i,
                                    deserializer.Release());
    stream.ReadObject(MetaKey(name).CStr(), meta);
    // When the stream flag is set, a stream without the metadata object leaves the items as they
    // are.
    if (!meta.WasCalled() && !stream.GetStreamFlag()) {
      // A complete state without metadata: every item back to its default.
      Serialization::CEmptyDataObject empty(attributes, false);
      // The empty object carries the same attributes, so the policy judges the items in the same
      // context.
      meta.DeSerializeFrom(empty);
    }
    break;
  }
  // Asked after the items were read, so a persistence item of 0 that came with this state already
  // keeps the value from being read.
  return !policy || policy->ShouldLoadObject(attributes, info);
}

bool WriteObjectValue(IWriteDataStream& stream, const char* name, const Runtime::IDynamicObject& object,
                      const IDataModelPersistencyPolicy* policy) {
  const auto* serializer =
      static_cast<const IValueSerialize*>(object.GetConstInterface(IValueSerialize::InterfaceId));
  // False means that the object cannot be written at all; a value withheld by the policy counts as
  // success.
  if (!serializer) return false;
  if (!WriteObjectMetadata(stream, name, ObjectInfoOf(object), policy)) return true;
  return Serialization::WriteValue(stream, name, *serializer);
}

bool ReadObjectValue(const IReadDataStream& stream, const char* name, Runtime::IDynamicObject& object,
                     const IDataModelPersistencyPolicy* policy) {
  auto* deserializer = static_cast<IValueDeSerialize*>(object.GetInterface(IValueDeSerialize::InterfaceId));
  // As in WriteObjectValue, false is kept for a real failure; a value the policy keeps out gives
  // true and is not read.
  if (!deserializer) return false;
  if (!ReadObjectMetadata(stream, name, ObjectInfoOf(object), policy)) return true;
  return Serialization::ReadValue(stream, name, *deserializer);
}

bool WriteGroupContent(IWriteDataStream& stream, const IConstObjectsGroup& group,
                       const IDataModelPersistencyPolicy* policy) {
  bool ok = true;
  ForEachMember(group, [&](const char* name, Runtime::IDynamicObject& member) {
    ok = WriteObjectValue(stream, name, member, policy) && ok;
  });
  return ok;
}

namespace {

// True when the stream holds an item under key, whatever its kind (a memory stream,
// which reads strictly by kind, answers only for texts).
bool HoldsItem(const IReadDataStream& stream, const char* key) {
  char* text = nullptr;
  const bool held = stream.ReadString(key, text);
  delete[] text;
  return held;
}

// Reads the members, priority ones first. damaged names the first member whose value
// is in the stream but could not be read; the walk stops there. A value missing from
// the stream is no damage (a complete stream resets it to its default, as a state
// saved before the member existed needs), nor is a member without a value
// deserializer; both only make the result false.
bool ReadMembers(const IReadDataStream& stream, IObjectsGroup& group,
                 const IDataModelPersistencyPolicy* policy, Core::CCharString& damaged) {
  bool ok = true;
  // Two walks over the same members: those with a positive priority item come first, so their
  // values are in place when the others are read.
  for (const bool priorityPass : {true, false}) {
    ForEachMember(group, [&](const char* name, Runtime::IDynamicObject& member) {
      // The callback cannot stop ForEachMember, so after damage it returns at once for the
      // remaining members.
      if (!damaged.IsEmpty() || HasPersistencePriority(member) != priorityPass) return;
      if (ReadObjectValue(stream, name, member, policy)) return;
      ok = false;
      if (member.GetInterface(IValueDeSerialize::InterfaceId) && HoldsItem(stream, name)) damaged = name;
    });
  }
  return ok;
}

// A state that lacks a member's value and holds an item that no member reads was
// written under other names (an item renamed by hand or by damage): reading it would
// quietly reset that member. Returns the reason, or null.
const char* FindRenamedItem(const Serialization::CXmlDataObject& document, IObjectsGroup& group) {
  // Static, so the returned text outlives the call; it holds until the next refusal on the same
  // thread.
  static thread_local std::string reason;
  std::set<std::string> known;
  const char* missing = nullptr;
  Core::CCharString missingName;
  ForEachMember(group, [&](const char* name, Runtime::IDynamicObject& member) {
    known.insert(name);
    // A metadata object under a member's name is expected too and must not count as unknown.
    known.insert(std::string(name) + kMetaSuffix);
    if (missingName.IsEmpty() && member.GetInterface(IValueDeSerialize::InterfaceId) &&
        !document.HasItem(name))
      missingName = name;
  });
  if (missingName.IsEmpty()) return nullptr;
  missing = missingName.CStr();
  const tinyxml2::XMLElement* root = document.GetRootElement();
  const char* unknown = nullptr;
  for (const tinyxml2::XMLAttribute* a = root->FirstAttribute(); a && !unknown; a = a->Next())
    if (!known.count(a->Name())) unknown = a->Name();
  for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e && !unknown; e = e->NextSiblingElement())
    if (!known.count(e->Name())) unknown = e->Name();
  // Both signs are needed. With members gain and pan, a state holding gain and pam is refused,
  // while one holding only gain passes, and so does one holding gain, pan and pam.
  if (!unknown) return nullptr;
  reason =
      std::string("the state holds \"") + unknown + "\", which nothing reads, and lacks \"" + missing + "\"";
  return reason.c_str();
}

}  // namespace

bool ReadGroupContent(const IReadDataStream& stream, IObjectsGroup& group,
                      const IDataModelPersistencyPolicy* policy, Core::CCharString* why) {
  // What the members hold now, to put back when a value of the state cannot be read:
  // a damaged state is applied whole or not at all.
  Serialization::CMemDataObject snapshot;
  // Written without a policy, so that values and metadata the policy would leave out are held as
  // well and can be put back.
  WriteGroupContent(snapshot, group, nullptr);
  Core::CCharString damaged;
  const bool ok = ReadMembers(stream, group, policy, damaged);
  if (damaged.IsEmpty()) return ok;
  Core::CCharString ignored;
  // Read back without a policy too, or a lock could keep a changed member from being restored.
  ReadMembers(snapshot, group, nullptr, ignored);
  if (why) {
    *why = "the value of \"";
    why->Append(damaged.CStr());
    why->Append("\" cannot be read");
  }
  return false;
}

bool LoadGroupContent(const char* text, std::size_t length, IObjectsGroup& group,
                      const IDataModelPersistencyPolicy* policy, const IConstNamedAttributes* attributes,
                      Core::CCharString* why) {
  Serialization::CXmlDataObject document;
  if (!document.Parse(text, length)) {
    if (why) {
      *why = "the state is not a valid document: ";
      why->Append(document.GetErrorText());
    }
    return false;
  }
  // Set before reading, because the policy takes the context from the document's attributes.
  document.SetAttributes(attributes);
  // Checked before a member is touched, so a refusal here needs no restoring.
  if (const char* problem = FindRenamedItem(document, group)) {
    if (why) *why = problem;
    return false;
  }
  // Values missing from the state take their defaults; only a damaged one refuses it.
  Core::CCharString reason;
  // The returned value is not used, since it is also false for missing values; only a filled
  // reason means damage.
  ReadGroupContent(document, group, policy, &reason);
  if (reason.IsEmpty()) return true;
  if (why) *why = reason;
  return false;
}

// An object may answer several interfaces, and each one handled here is reset. False means it has
// nothing this function can reset.
bool ResetToDefault(Runtime::IDynamicObject& object) {
  bool applied = false;
  if (ICaptureParam* param = Runtime::InterfaceOf<ICaptureParam>(object)) {
    // Numbers go back to the default in their description; texts and custom properties below
    // become empty.
    param->SetValue(param->GetInfo().GetDefaultValue());
    applied = true;
  }
  if (ICaptureString* text = Runtime::InterfaceOf<ICaptureString>(object)) {
    text->SetValue("");
    applied = true;
  }
  if (ICaptureCustomProperty* property = Runtime::InterfaceOf<ICaptureCustomProperty>(object)) {
    property->SetValue(Objects::CEmptyDynamicPropertyValue());
    applied = true;
  }
  if (auto* group = static_cast<IObjectsGroup*>(object.GetInterface(IObjectsGroup::InterfaceId))) {
    // Groups within groups are reset by recursion; members that cannot be reset are passed over,
    // and the group still counts as reset.
    ForEachMember(*group, [](const char*, Runtime::IDynamicObject& member) { ResetToDefault(member); });
    applied = true;
  }
  return applied;
}

const char* GetDataTypeId(const Runtime::IDynamicObject& object) {
  // The order decides for an object that answers several of these: a parameter that is also a
  // group is reported as a parameter.
  const char* const ids[] = {
      Runtime::TInterfaceIdentifier<IConstCaptureParam>::Get(),
      Runtime::TInterfaceIdentifier<IConstCaptureString>::Get(),
      Runtime::TInterfaceIdentifier<IConstCaptureCurve>::Get(),
      Runtime::TInterfaceIdentifier<IConstCaptureSurface>::Get(),
      Runtime::TInterfaceIdentifier<IConstCaptureCustomProperty>::Get(),
      IConstObjectsGroup::InterfaceId,
  };
  for (const char* id : ids) {
    if (object.GetConstInterface(id)) return id;
  }
  return nullptr;
}

bool IsReadOnly(const IConstObjectInfo* info) { return IsPositiveMetadata(info, kMetaReadOnly); }

bool HasPersistencePriority(const Runtime::IDynamicObject& object) {
  return IsPositiveMetadata(ObjectInfoOf(object), kMetaPersistencePriority);
}

bool IsReference(const IConstObjectInfo* info) { return IsPositiveMetadata(info, kMetaIsReference); }

bool CObjectsGroupContentSerializer::SerializeTo(IWriteDataStream& stream) const {
  return WriteGroupContent(stream, m_group, m_policy);
}

bool CObjectsGroupContentDeSerializer::DeSerializeFrom(const IReadDataStream& stream) {
  m_called = true;
  // Members without a reader are no failure of the group; a damaged value is, so that
  // the state that holds the group is refused whole.
  Core::CCharString damaged;
  // ReadGroupContent fills this only when a value is damaged, and by then it has read the snapshot
  // back into the group.
  ReadGroupContent(stream, m_group, m_policy, &damaged);
  return damaged.IsEmpty();
}

}  // namespace Wexel::DataModel
