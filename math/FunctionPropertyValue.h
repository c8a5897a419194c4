// Functions as custom property values: a curve or a surface held through a shared,
// atomically counted item. Copies share the function; a new function replaces the item
// as a whole, so threads that still hold the old item keep an unchanged function.
#pragma once

#include "core/RefCountItem.h"
#include "math/DynamicPropertyValue.h"
#include "math/Function.h"
#include "math/TypeSerializer.h"

namespace Wexel::DataModel::Objects {

template <class F>
struct TPropertyValueWrapperTraits;
template <>
struct TPropertyValueWrapperTraits<Math::IFunction> {
  static constexpr const char* ClassId = "{60E838D9-DCCA-411A-ACB4-8467D45379C0}";
};
template <>
struct TPropertyValueWrapperTraits<Math::IBinaryFunction> {
  static constexpr const char* ClassId = "{07CCE9DC-E06A-43B9-B552-9D297CC5ED98}";
};

// Stream form: "object", a typed-object record of the function ("isNull" true when
// the wrapper holds none).
template <class F>
class GenericPropertyValueWrapper final : public virtual IDynamicPropertyValue {
 public:
  static constexpr const char* ClassId = TPropertyValueWrapperTraits<F>::ClassId;
  using Item = Core::IRefCountItem<F&>;

  // Holds a clone of function (the caller keeps its own); null holds nothing.
  explicit GenericPropertyValueWrapper(const F* function = nullptr) {
    if (function) m_item = NewItem(function->Clone());
  }
  // Shares the other wrapper's item.
  GenericPropertyValueWrapper(const GenericPropertyValueWrapper& other) noexcept : m_item(other.m_item) {
    if (m_item) m_item->AddRef();
  }
  GenericPropertyValueWrapper& operator=(const GenericPropertyValueWrapper&) = delete;
  ~GenericPropertyValueWrapper() override {
    if (m_item) m_item->Release();
  }

  IDynamicPropertyValue* Clone() const override { return new GenericPropertyValueWrapper(*this); }
  // True when other is a wrapper of this class sharing this wrapper's item.
  bool Equals(const IDynamicPropertyValue& other) const override {
    const void* part = other.GetConstInterface(ClassId);
    return part && static_cast<const GenericPropertyValueWrapper*>(part)->m_item == m_item;
  }
  const void* GetConstInterface(const char* id) const override {
    if (!id) return nullptr;
    if (Runtime::Detail::SameId(id, ClassId)) return this;
    if (Runtime::Detail::SameId(id, F::InterfaceId)) return m_item ? &m_item->GetValue() : nullptr;
    return nullptr;
  }
  void* GetInterface(const char* id) override { return const_cast<void*>(GetConstInterface(id)); }
  const char* GetTypeId() const override { return ClassId; }

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    Serialization::CTypeSerializer record(GetFunction());
    return stream.WriteObject("object", record);
  }

  // Reads into a fresh object (a clone when an incremental record only updates the
  // content) and installs it in a new item; the shared function is never changed.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    const bool incremental = stream.GetStreamFlag();
    Serialization::CTypeDeSerializerTester probe;
    stream.ReadObject("object", probe);
    F* candidate = nullptr;
    if (probe.HasRun() && incremental && !probe.HasType() && m_item) candidate = m_item->GetValue().Clone();
    F* slot = candidate;
    Serialization::TRuntimeDeSerializer<F> reader(&slot);
    const bool ok = stream.ReadObject("object", reader);
    if (!ok && incremental && !probe.HasRun()) {
      delete candidate;
      return false;
    }
    F* function = ok || incremental ? slot : nullptr;
    if (slot && slot != function) delete slot;
    if (candidate && candidate != function && candidate != slot) delete candidate;
    SetFunction(function);
    return ok;
  }

  // Installs function (owned; null allowed) in a new item and releases the old one.
  void SetFunction(F* function) {
    Item* old = m_item;
    m_item = function ? NewItem(function) : nullptr;
    if (old) old->Release();
  }
  // The held function, or null.
  const F* GetFunction() const noexcept { return m_item ? &m_item->GetValue() : nullptr; }

 private:
  static Item* NewItem(F* function) { return new Core::MTRefCountItem<F&, Core::OwnedPtr<F>>(function); }

  Item* m_item = nullptr;
};

}  // namespace Wexel::DataModel::Objects
