/*
 * Maps keyed stream calls onto entries of a script dictionary. Nested objects become nested
 * dictionaries, each handled by a temporary stream of the same kind, and binary data becomes
 * Base64 text. Numbers are stored as double or 64-bit integer; reading also accepts numbers held
 * as text. Nested read streams answer attributes from the outermost stream, which builds them from
 * its metadata entry on demand.
 */
#include "scripting/ASDictionaryDataStream.h"

#include <angelscript/scriptarray.h>
#include <angelscript/scriptdictionary.h>

#include <cstring>
#include <locale>
#include <sstream>
#include <string>

#include "core/TextUtilities.h"

namespace Wexel::AngelScriptEngine {

using namespace AngelScript;

CASDictionaryStreamBase::CASDictionaryStreamBase(asIScriptEngine* engine, CScriptDictionary* dictionary,
                                                 const CASDictionaryStreamBase* root)
    : m_engine(engine),
      m_dictionary(dictionary),
      m_root(root ? root : this),
      m_stringTypeId(engine->GetTypeIdByDecl("string")),
      m_dictionaryHandleTypeId(engine->GetTypeIdByDecl("dictionary@")) {}

// Nested readers receive the top stream as their root, so the recursion ends after one step.
// Attributes are built on first use and then kept, so later changes to the metadata are not seen.
// While the entry is absent nothing is cached, and each call looks again.
const Containers::IConstNamedAttributes* CASDictionaryStreamBase::RootAttributes() const {
  if (m_root != this) return m_root->RootAttributes();
  if (m_attributes) return m_attributes.get();
  CScriptDictionary* metadata = nullptr;
  if (!m_dictionary->Get("[@METADATA]", &metadata, m_dictionaryHandleTypeId) || !metadata) return nullptr;
  CScriptArray* keys = metadata->GetKeys();
  if (keys) {
    m_attributes = std::make_unique<Containers::CNamedAttributes>();
    for (asUINT i = 0; i < keys->GetSize(); ++i) {
      const std::string& key = *static_cast<const std::string*>(keys->At(i));
      std::string value;
      // Entries that cannot be fetched as strings are left out of the attributes.
      if (metadata->Get(key, &value, m_stringTypeId)) m_attributes->SetAttribute(key.c_str(), value.c_str());
    }
    keys->Release();
  }
  // Get with a handle type adds a reference to the dictionary, which has to be given back here, as
  // does the key array above.
  metadata->Release();
  return m_attributes.get();
}

// Reading.

bool CASDictionaryReadDataStream::ReadObject(const char* key, Serialization::IDeSerialize& object) const {
  CScriptDictionary* nested = nullptr;
  if (!m_dictionary->Get(key, &nested, m_dictionaryHandleTypeId) || !nested) return false;
  // Passing m_root on keeps the outermost attributes visible at any depth. The stream only borrows
  // the nested dictionary, so its reference is released after the object has finished reading.
  CASDictionaryReadDataStream stream(m_engine, nested, m_root);
  const bool result = object.DeSerializeFrom(stream);
  nested->Release();
  return result;
}

bool CASDictionaryReadDataStream::ReadText(const char* key, std::string& text) const {
  return m_dictionary->Exists(key) && m_dictionary->Get(key, &text, m_stringTypeId);
}

// Text that is not Base64 is an unusable item: false, no buffer.
bool CASDictionaryReadDataStream::ReadData(const char* key, std::uint8_t*& data, std::uint64_t& size) const {
  std::string text;
  if (!ReadText(key, text)) return false;
  std::int64_t count = 0;
  unsigned char* decoded = Core::Base64Decode(text.c_str(), count);
  if (!decoded) return false;
  // The decoded buffer passes to the caller. On the failing paths neither output is touched.
  data = decoded;
  size = static_cast<std::uint64_t>(count);
  return true;
}

bool CASDictionaryReadDataStream::ReadData(const char* key, std::uint8_t*& data, std::int32_t& size) const {
  std::uint64_t size64 = 0;
  if (!ReadData(key, data, size64)) return false;
  size = static_cast<std::int32_t>(size64);
  return true;
}

bool CASDictionaryReadDataStream::ReadString(const char* key, char*& text) const {
  std::string value;
  if (!ReadText(key, value)) return false;
  // The caller owns this new[] array, terminator included: "abc" takes 4 bytes.
  text = new char[value.size() + 1];
  std::memcpy(text, value.c_str(), value.size() + 1);
  return true;
}

// The classic locale makes "1.5" parse the same whatever the global locale uses as decimal
// separator. Parsing stops at the first character that does not fit, so "12abc" read as an integer
// gives 12 and succeeds.
template <class T>
bool CASDictionaryReadDataStream::ReadFromText(const char* key, T& value) const {
  std::string text;
  if (!ReadText(key, text)) return false;
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  in >> value;
  return !in.fail() && !in.bad();
}

// An absent key leaves the caller's value alone, so it can serve as a default. A present entry
// that is neither a number nor numeric text returns false with the value reset to 0.
bool CASDictionaryReadDataStream::ReadDouble(const char* key, double& value) const {
  if (!m_dictionary->Exists(key)) return false;
  if (m_dictionary->Get(key, value)) return true;
  value = 0;
  return ReadFromText(key, value);
}

bool CASDictionaryReadDataStream::ReadFloat(const char* key, float& value) const {
  double wide = value;
  if (ReadDouble(key, wide)) {
    value = static_cast<float>(wide);
    return true;
  }
  if (!m_dictionary->Exists(key)) return false;
  value = 0;
  return ReadFromText(key, value);
}

bool CASDictionaryReadDataStream::ReadInt64(const char* key, std::int64_t& value) const {
  if (!m_dictionary->Exists(key)) return false;
  // The add-on's overload takes an asINT64 reference, which may be a different type from
  // std::int64_t on some platforms, hence the local.
  asINT64 stored = 0;
  if (m_dictionary->Get(key, stored)) {
    value = stored;
    return true;
  }
  value = 0;
  return ReadFromText(key, value);
}

bool CASDictionaryReadDataStream::ReadInt(const char* key, std::int32_t& value) const {
  std::int64_t wide = value;
  if (ReadInt64(key, wide)) {
    value = static_cast<std::int32_t>(wide);
    return true;
  }
  if (!m_dictionary->Exists(key)) return false;
  value = 0;
  return ReadFromText(key, value);
}

// Unlike the numeric readers there is no text fallback: an entry holding the string "true" is not
// read as a bool.
bool CASDictionaryReadDataStream::ReadBool(const char* key, bool& value) const {
  return m_dictionary->Exists(key) && m_dictionary->Get(key, &value, asTYPEID_BOOL);
}

// A null buffer asks for the size only and succeeds. If 12 bytes are needed and the caller offers
// 8, the result is false with size set to 12, so the caller can retry. On success size becomes the
// number of bytes decoded.
bool CASDictionaryReadDataStream::ReadDataInto(const char* key, std::uint8_t* buffer,
                                               std::uint64_t& size) const {
  std::string text;
  if (!ReadText(key, text)) return false;
  const std::int64_t needed = Core::Base64DecodedSize(text.c_str(), static_cast<std::int64_t>(text.size()));
  if (!buffer) {
    size = static_cast<std::uint64_t>(needed);
    return true;
  }
  if (static_cast<std::uint64_t>(needed) > size) {
    size = static_cast<std::uint64_t>(needed);
    return false;
  }
  size = static_cast<std::uint64_t>(Core::Base64DecodeInto(buffer, text.c_str()));
  return true;
}

// Writing.

bool CASDictionaryWriteDataStream::WriteObject(const char* key, const Serialization::ISerialize& object) {
  CScriptDictionary* nested = CScriptDictionary::Create(m_engine);
  if (!nested) return false;
  CASDictionaryWriteDataStream stream(m_engine, nested);
  const bool result = object.SerializeTo(stream);
  // The nested dictionary is attached only after the object was written successfully, so a failed
  // write leaves the parent entry as it was. The parent takes its own reference through the
  // handle, and the one from Create is released on both outcomes.
  if (result) m_dictionary->Set(key, &nested, m_dictionaryHandleTypeId);
  nested->Release();
  return result;
}

bool CASDictionaryWriteDataStream::WriteData(const char* key, const std::uint8_t* data, std::uint64_t size) {
  std::unique_ptr<char[]> text(Core::Base64Encode(data, static_cast<std::int64_t>(size)));
  std::string value(text.get());
  m_dictionary->Set(key, &value, m_stringTypeId);
  return true;
}

// A null text still creates an entry, so a later ReadString finds the key.
bool CASDictionaryWriteDataStream::WriteString(const char* key, const char* text) {
  std::string value(text ? text : "");
  m_dictionary->Set(key, &value, m_stringTypeId);
  return true;
}

bool CASDictionaryWriteDataStream::WriteDouble(const char* key, const double& value) {
  m_dictionary->Set(key, value);
  return true;
}

// Widening a float to double is exact, so ReadFloat gets the same value back.
bool CASDictionaryWriteDataStream::WriteFloat(const char* key, const float& value) {
  return WriteDouble(key, static_cast<double>(value));
}

bool CASDictionaryWriteDataStream::WriteInt64(const char* key, const std::int64_t& value) {
  const asINT64 stored = value;
  m_dictionary->Set(key, stored);
  return true;
}

bool CASDictionaryWriteDataStream::WriteInt(const char* key, const std::int32_t& value) {
  return WriteInt64(key, static_cast<std::int64_t>(value));
}

bool CASDictionaryWriteDataStream::WriteBool(const char* key, const bool& value) {
  // Set takes a non-const pointer, so the value needs a local copy.
  bool stored = value;
  m_dictionary->Set(key, &stored, asTYPEID_BOOL);
  return true;
}

}  // namespace Wexel::AngelScriptEngine
