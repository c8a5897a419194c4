// Lists of serialisable records in the keyed vector form: the element count under
// the item word followed by "Count", then element i under the item word followed by
// the decimal index ("item0", "item1", ...).
#pragma once

#include <string>
#include <vector>

#include "core/CaptureObjectFactory.h"
#include "core/Collections.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/DataModelPersistencyPolicy.h"
#include "datamodel/StringInfo.h"
#include "math/TypeSerializer.h"
#include "serialization/DataStream.h"

namespace Wexel::Audio::Plugin {

inline std::string ElementKey(const char* word, int index) {
  return std::string(word) + std::to_string(index);
}

// E is the element interface; elements must be ISerialize.
template <class E>
class TVectorSerializer : public virtual Serialization::ISerialize {
 public:
  TVectorSerializer(const Containers::IConstVector<E>& elements, const char* word) noexcept
      : m_elements(elements), m_word(word) {}

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    const int count = m_elements.GetCount();
    bool ok = stream.WriteInt((std::string(m_word) + "Count").c_str(), count);
    for (int i = 0; i < count; ++i) {
      const auto& element = dynamic_cast<const Serialization::ISerialize&>(m_elements.GetAt(i));
      ok = stream.WriteObject(ElementKey(m_word, i).c_str(), element) && ok;
    }
    return ok;
  }

 private:
  const Containers::IConstVector<E>& m_elements;
  const char* m_word;
};

// Reads into the elements that exist: a stored count never resizes the list, and
// stored elements beyond it are ignored. A missing element keeps its values and
// fails the read, unless the stream is a current-format snapshot.
template <class E>
class TVectorDeSerializer : public virtual Serialization::IDeSerialize {
 public:
  TVectorDeSerializer(Containers::IVector<E>& elements, const char* word) noexcept
      : m_elements(elements), m_word(word) {}

  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    bool ok = true;
    for (int i = 0; i < m_elements.GetCount(); ++i) {
      auto& element = dynamic_cast<Serialization::IDeSerialize&>(m_elements.GetAt(i));
      ok = stream.ReadObject(ElementKey(m_word, i).c_str(), element) && ok;
    }
    return ok ? true : stream.GetStreamFlag();
  }

 private:
  Containers::IVector<E>& m_elements;
  const char* m_word;
};

using CInputParams = Containers::IVector<DataModel::ICaptureParam>;
using CInputStrings =
    Containers::IVector<DataModel::TICaptureObjectFactory<const char*, DataModel::IConstStringInfo>>;

// Input parameters: "count", then each value under "p" + index, as the persistency
// policy allows. Reading sizes by the live list; a missing value returns the
// parameter to its default, or leaves it in a current-format snapshot.
class CInputParamsSerializer : public virtual Serialization::ISerializable {
 public:
  explicit CInputParamsSerializer(CInputParams& params) noexcept : m_params(params) {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

 private:
  CInputParams& m_params;
};

// Input strings: the same rules with "s" + index.
class CInputStringsSerializer : public virtual Serialization::ISerializable {
 public:
  explicit CInputStringsSerializer(CInputStrings& strings) noexcept : m_strings(strings) {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

 private:
  CInputStrings& m_strings;
};

using CInputStringsDeSerializer = CInputStringsSerializer;

// Output parameters keep only their metadata ("p" + index + ".meta") in the state.
class COutputParamsMetadataSerializer : public virtual Serialization::ISerializable {
 public:
  explicit COutputParamsMetadataSerializer(
      const Containers::IConstVector<DataModel::IConstParamInfo>& infos) noexcept
      : m_infos(infos) {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

 private:
  const Containers::IConstVector<DataModel::IConstParamInfo>& m_infos;
};

namespace Detail {
// The "type" stored in one typed-object record, if any.
class CStoredTypeReader : public virtual Serialization::IDeSerialize {
 public:
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;
  const std::string* Get() const noexcept { return m_present ? &m_type : nullptr; }

