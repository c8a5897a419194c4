// The value serializers of model objects: parameters and texts as plain items, curves,
// surfaces and custom property values as typed-object records, groups as nested
// objects of their members. None owns the object it serves.
#pragma once

#include <cmath>
#include <memory>
#include <type_traits>
#include <utility>

#include "datamodel/CaptureObject.h"
#include "datamodel/CustomPropertyHook.h"
#include "datamodel/DataModelPersistencyPolicy.h"
#include "math/TypeSerializer.h"
#include "serialization/ValueSerialize.h"

namespace Wexel::DataModel {

namespace Detail {

inline bool WriteModelValue(Serialization::IWriteDataHolder& holder, double value) {
  return holder.WriteDouble(value);
}
inline bool WriteModelValue(Serialization::IWriteDataHolder& holder, const char* value) {
  return holder.WriteString(value);
}

template <class TCapture>
bool ReadModelValue(const Serialization::IReadDataHolder& holder, TCapture& object) {
  using V = decltype(object.GetValue());
  if constexpr (std::is_same_v<V, double>) {
    // NaN is no value: it would be clipped to a bound. Infinities are clipped.
    double value = 0;
    if (!holder.ReadDouble(value) || std::isnan(value)) return false;
    object.SetValue(value);
  } else {
    char* text = nullptr;
    if (!holder.ReadString(text)) return false;
    std::unique_ptr<char[]> owned(text);
    object.SetValue(text);
  }
  return true;
}

}  // namespace Detail

// Parameters (WriteDouble) and texts (WriteString) of the read-only or writable interface.
template <class TConstCapture>
class ModelValueSerializer : public virtual Serialization::IValueSerialize {
 public:
  explicit ModelValueSerializer(const TConstCapture& object) noexcept : m_object(object) {}
  bool SerializeValue(Serialization::IWriteDataHolder& holder) const override {
    return Detail::WriteModelValue(holder, m_object.GetValue());
  }

 private:
  const TConstCapture& m_object;
};

// Reads a parameter or a text; a value missing from a complete stream resets the
// object to its description's default.
template <class TCapture>
class ModelValueDeSerializer : public ModelValueSerializer<TCapture>,
                               public virtual Serialization::IValueSerializable {
 public:
  explicit ModelValueDeSerializer(TCapture& object) noexcept
      : ModelValueSerializer<TCapture>(object), m_object(object) {}
  bool DeSerializeValue(const Serialization::IReadDataHolder& holder) override {
    if (Detail::ReadModelValue(holder, m_object)) return true;
    const bool incremental = holder.GetStreamFlag();
    if (!incremental) m_object.SetValue(m_object.GetInfo().GetDefaultValue());
    return incremental;
  }

 private:
  TCapture& m_object;
};

// Curves, surfaces and custom property values as typed-object records.
template <class TConstCapture>
class ModelTypedValueSerializer : public virtual Serialization::IValueSerialize {
 public:
  explicit ModelTypedValueSerializer(const TConstCapture& object) noexcept : m_object(object) {}
  bool SerializeValue(Serialization::IWriteDataHolder& holder) const override {
    const auto& value = m_object.GetValue();
    Serialization::CTypeSerializer record(&value);
    return holder.WriteObject(record);
  }

 private:
  const TConstCapture& m_object;
};

// Reads a typed value. A record names the class to create; only classes registered
// for the value interface can be created, so a record cannot make anything else. The
// current value is read in place only when the record has no "type" in an incremental
// stream, or when the description marks the value as a reference ("is_reference").
template <class TCapture>
class ModelTypedValueDeSerializer : public ModelTypedValueSerializer<TCapture>,
                                    public virtual Serialization::IValueSerializable {
 public:
  using Value = std::remove_cvref_t<decltype(std::declval<const TCapture&>().GetValue())>;

  // hook and preparer: the two faces of hookOwner (owned, may be null).
  ModelTypedValueDeSerializer(TCapture& object, Serialization::ITypeCreationHook<Value>* hook = nullptr,
                              IObjectInfoPreparer* preparer = nullptr, Core::IDestroy* hookOwner = nullptr)
      : ModelTypedValueSerializer<TCapture>(object),
        m_object(object),
        m_hook(hook),
        m_preparer(preparer),
        m_hookOwner(hookOwner) {}

  bool DeSerializeValue(const Serialization::IReadDataHolder& holder) override {
    const bool incremental = holder.GetStreamFlag();
    const IConstObjectInfo& info = m_object.GetInfo();
    Serialization::CTypeDeSerializerTester probe;
    holder.ReadObject(probe);
    Value* start = nullptr;
    if ((probe.HasRun() && incremental && !probe.HasType()) || IsReference(&info)) {
      start = m_object.GetValue().Clone();
    }
    if (m_preparer) m_preparer->PrepareInfo(info);
    Value* slot = start;
    Serialization::TRuntimeDeSerializer<Value> reader(&slot, m_hook);
    const bool read = holder.ReadObject(reader);
    if (read && slot) {
      OnValueRead(*slot);
      m_object.SetValue(*slot);
    } else if (!incremental) {
      m_object.SetValue(m_object.GetInfo().GetDefaultValue());
    }
    if (start && start != slot) delete start;
    delete slot;
    return read || incremental;
  }

 protected:
  // Called with every value a read produced, before it is set on the object.
  virtual void OnValueRead(Value&) {}

  TCapture& m_object;

 private:
  Serialization::ITypeCreationHook<Value>* m_hook;
  IObjectInfoPreparer* m_preparer;
  std::unique_ptr<Core::IDestroy> m_hookOwner;
};

// A group's members as a nested object.
class CObjectsGroupContentValueSerializer : public virtual Serialization::IValueSerialize {
 public:
  CObjectsGroupContentValueSerializer(const IConstObjectsGroup& group,
                                      const IDataModelPersistencyPolicy* policy) noexcept
      : m_group(group), m_policy(policy) {}
  bool SerializeValue(Serialization::IWriteDataHolder& holder) const override;

 protected:
  const IConstObjectsGroup& m_group;
  const IDataModelPersistencyPolicy* m_policy;
};

// Reads the members; a group missing from the stream reads its members from an empty
// stream (back to their defaults in a complete stream). True whenever the item exists.
class CObjectsGroupContentValueDeSerializer : public CObjectsGroupContentValueSerializer,
                                              public virtual Serialization::IValueSerializable {
 public:
  CObjectsGroupContentValueDeSerializer(IObjectsGroup& group,
                                        const IDataModelPersistencyPolicy* policy) noexcept
      : CObjectsGroupContentValueSerializer(group, policy), m_writable(group) {}
  bool DeSerializeValue(const Serialization::IReadDataHolder& holder) override;

 private:
  IObjectsGroup& m_writable;
};

}  // namespace Wexel::DataModel
