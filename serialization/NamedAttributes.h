// Sets of texts keyed by name: skin element attributes, action parameters and the
// context that travels with a stream ("ApplicativeContext").
#pragma once

#include "core/ValueIterator.h"
#include "serialization/DataStream.h"
#include "serialization/KeyMap.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace Wexel::Containers {

class IConstNamedAttributes {
 public:
  // The value of name; null when name is null or absent, or its value is null.
  virtual const char* GetAttribute(const char* name) const = 0;
  // New iterators (the caller deletes them) over the names and over the values, in the
  // same order. They must not outlive the set or a change of it.
  virtual IConstValueIterator<const char*>* CreateNamesIterator() const = 0;
  virtual IConstValueIterator<const char*>* CreateValuesIterator() const = 0;
  virtual ~IConstNamedAttributes() = default;
};

class INamedAttributes : public virtual IConstNamedAttributes {
 public:
  // Stores copies; a null name is ignored; the value may be null.
  virtual void SetAttribute(const char* name, const char* value) = 0;
  // A null or absent name is ignored.
  virtual void RemoveAttribute(const char* name) = 0;
  virtual void Clear() = 0;
};

class CNamedAttributes : public virtual INamedAttributes, public virtual IConstNamedAttributes {
 public:
  CNamedAttributes();
  // Copies every pair of source (null gives an empty set).
  explicit CNamedAttributes(const IConstNamedAttributes* source);
  CNamedAttributes(const IConstNamedAttributes& source);  // NOLINT: copies convert
  CNamedAttributes(const CNamedAttributes& source);
  CNamedAttributes& operator=(const CNamedAttributes& source);
  ~CNamedAttributes() override = default;

  // Clears, then copies every pair of source.
  void Assign(const IConstNamedAttributes* source);

  const char* GetAttribute(const char* name) const override;
  IConstValueIterator<const char*>* CreateNamesIterator() const override;
  IConstValueIterator<const char*>* CreateValuesIterator() const override;
  void SetAttribute(const char* name, const char* value) override;
  void RemoveAttribute(const char* name) override;
  void Clear() override;

  virtual std::int32_t GetCount() const;

  using Map = Serialization::TKeyMap<std::unique_ptr<char[]>>;

 private:
  Map m_map;
};

}  // namespace Wexel::Containers

namespace Wexel::Serialization {

// The stream attribute that names the purpose of a save or restore, and the values the
// system sets (skins name others).
inline constexpr const char* kApplicativeContext = "ApplicativeContext";
inline constexpr const char* kContextPreset = "Preset";
inline constexpr const char* kContextInit = "Init";
inline constexpr const char* kContextUndo = "Undo";

// True when attributes are given and their context is exactly context (a missing
// context equals nothing).
inline bool HasApplicativeContext(const Containers::IConstNamedAttributes* attributes, const char* context) {
  const char* value = attributes ? attributes->GetAttribute(kApplicativeContext) : nullptr;
  return value && context && std::strcmp(value, context) == 0;
}

// Writes a set as "namedValues": the count "itemCount" and "item0"... each holding
// "name" and "value", in ascending byte order of the names.
class CNamedAttributesSerializer : public virtual ISerialize {
 public:
  explicit CNamedAttributesSerializer(const Containers::IConstNamedAttributes* attributes) noexcept
      : m_attributes(attributes) {}
  bool SerializeTo(IWriteDataStream& stream) const override;

 private:
  const Containers::IConstNamedAttributes* m_attributes;
};

// Reads "namedValues" into a set. From a complete stream a missing or damaged list
// (a refused count included) leaves the set empty and fails; from an incremental one
// the entries read overwrite the current pairs taken in ascending name order, a
// refused count fails and changes nothing, and a missing entry beyond the current
// pairs ends the list: no pair is ever made up.
class CNamedAttributesDeSerializer : public virtual IDeSerialize {
 public:
  explicit CNamedAttributesDeSerializer(Containers::INamedAttributes* attributes) noexcept
      : m_attributes(attributes) {}
  bool DeSerializeFrom(const IReadDataStream& stream) override;

 private:
  Containers::INamedAttributes* m_attributes;
};

}  // namespace Wexel::Serialization
