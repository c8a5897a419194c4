#include "plugin/DSPStateProperty.h"

#include <cstring>
#include <memory>

#include "core/ObjectFactory.h"

namespace Wexel::Audio::Plugin {

namespace {

using DataModel::Objects::IDynamicPropertyValue;

// Registered with the code that makes DSP-state properties, so that a saved state or a
// skin can create the value by its class wherever a core is linked.
[[maybe_unused]] const bool registered = Runtime::TRegistrationTable<
    Runtime::TRegistration<CDSPStatePropertyValue, IDynamicPropertyValue>>::Register();

std::unique_ptr<char[]> Printed(const Serialization::CXmlDataObject& document) {
  char* text = nullptr;
  if (!document.SaveToString(text)) return nullptr;
  return std::unique_ptr<char[]>(text);
}

}  // namespace

const void* CDSPStatePropertyValue::GetConstInterface(const char* interfaceId) const {
  if (interfaceId && std::strcmp(interfaceId, ReadStreamId) == 0)
    return static_cast<const Serialization::IReadDataStream*>(&m_document);
  return nullptr;
}

void* CDSPStatePropertyValue::GetInterface(const char* interfaceId) {
  if (interfaceId && std::strcmp(interfaceId, WriteStreamId) == 0)
    return static_cast<Serialization::IWriteDataStream*>(&m_document);
  return nullptr;
}

bool CDSPStatePropertyValue::Equals(const IDynamicPropertyValue& other) const {
  const auto* same = dynamic_cast<const CDSPStatePropertyValue*>(&other);
  if (!same) return false;
  if (same == this) return true;
  const auto mine = Printed(m_document);
  const auto theirs = Printed(same->m_document);
  return mine && theirs && std::strcmp(mine.get(), theirs.get()) == 0;
}

bool CDSPStatePropertyValue::SerializeTo(Serialization::IWriteDataStream& stream) const {
  const auto text = Printed(m_document);
  return stream.WriteString("data", text ? text.get() : "");
}

bool CDSPStatePropertyValue::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  char* raw = nullptr;
  if (stream.ReadString("data", raw)) {
    const std::unique_ptr<char[]> text(raw);
    return m_document.Parse(text.get());
  }
  if (stream.GetStreamFlag()) return true;
  m_document.Clear();
  return false;
}

CDSPStateProperty::CDSPStateProperty(DSP::IFilter* filter, Core::ILock* lock, std::atomic<bool>* pending)
    : m_filter(filter), m_stateLock(lock), m_pending(pending) {
  SetOwnedValue(new CDSPStatePropertyValue(), 1);
}

const IDynamicPropertyValue& CDSPStateProperty::GetValue() const {
  auto& held = const_cast<IDynamicPropertyValue&>(CCaptureCustomProperty::GetValue());
  auto* document =
      static_cast<Serialization::IWriteDataStream*>(held.GetInterface(CDSPStatePropertyValue::WriteStreamId));
  if (m_filter && document) {
    DataModel::COptionalLockScope hold(m_stateLock);
    if (Serialization::ISerializable* state = m_filter->GetPersistentState()) {
      // The previous copy goes first: the state writes its keys into an empty document.
      if (auto* own = dynamic_cast<CDSPStatePropertyValue*>(&held)) own->GetDocument().Clear();
      state->SerializeTo(*document);
    }
  }
  return held;
}

void CDSPStateProperty::ApplyValue(const IDynamicPropertyValue& value) {
  const auto* document = static_cast<const Serialization::IReadDataStream*>(
      value.GetConstInterface(CDSPStatePropertyValue::ReadStreamId));
  if (m_filter && document) {
    DataModel::COptionalLockScope hold(m_stateLock);
    if (Serialization::ISerializable* state = m_filter->GetPersistentState()) {
      if (state->DeSerializeFrom(*document) && m_pending) m_pending->store(true);
    }
  }
  CCaptureCustomProperty::ApplyValue(value);
}

}  // namespace Wexel::Audio::Plugin