 private:
  std::string m_type;
  bool m_present = false;
};
// Logs one line naming the refused class.
void ReportRefusedType(const char* key, const char* type);
bool CountPresent(const Serialization::IReadDataStream& stream);
}  // namespace Detail

// Told of the values a collection reader makes: each value it creates, then the
// value each item receives (possibly null).
template <class I, class TIConstInfo>
class TICreationCallback {
 public:
  virtual void OnCreated(I* value, const TIConstInfo& info) = 0;
  virtual void OnFinalValue(int index, I* value) = 0;
  virtual ~TICreationCallback() = default;
};

// Curves, surfaces and custom properties (I: IFunction, IBinaryFunction or
// IDynamicPropertyValue): "count", then each value as a typed-object record under
// "obj" + index.
//
// A stored "type" may only name the class of the item's default value or one of the
// classes allowed for the interface: a document (preset, host state, clipboard) never
// makes the plug-in create an arbitrary registered class. A refused record is logged
// and handled like an unreadable one (default value, or the current one in a
// current-format snapshot).
template <class I, class TIConstInfo>
class TInputObjectsSerializer : public virtual Serialization::ISerializable {
 public:
  using Elements = Containers::IVector<DataModel::TICaptureObjectFactory<const I&, TIConstInfo>>;

  TInputObjectsSerializer(Elements& elements, std::vector<std::string> allowedTypes = {}) noexcept
      : m_elements(elements), m_allowed(std::move(allowedTypes)) {}
  // created: borrowed for the reads, may be null.
  void SetCreationCallback(TICreationCallback<I, TIConstInfo>* created) noexcept { m_created = created; }

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    const int n = m_elements.GetCount();
    if (n < 1) return true;
    bool ok = stream.WriteInt("count", n);
    for (int i = 0; i < n; ++i) {
      const auto& element = m_elements.GetAt(i);
      const std::string key = ElementKey("obj", i);
      if (!DataModel::WriteObjectMetadata(stream, key.c_str(), &element.GetInfo(), Policy())) continue;
      I* value = element.CreateValue();
      ok = stream.WriteObject(key.c_str(), Serialization::CTypeSerializer(value)) && ok;
      delete value;
    }
    return ok;
  }

  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    const int n = m_elements.GetCount();
    if (n < 1) return true;
    const bool current = stream.GetStreamFlag();
    const bool countPresent = Detail::CountPresent(stream);
    for (int i = 0; i < n; ++i) ReadElement(stream, i, m_elements.GetAt(i), current);
    return countPresent || current;
  }

 private:
  using Element = DataModel::TICaptureObjectFactory<const I&, TIConstInfo>;

  static const DataModel::IDataModelPersistencyPolicy* Policy() {
    return &DataModel::CDataModelPersistencyPolicy::Default();
  }

  bool Allowed(const std::string& type, const Element& element) const {
    if (type == element.GetInfo().GetDefaultValue().GetTypeId()) return true;
    for (const std::string& allowed : m_allowed)
      if (type == allowed) return true;
    return false;
  }

  void ReadElement(const Serialization::IReadDataStream& stream, int index, Element& element, bool current) {
    const std::string key = ElementKey("obj", index);
    const TIConstInfo& info = element.GetInfo();
    if (!DataModel::ReadObjectMetadata(stream, key.c_str(), &info, Policy())) return;
    Serialization::CTypeDeSerializerTester probe;
    stream.ReadObject(key.c_str(), probe);
    const bool partial = probe.HasRun() && current && !probe.HasType();
    Detail::CStoredTypeReader stored;
    stream.ReadObject(key.c_str(), stored);
    const bool refused = stored.Get() && !Allowed(*stored.Get(), element);
    if (refused) Detail::ReportRefusedType(key.c_str(), stored.Get()->c_str());

    I* start = partial || DataModel::IsReference(&info) ? element.CreateValue() : nullptr;
    I* slot = start;
    bool ok = false;
    if (!refused) {
      Serialization::TRuntimeDeSerializer<I> reader(&slot);
      ok = stream.ReadObject(key.c_str(), reader);
    }
    I* result = nullptr;
    if (ok || (current && !refused)) {
      result = slot;
    } else if (!current) {
      if (slot != start) delete slot;
      result = info.GetDefaultValue().Clone();
    } else if (slot != start) {
      delete slot;
    }
    if (start && start != result) delete start;
    if (m_created) {
      if (result && result != start) m_created->OnCreated(result, info);
      m_created->OnFinalValue(index, result);
    }
    if (result) {
      element.SetValue(*result);
      delete result;
    }
  }

  Elements& m_elements;
  std::vector<std::string> m_allowed;
  TICreationCallback<I, TIConstInfo>* m_created = nullptr;
};

template <class I, class TIConstInfo>
using TInputObjectsDeSerializer = TInputObjectsSerializer<I, TIConstInfo>;

}  // namespace Wexel::Audio::Plugin
