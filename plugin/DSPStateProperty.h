// The filter's persistent DSP state as a custom property: reading the property copies
// the live state into its value, setting it hands the value's document to the filter.
#pragma once

#include <atomic>

#include "audio/dsp/Filter.h"
#include "core/Enable.h"
#include "datamodel/CaptureCustomProperty.h"
#include "math/DynamicPropertyValue.h"
#include "serialization/XmlDataObject.h"

namespace Wexel::Audio::Plugin {

// An XML document (root "Root") holding a copy of a persistent DSP state.
class CDSPStatePropertyValue : public virtual DataModel::Objects::IDynamicPropertyValue {
 public:
  static constexpr char ClassId[] = "{05F50BE1-02C8-48A6-9340-CF3D48BBF570}";
  // The document's reading and writing streams answer these identifiers.
  static constexpr char ReadStreamId[] = "{1DADCCFF-B8D2-4C7D-9AAD-952FAAA2269E}";
  static constexpr char WriteStreamId[] = "{CD005E7F-EAE4-446C-9C58-0792258FEE3A}";

  CDSPStatePropertyValue() = default;
  CDSPStatePropertyValue(const CDSPStatePropertyValue& other) : m_document(other.m_document) {}
  CDSPStatePropertyValue& operator=(const CDSPStatePropertyValue&) = delete;

  const void* GetConstInterface(const char* interfaceId) const override;
  void* GetInterface(const char* interfaceId) override;
  const char* GetTypeId() const override { return ClassId; }
  IDynamicPropertyValue* Clone() const override { return new CDSPStatePropertyValue(*this); }
  // Same printed document.
  bool Equals(const IDynamicPropertyValue& other) const override;

  // "data": the document as text (empty when it cannot be printed).
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  // Parses "data"; without it a full stream empties the document and fails.
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  Serialization::CXmlDataObject& GetDocument() noexcept { return m_document; }
  const Serialization::CXmlDataObject& GetDocument() const noexcept { return m_document; }

 private:
  Serialization::CXmlDataObject m_document{"Root"};
};

// Neither the filter nor the lock is owned; both outlive the property. The audio thread
// takes the same lock only by try-lock. pending (may be null) is raised after a value
// was loaded into the filter's state, so that the block cycle applies it instead of
// overwriting it with the live state.
class CDSPStateProperty : public DataModel::Objects::CCaptureCustomProperty {
 public:
  CDSPStateProperty(DSP::IFilter* filter, Core::ILock* lock, std::atomic<bool>* pending = nullptr);

  // Refreshed from the live state first.
  const DataModel::Objects::IDynamicPropertyValue& GetValue() const override;

 protected:
  void ApplyValue(const DataModel::Objects::IDynamicPropertyValue& value) override;

 private:
  DSP::IFilter* m_filter;
  Core::ILock* m_stateLock;
  std::atomic<bool>* m_pending;
};

// What the core offers when its filter keeps a persistent DSP state.
class ICustomPropertyFactory {
 public:
  // A new property owned by the caller.
  virtual DataModel::Objects::CCaptureCustomProperty* CreateDSPStateProperty() = 0;
  virtual ~ICustomPropertyFactory() = default;
};

}  // namespace Wexel::Audio::Plugin
