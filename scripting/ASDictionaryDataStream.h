// Keyed data streams over a script dictionary: a framework object saves itself into
// a dictionary a script owns, one entry per item, and loads itself back. Stream
// attributes come from the nested dictionary under "[@METADATA]".
#pragma once

#include <angelscript.h>

#include <memory>

#include "serialization/DataStream.h"
#include "serialization/NamedAttributes.h"

namespace AngelScript {
class CScriptDictionary;
}

namespace Wexel::AngelScriptEngine {

using AngelScript::CScriptDictionary;

// What both streams share: the engine's type ids and the attributes of the root.
class CASDictionaryStreamBase {
 public:
  CASDictionaryStreamBase(AngelScript::asIScriptEngine* engine, CScriptDictionary* dictionary,
                          const CASDictionaryStreamBase* root);
  virtual ~CASDictionaryStreamBase() = default;

 protected:
  const Containers::IConstNamedAttributes* RootAttributes() const;

  AngelScript::asIScriptEngine* m_engine;
  CScriptDictionary* m_dictionary;  // not owned: the caller keeps it alive
  mutable std::unique_ptr<Containers::CNamedAttributes> m_attributes;
  const CASDictionaryStreamBase* m_root;
  int m_stringTypeId;
  int m_dictionaryHandleTypeId;
};

class CASDictionaryReadDataStream : public CASDictionaryStreamBase,
                                    public virtual Serialization::IReadDataStream {
 public:
  // root: the stream whose attributes are answered; null for this one.
  CASDictionaryReadDataStream(AngelScript::asIScriptEngine* engine, CScriptDictionary* dictionary,
                              const CASDictionaryStreamBase* root = nullptr)
      : CASDictionaryStreamBase(engine, dictionary, root) {}

  bool GetStreamFlag() const override { return false; }
  bool ReadObject(const char* key, Serialization::IDeSerialize& object) const override;
  bool ReadData(const char* key, std::uint8_t*& data, std::uint64_t& size) const override;
  bool ReadData(const char* key, std::uint8_t*& data, std::int32_t& size) const override;
  bool ReadString(const char* key, char*& text) const override;
  bool ReadDouble(const char* key, double& value) const override;
  bool ReadFloat(const char* key, float& value) const override;
  bool ReadInt64(const char* key, std::int64_t& value) const override;
  bool ReadInt(const char* key, std::int32_t& value) const override;
  bool ReadBool(const char* key, bool& value) const override;
  bool ReadDataInto(const char* key, std::uint8_t* buffer, std::uint64_t& size) const override;
  const Containers::IConstNamedAttributes* GetAttributes() const override { return RootAttributes(); }

 private:
  bool ReadText(const char* key, std::string& text) const;
  template <class T>
  bool ReadFromText(const char* key, T& value) const;
};

class CASDictionaryWriteDataStream : public CASDictionaryStreamBase,
                                     public virtual Serialization::IWriteDataStream {
 public:
  CASDictionaryWriteDataStream(AngelScript::asIScriptEngine* engine, CScriptDictionary* dictionary,
                               const CASDictionaryStreamBase* root = nullptr)
      : CASDictionaryStreamBase(engine, dictionary, root) {}

  bool WriteObject(const char* key, const Serialization::ISerialize& object) override;
  bool WriteData(const char* key, const std::uint8_t* data, std::uint64_t size) override;
  bool WriteString(const char* key, const char* text) override;
  bool WriteDouble(const char* key, const double& value) override;
  bool WriteFloat(const char* key, const float& value) override;
  bool WriteInt64(const char* key, const std::int64_t& value) override;
  bool WriteInt(const char* key, const std::int32_t& value) override;
  bool WriteBool(const char* key, const bool& value) override;
  const Containers::IConstNamedAttributes* GetAttributes() const override { return RootAttributes(); }
};

}  // namespace Wexel::AngelScriptEngine
