// The XML form of the keyed streams: host chunks, preset files, settings, clipboard
// texts and exported objects. Every item of the system's documents is an attribute of
// its scope's element and every nested object a child element (the attribute mode).
#pragma once

#include "serialization/DataStream.h"

#include <tinyxml2.h>

#include <cstddef>
#include <memory>
#include <string>

namespace Wexel::Serialization {

// How items are stored under an element.
enum EXmlMode : std::int32_t {
  kXmlAttributeMode = 0,     // items are attributes, objects child elements named by their key
  kXmlElementMode = 1,       // every item is a child element named by its key
  kXmlTypedElementMode = 2,  // child elements named by their kind, the key in "name"
};

// The stream over one element. Numbers are written and read independently of the
// locale: 32-bit floats as "%.11g" of the widened value, doubles as "%.20g". A numeric
// or data text that holds no valid value fails to read; a boolean reads only from the
// writer's texts "0" and "1". Every document written is well-formed XML 1.0 and reads
// back the same: keys that are not XML names (or start with "_.") are stored as "_."
// and the hexadecimal digits of their bytes, and texts carry the characters XML
// forbids in an escaped form (see the source) that reads back as written. Keys that
// are not UTF-8 are refused.
class CXmlBaseDataObject : public virtual IReadWriteDataStream {
 public:
  CXmlBaseDataObject(tinyxml2::XMLElement* element, std::int32_t mode,
                     const IConstNamedAttributes* attributes, bool incremental) noexcept;
  ~CXmlBaseDataObject() override;
  CXmlBaseDataObject(const CXmlBaseDataObject&) = delete;
  CXmlBaseDataObject& operator=(const CXmlBaseDataObject&) = delete;

  // Mode 0: an attribute or a child element of that name; modes 1 and 2: a child element.
  virtual bool HasItem(const char* key) const;
  // Deletes the attribute (mode 0) and the first child element of the key.
  virtual bool RemoveItem(const char* key);
  // Deletes every attribute (mode 0) and every child node.
  virtual void Clear();

  bool GetStreamFlag() const override { return m_incremental; }
  bool ReadObject(const char* key, IDeSerialize& object) const override;
  bool ReadData(const char* key, std::uint8_t*& data, std::uint64_t& size) const override;
  bool ReadData(const char* key, std::uint8_t*& data, std::int32_t& size) const override;
  bool ReadString(const char* key, char*& text) const override;
  bool ReadDouble(const char* key, double& value) const override;
  bool ReadFloat(const char* key, float& value) const override;
  bool ReadInt64(const char* key, std::int64_t& value) const override;
  bool ReadInt(const char* key, std::int32_t& value) const override;
  bool ReadBool(const char* key, bool& value) const override;
  bool ReadDataInto(const char* key, std::uint8_t* buffer, std::uint64_t& size) const override;

  bool WriteObject(const char* key, const ISerialize& object) override;
  bool WriteData(const char* key, const std::uint8_t* data, std::uint64_t size) override;
  // A null text is written as an empty text.
  bool WriteString(const char* key, const char* text) override;
  bool WriteDouble(const char* key, const double& value) override;
  bool WriteFloat(const char* key, const float& value) override;
  bool WriteInt64(const char* key, const std::int64_t& value) override;
  bool WriteInt(const char* key, const std::int32_t& value) override;
  bool WriteBool(const char* key, const bool& value) override;

  const IConstNamedAttributes* GetAttributes() const override { return m_attributes; }

  // True when key can name an element or attribute and read back the same.
  static bool IsValidXmlName(const char* key) noexcept;

 protected:
  tinyxml2::XMLElement* m_element;
  std::int32_t m_mode;
  const IConstNamedAttributes* m_attributes;
  bool m_incremental;

 protected:
  // Forgets the lookup index; every change of the element calls it.
  void Invalidate() const noexcept;

 private:
  class CStoredKey;
  struct CLookupIndex;
  // The index of the element's attributes and children, built once a stream has looked
  // up enough keys to pay for it (long counted lists would otherwise cost a scan of the
  // element per key); null before.
  const CLookupIndex* Index() const;

  // Lookups by the key's stored form (see CStoredKey); a null name finds nothing.
  tinyxml2::XMLElement* FindStoredChild(const char* name) const;
  const char* FindStoredText(const char* name) const;
  tinyxml2::XMLElement* FindChild(const char* key) const;
  // The value text of a scalar item, or null.
  const char* FindText(const char* key) const;
  // The text of an item that HasItem found ("" when it has none), or null.
  const char* ItemText(const char* key) const;
  bool CanWrite(const char* key) const;
  bool WriteScalar(const char* key, const char* kindName, const char* text);

  mutable std::unique_ptr<CLookupIndex> m_index;
  mutable int m_lookups = 0;
};

class CXmlDocHolder {
 protected:
  // Entity processing on, white space preserved.
  tinyxml2::XMLDocument m_document{true, tinyxml2::PRESERVE_WHITESPACE};
};

// A document and the stream over its root element.
class CXmlDataObject : public CXmlDocHolder, public CXmlBaseDataObject {
 public:
  // A new document: the declaration and an empty root element named rootName ("Root"
  // when rootName is not an XML name).
  explicit CXmlDataObject(const char* rootName = "Root", std::int32_t mode = kXmlAttributeMode);
  // Reprints other's document and parses the text (the root keeps other's name).
  CXmlDataObject(const CXmlDataObject& other);
  CXmlDataObject& operator=(const CXmlDataObject&) = delete;
  ~CXmlDataObject() override;

  void SetAttributes(const IConstNamedAttributes* attributes) noexcept { m_attributes = attributes; }

  // Replace the document by a file's or a text's; the root is the first element,
  // whatever its name. On failure the stream has no element and every operation fails.
  // Only regular files are opened (a FIFO never blocks the caller). A document with
  // text, closing tags or a second element beside its root is refused.
  bool LoadFile(const char* path);
  // length SIZE_MAX: up to the terminating zero. A null or empty text fails.
  bool Parse(const char* text, std::size_t length = SIZE_MAX);

  // Why the last LoadFile or Parse failed (the parser's message, or what the document
  // holds that is refused); empty after a success.
  const char* GetErrorText() const noexcept { return m_error.c_str(); }

  // Indented text into a file.
  bool SaveFile(const char* path) const;
  // Compact text (no indentation, no line breaks) as a new[] array.
  bool SaveToString(char*& text) const;

  tinyxml2::XMLElement* GetRootElement() const noexcept { return m_element; }

 private:
  bool TakeRoot();

  std::string m_error;
};

}  // namespace Wexel::Serialization
