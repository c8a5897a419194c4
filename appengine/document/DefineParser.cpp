#include "appengine/document/DefineParser.h"

#include "appengine/document/SkinKeywords.h"
#include "serialization/StreamSupport.h"

#include <vector>

namespace Wexel::AppEngine {

using Containers::CNamedAttributes;
using Containers::IConstNamedAttributes;
using Containers::INamedAttributes;
using Core::CCharString;

namespace {

// One definition as a stream item: "name" and "value".
class CDefinitionItem : public virtual Serialization::ISerializable {
 public:
  CDefinitionItem(CCharString& name, CNamedAttributes& attributes) : m_name(name), m_attributes(attributes) {}

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override {
    const bool name = stream.WriteString("name", m_name.CStr());
    const bool value = stream.WriteObject("value", Serialization::CNamedAttributesSerializer(&m_attributes));
    return name && value;
  }
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override {
    char* name = nullptr;
    if (!stream.ReadString("name", name)) return stream.GetStreamFlag();
    m_name.Attach(name ? name : Core::DuplicateCString(""));
    Serialization::CNamedAttributesDeSerializer reader(&m_attributes);
    if (!stream.ReadObject("value", reader)) return stream.GetStreamFlag();
    return true;
  }

 private:
  CCharString& m_name;
  CNamedAttributes& m_attributes;
};

}  // namespace

void CDefineParser::Log(int type, const CCharString& text) const {
  if (m_log) m_log->Log(type, text.CStr(), 0);
}

void CDefineParser::Define(const char* name, const IConstNamedAttributes& attributes) {
  if (!name) return;
  auto it = Serialization::FindKey(m_definitions, name);
  if (it == m_definitions.end()) {
    AddDefinition(name, attributes);
    return;
  }
  m_definitions.erase(it);
  AddDefinition(name, attributes);
  CCharString text(name);
  text.Append(": this element has already been defined. The new definition overrides the previous one.");
  Log(Core::kMessageWarning, text);
}

void CDefineParser::AddDefinition(const char* name, const IConstNamedAttributes& attributes) {
  if (!name) return;
  const char* baseType = attributes.GetAttribute(SkinKeywords::kBaseType);
  CCharString text(name);
  if (!baseType) {
    text.Append(": invalid definition, the mandatory 'base_type' attribute is not defined");
    Log(Core::kMessageError, text);
    return;
  }
  if (std::strcmp(baseType, name) == 0) {
    text.Append(": base_type cannot be the same as the defined element name.");
    Log(Core::kMessageError, text);
    return;
  }
  m_definitions.emplace(CCharString(name), std::make_unique<CNamedAttributes>(attributes));
}

const char* CDefineParser::ExpandDefinition(const char* name, INamedAttributes& attributes) const {
  auto it = Serialization::FindKey(m_definitions, name);
  if (it == m_definitions.end()) return nullptr;
  const CNamedAttributes& definition = *it->second;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(definition.CreateNamesIterator());
  std::unique_ptr<Containers::IConstValueIterator<const char*>> values(definition.CreateValuesIterator());
  for (names->First(), values->First(); !names->IsDone(); names->Next(), values->Next()) {
    if (!attributes.GetAttribute(names->Current()))
      attributes.SetAttribute(names->Current(), values->Current());
  }
  return definition.GetAttribute(SkinKeywords::kBaseType);
}

const char* CDefineParser::GetBaseType(const char* name) const {
  auto it = Serialization::FindKey(m_definitions, name);
  return it == m_definitions.end() ? nullptr : it->second->GetAttribute(SkinKeywords::kBaseType);
}

void CDefineParser::Undefine(const char* name) {
  auto it = Serialization::FindKey(m_definitions, name);
  if (it != m_definitions.end()) m_definitions.erase(it);
}

void CDefineParser::CopyFrom(const CDefineParser& other) {
  for (const auto& [name, attributes] : other.m_definitions) {
    if (Serialization::FindKey(m_definitions, name.CStr()) == m_definitions.end())
      m_definitions.emplace(name, std::make_unique<CNamedAttributes>(*attributes));
  }
}

bool CDefineParser::SerializeTo(Serialization::IWriteDataStream& stream) const {
  if (!stream.WriteInt("itemsCount", static_cast<std::int32_t>(m_definitions.size()))) return false;
  std::int32_t index = 0;
  for (const auto& [name, attributes] : m_definitions) {
    CCharString itemName(name);
    CDefinitionItem item(itemName, *attributes);
    if (!stream.WriteObject(Serialization::IndexedKey("item", index++).CStr(), item)) return false;
  }
  return true;
}

bool CDefineParser::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  std::int32_t count = 0;
  if (!stream.ReadInt("itemsCount", count) || !Serialization::IsAcceptableCount(count)) return false;
  for (std::int32_t i = 0; i < count; ++i) {
    CCharString name;
    auto attributes = std::make_unique<CNamedAttributes>();
    CDefinitionItem item(name, *attributes);
    if (!stream.ReadObject(Serialization::IndexedKey("item", i).CStr(), item)) return false;
    Undefine(name.CStr());
    m_definitions.emplace(std::move(name), std::move(attributes));
  }
  return true;
}

}  // namespace Wexel::AppEngine
