// Element definitions made by DEFINE: an element name standing for a base element with
// preset attributes.
#pragma once

#include <memory>

#include "serialization/KeyMap.h"
#include "serialization/MessageLog.h"
#include "serialization/NamedAttributes.h"

namespace Wexel::AppEngine {

class CDefineParser : public virtual Serialization::ISerializable {
 public:
  // log may be null: the store then reports nothing.
  explicit CDefineParser(Core::IMessageLog* log = nullptr) noexcept : m_log(log) {}
  CDefineParser(const CDefineParser&) = delete;
  CDefineParser& operator=(const CDefineParser&) = delete;

  // Replaces an earlier definition of name (with a warning, also when the new one is
  // refused).
  virtual void Define(const char* name, const Containers::IConstNamedAttributes& attributes);
  // Stores a copy of attributes under name unless "base_type" is missing or is name.
  virtual void AddDefinition(const char* name, const Containers::IConstNamedAttributes& attributes);

  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

  // Adds to attributes each attribute of name's definition that they lack; returns
  // the definition's base type, or null when name is not defined.
  const char* ExpandDefinition(const char* name, Containers::INamedAttributes& attributes) const;
  const char* GetBaseType(const char* name) const;
  bool IsDefined(const char* name) const { return GetBaseType(name) != nullptr; }
  void Undefine(const char* name);
  void Clear() { m_definitions.clear(); }
  // Adds copies of other's definitions whose names are not defined here.
  void CopyFrom(const CDefineParser& other);
  int GetCount() const noexcept { return static_cast<int>(m_definitions.size()); }
  void SetMessageLog(Core::IMessageLog* log) noexcept { m_log = log; }

 private:
  void Log(int type, const Core::CCharString& text) const;

  Core::IMessageLog* m_log;
  Serialization::TKeyMap<std::unique_ptr<Containers::CNamedAttributes>> m_definitions;
};

}  // namespace Wexel::AppEngine
