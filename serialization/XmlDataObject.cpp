#include "serialization/XmlDataObject.h"

#include "core/NumberText.h"
#include "core/TextUtilities.h"
#include "platform/FileSystem.h"
#include "serialization/StreamSupport.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Wexel::Serialization {

using tinyxml2::XMLElement;

namespace {

// Kind element names of the typed element mode.
constexpr const char* kIntegerElement = "INTEGER";
constexpr const char* kInteger64Element = "INTEGER64";
constexpr const char* kFloatElement = "FLOAT";
constexpr const char* kDoubleElement = "DOUBLE";
constexpr const char* kBoolElement = "BOOL";
constexpr const char* kStringElement = "STRING";
constexpr const char* kDataElement = "DATA";
constexpr const char* kObjectElement = "OBJECT";
constexpr const char* kNameAttribute = "name";

// The number must start the text (after white space); what follows it is ignored, as
// stream extraction does, but a text holding no number is refused.
template <typename T, typename Parser>
bool ParseNumber(const char* text, T& value, Parser parse) noexcept {
  T parsed{};
  if (parse(text, parsed) <= 0) return false;
  value = parsed;
  return true;
}

const char* NumberText(std::int64_t value, char (&buffer)[64]) {
  Core::FormatInt(value, buffer, sizeof buffer);
  return buffer;
}

const char* NumberText(double value, int digits, char (&buffer)[64]) {
  if (Core::FormatDouble(value, buffer, sizeof buffer, digits) < 0) return nullptr;
  return buffer;
}

// The document printer. A parser turns every carriage return of the text into a line
// feed, so texts holding one are written with a character reference instead, which
// reads back unchanged. The printer itself never writes a carriage return.
class CXmlPrinter : public tinyxml2::XMLPrinter {
 public:
  using XMLPrinter::XMLPrinter;

 protected:
  void Write(const char* data, std::size_t size) override {
    std::size_t start = 0;
    for (std::size_t i = 0; i < size; ++i) {
      if (data[i] != '\r') continue;
      XMLPrinter::Write(data + start, i - start);
      XMLPrinter::Write(kCarriageReturn, sizeof kCarriageReturn - 1);
      start = i + 1;
    }
    XMLPrinter::Write(data + start, size - start);
  }
  void Putc(char c) override {
    if (c == '\r')
      XMLPrinter::Write(kCarriageReturn, sizeof kCarriageReturn - 1);
    else
      XMLPrinter::Putc(c);
  }

 private:
  static constexpr char kCarriageReturn[] = "&#xD;";
};

bool IsXmlSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The end of the first occurrence of marker at or after p, or null.
const char* After(const char* p, const char* end, std::string_view marker) noexcept {
  const std::string_view rest(p, static_cast<std::size_t>(end - p));
  const std::size_t at = rest.find(marker);
  return at == std::string_view::npos ? nullptr : p + at + marker.size();
}

// The parser checks each attribute of an element against the ones before it, so an
// element of n attributes costs n * n / 2 comparisons. Documents whose elements
// together need more are refused before parsing: this keeps any document under 1 MB
// within a few tens of milliseconds (one element may hold 2000 attributes).
constexpr std::int64_t kMaxAttributePairs = 2'000'000;

// Checks what the parser would accept only leniently, or too slowly. The parser drops
// closing tags outside the root element and keeps text and further elements beside
// it; such a document prints into text that does not parse back, so a copy of it would
// be silently empty. Returns null when the text outside the root holds only white
// space, comments, processing instructions and declarations, there is exactly one
// root element and the attribute budget holds; else what is wrong. Markup inside the
// root is left to the parser.
const char* CheckDocumentText(const char* p, const char* end) noexcept {
  if (end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
  int depth = 0;
  int roots = 0;
  std::int64_t pairs = 0;
  while (p && p < end) {
    if (*p != '<') {
      if (depth == 0 && !IsXmlSpace(*p)) return "text outside the root element";
      ++p;
      continue;
    }
    const std::string_view rest(p, static_cast<std::size_t>(end - p));
    if (rest.starts_with("<!--")) {
      p = After(p + 4, end, "-->");
    } else if (rest.starts_with("<![CDATA[")) {
      if (depth == 0) return "text outside the root element";
      p = After(p + 9, end, "]]>");
    } else if (rest.starts_with("<?")) {
      p = After(p + 2, end, "?>");
    } else if (rest.starts_with("<!")) {
      p = After(p + 2, end, ">");
    } else if (rest.starts_with("</")) {
      if (depth-- == 0) return "closing tag outside the root element";
      p = After(p + 2, end, ">");
    } else {
      // A start tag: up to its '>', over quoted attribute values.
      const char* q = p + 1;
      char quote = 0;
      std::int64_t attributes = 0;
      for (; q < end && (quote || *q != '>'); ++q) {
        if (quote) {
          if (*q == quote) quote = 0;
        } else if (*q == '"' || *q == '\'') {
          quote = *q;
          ++attributes;
        }
      }
      if (q == end) return "unterminated start tag";
      pairs += attributes * (attributes - 1) / 2;
      if (pairs > kMaxAttributePairs) return "too many attributes on one element";
      if (depth == 0 && ++roots > 1) return "a second root element";
      if (q[-1] != '/') ++depth;
      p = q + 1;
    }
  }
  if (!p) return "unterminated markup";
  return roots == 1 && depth == 0 ? nullptr : "no single root element";
}

// Documents are read whole; none of ours comes near this.
constexpr std::size_t kMaxDocumentBytes = std::size_t(256) << 20;

}  // namespace

CXmlBaseDataObject::CXmlBaseDataObject(XMLElement* element, std::int32_t mode,
                                       const IConstNamedAttributes* attributes, bool incremental) noexcept
    : m_element(element),
      m_mode(mode == kXmlElementMode || mode == kXmlTypedElementMode ? mode : kXmlAttributeMode),
      m_attributes(attributes),
      m_incremental(incremental) {}

bool CXmlBaseDataObject::IsValidXmlName(const char* key) noexcept {
  if (!key || !*key) return false;
  const auto startChar = [](unsigned char c) {
    return c >= 128 || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
  };
  if (!startChar(static_cast<unsigned char>(key[0]))) return false;
  for (const char* p = key + 1; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (!(startChar(c) || (c >= '0' && c <= '9') || c == '.' || c == '-')) return false;
  }
  return true;
}

namespace {

// Length of the UTF-8 sequence that starts at p (at most n bytes), or 0 when it is not
// one: overlong forms, surrogates and values above U+10FFFF are refused.
std::size_t Utf8SequenceLength(const unsigned char* p, std::size_t n) noexcept {
  if (p[0] < 0x80) return 1;
  std::size_t length;
  std::uint32_t value;
  if ((p[0] & 0xE0) == 0xC0) {
    length = 2;
    value = p[0] & 0x1Fu;
  } else if ((p[0] & 0xF0) == 0xE0) {
    length = 3;
    value = p[0] & 0x0Fu;
  } else if ((p[0] & 0xF8) == 0xF0) {
    length = 4;
    value = p[0] & 0x07u;
  } else {
    return 0;
  }
  if (n < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (p[i] & 0x3Fu);
  }
  constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  return length;
}

bool IsValidUtf8(const char* text) noexcept {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  std::size_t n = std::strlen(text);
  while (n > 0) {
    const std::size_t length = Utf8SequenceLength(p, n);
    if (length == 0) return false;
    p += length;
    n -= length;
  }
  return true;
}

// Texts are written as well-formed XML 1.0 whatever they hold: a control character
// that XML forbids, a byte that is not UTF-8 and the characters U+FFFE and U+FFFF are
// written byte by byte as the marker U+E000 followed by U+E100 + byte, and the marker
// itself as two markers. Our reader restores them; other readers see private-use
// characters. A text without any of them (and existing files) reads unchanged.
constexpr char kTextMarker[] = "\xEE\x80\x80";  // U+E000

void AppendEscapedByte(std::string& out, unsigned char byte) {
  const std::uint32_t value = 0xE100u + byte;
  out += kTextMarker;
  out += static_cast<char>(0xE0 | (value >> 12));
  out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (value & 0x3F));
}

// Bytes of the sequence at p that XML 1.0 cannot carry as they are.
bool MustEscape(const unsigned char* p, std::size_t length) noexcept {
  if (length == 0) return true;
  if (length == 1) return p[0] < 0x20 && p[0] != '\t' && p[0] != '\n' && p[0] != '\r';
  // U+FFFE and U+FFFF
  return length == 3 && p[0] == 0xEF && p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF);
}

// text itself when nothing needs escaping, else its escaped form in buffer.
const char* EncodeText(const char* text, std::string& buffer) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  std::size_t n = std::strlen(text);
  bool escaped = false;
  buffer.clear();
  while (n > 0) {
    std::size_t length = Utf8SequenceLength(p, n);
    const bool marker = length == 3 && std::memcmp(p, kTextMarker, 3) == 0;
    if (MustEscape(p, length) || marker) {
      if (!escaped) buffer.assign(text, reinterpret_cast<const char*>(p));
      escaped = true;
      if (marker) {
        buffer += kTextMarker;
        buffer += kTextMarker;
      } else {
        if (length == 0) length = 1;
        for (std::size_t i = 0; i < length; ++i) AppendEscapedByte(buffer, p[i]);
      }
    } else if (escaped) {
      buffer.append(reinterpret_cast<const char*>(p), length);
    }
    p += length;
    n -= length;
  }
  return escaped ? buffer.c_str() : text;
}

// The text that EncodeText wrote; a marker not followed by an escape stays as it is.
const char* DecodeText(const char* text, std::string& buffer) {
  const char* marker = std::strstr(text, kTextMarker);
  if (!marker) return text;
  buffer.assign(text, marker);
  const char* p = marker;
  // strncmp, not memcmp: the text may end less than three bytes after a marker.
  while (*p) {
    if (std::strncmp(p, kTextMarker, 3) != 0) {
      buffer += *p++;
      continue;
    }
    const auto* next = reinterpret_cast<const unsigned char*>(p + 3);
    if (std::strncmp(p + 3, kTextMarker, 3) == 0) {
      buffer += kTextMarker;
      p += 6;
    } else if (next[0] == 0xEE && next[1] >= 0x84 && next[1] <= 0x87 && (next[2] & 0xC0) == 0x80) {
      buffer += static_cast<char>(((next[1] & 0x03) << 6) | (next[2] & 0x3F));
      p += 6;
    } else {
      buffer.append(p, 3);
      p += 3;
    }
  }
  return buffer.c_str();
}

// Keys that are not XML names are stored as this prefix and the hexadecimal digits of
// their bytes; a key that is a name but starts with the prefix is stored so too, so
// that every stored name reads back as one key.
constexpr char kKeyPrefix[] = "_.";

}  // namespace

// The form of a key in the document: in the attribute and element modes a name (the
// key itself when it is an XML name), in the typed mode the text of "name". Null for a
// key that cannot be stored: null, or not UTF-8.
class CXmlBaseDataObject::CStoredKey {
 public:
  CStoredKey(const char* key, std::int32_t mode) {
    if (!key || !IsValidUtf8(key)) return;
    if (mode == kXmlTypedElementMode) {
      m_text = EncodeText(key, m_buffer);
    } else if (IsValidXmlName(key) && std::strncmp(key, kKeyPrefix, 2) != 0) {
      m_text = key;
    } else {
      static constexpr char kDigits[] = "0123456789ABCDEF";
      m_buffer = kKeyPrefix;
      for (const char* p = key; *p; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        m_buffer += kDigits[byte >> 4];
        m_buffer += kDigits[byte & 15];
      }
      m_text = m_buffer.c_str();
    }
  }
  const char* Get() const noexcept { return m_text; }

 private:
  std::string m_buffer;
  const char* m_text = nullptr;
};

// Lookups a stream makes before it indexes its element.
constexpr int kLookupsBeforeIndex = 16;

struct CXmlBaseDataObject::CLookupIndex {
  std::unordered_map<std::string_view, const char*> attributes;  // name to value
  std::unordered_map<std::string_view, XMLElement*> children;    // key to first child
};

CXmlBaseDataObject::~CXmlBaseDataObject() = default;

void CXmlBaseDataObject::Invalidate() const noexcept {
  m_index.reset();
  m_lookups = 0;
}

const CXmlBaseDataObject::CLookupIndex* CXmlBaseDataObject::Index() const {
  if (m_index || !m_element || ++m_lookups < kLookupsBeforeIndex) return m_index.get();
  auto index = std::make_unique<CLookupIndex>();
  if (m_mode == kXmlAttributeMode) {
    for (const tinyxml2::XMLAttribute* a = m_element->FirstAttribute(); a; a = a->Next())
      index->attributes.emplace(a->Name(), a->Value());
  }
  for (XMLElement* child = m_element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    const char* key = m_mode == kXmlTypedElementMode ? child->Attribute(kNameAttribute) : child->Name();
    if (key) index->children.emplace(key, child);  // the first of a key wins
  }
  m_index = std::move(index);
  return m_index.get();
}

XMLElement* CXmlBaseDataObject::FindStoredChild(const char* name) const {
  if (!m_element || !name) return nullptr;
  if (const CLookupIndex* index = Index()) {
    const auto it = index->children.find(name);
    return it == index->children.end() ? nullptr : it->second;
  }
  for (XMLElement* child = m_element->FirstChildElement(); child; child = child->NextSiblingElement()) {
    if (m_mode == kXmlTypedElementMode) {
      const char* stored = child->Attribute(kNameAttribute);
      if (stored && std::strcmp(stored, name) == 0) return child;
    } else if (std::strcmp(child->Name(), name) == 0) {
      return child;
    }
  }
  return nullptr;
}

const char* CXmlBaseDataObject::FindStoredText(const char* name) const {
  if (!m_element || !name) return nullptr;
  if (m_mode == kXmlAttributeMode) {
    if (const CLookupIndex* index = Index()) {
      const auto it = index->attributes.find(name);
      return it == index->attributes.end() ? nullptr : it->second;
    }
    return m_element->Attribute(name);
  }
  const XMLElement* child = FindStoredChild(name);
  return child ? child->GetText() : nullptr;
}

XMLElement* CXmlBaseDataObject::FindChild(const char* key) const {
  return FindStoredChild(CStoredKey(key, m_mode).Get());
}

const char* CXmlBaseDataObject::FindText(const char* key) const {
  return FindStoredText(CStoredKey(key, m_mode).Get());
}

const char* CXmlBaseDataObject::ItemText(const char* key) const {
  const CStoredKey stored(key, m_mode);
  const char* name = stored.Get();
  if (!m_element || !name) return nullptr;
  const char* text = FindStoredText(name);
  if (text) return text;
  return FindStoredChild(name) ? "" : nullptr;
}

bool CXmlBaseDataObject::HasItem(const char* key) const { return ItemText(key) != nullptr; }

bool CXmlBaseDataObject::RemoveItem(const char* key) {
  if (!m_element) return false;
  Invalidate();
  const CStoredKey stored(key, m_mode);
  const char* name = stored.Get();
  if (!name) return true;
  if (m_mode == kXmlAttributeMode) m_element->DeleteAttribute(name);
  if (XMLElement* child = FindStoredChild(name)) m_element->DeleteChild(child);
  return true;
}

void CXmlBaseDataObject::Clear() {
  Invalidate();
  if (!m_element) return;
  if (m_mode == kXmlAttributeMode) {
    while (const tinyxml2::XMLAttribute* a = m_element->FirstAttribute())
      m_element->DeleteAttribute(a->Name());
  }
  m_element->DeleteChildren();
}

// ---- reads -------------------------------------------------------------------

bool CXmlBaseDataObject::ReadObject(const char* key, IDeSerialize& object) const {
  XMLElement* child = FindChild(key);
  if (!child) return false;
  CReadNestingGuard guard;
  if (!guard.Entered()) return false;
  CXmlBaseDataObject nested(child, m_mode, m_attributes, m_incremental);
  return object.DeSerializeFrom(nested);
}

bool CXmlBaseDataObject::ReadInt(const char* key, std::int32_t& value) const {
  return ParseNumber(FindText(key), value,
                     [](const char* t, std::int32_t& v) { return Core::ParseInt(t, v); });
}

bool CXmlBaseDataObject::ReadInt64(const char* key, std::int64_t& value) const {
  return ParseNumber(FindText(key), value,
                     [](const char* t, std::int64_t& v) { return Core::ParseInt64(t, v); });
}

bool CXmlBaseDataObject::ReadFloat(const char* key, float& value) const {
  return ParseNumber(FindText(key), value, [](const char* t, float& v) { return Core::ParseFloat(t, v); });
}

bool CXmlBaseDataObject::ReadDouble(const char* key, double& value) const {
  return ParseNumber(FindText(key), value, [](const char* t, double& v) { return Core::ParseDouble(t, v); });
}

bool CXmlBaseDataObject::ReadBool(const char* key, bool& value) const {
  // Exactly the two texts the writer produces.
  const char* text = FindText(key);
  if (!text || (std::strcmp(text, "0") != 0 && std::strcmp(text, "1") != 0)) return false;
  value = text[0] == '1';
  return true;
}

bool CXmlBaseDataObject::ReadString(const char* key, char*& text) const {
  const char* item = ItemText(key);
  if (!item) return false;
  std::string decoded;
  text = Core::DuplicateCString(DecodeText(item, decoded));
  return true;
}

bool CXmlBaseDataObject::ReadData(const char* key, std::uint8_t*& data, std::uint64_t& size) const {
  const char* text = FindText(key);
  if (!text) return false;
  std::int64_t count = 0;
  unsigned char* bytes = Core::Base64Decode(text, count);
  if (!bytes) return false;
  data = bytes;
  size = static_cast<std::uint64_t>(count);
  return true;
}

bool CXmlBaseDataObject::ReadData(const char* key, std::uint8_t*& data, std::int32_t& size) const {
  const char* text = FindText(key);
  if (!text) return false;
  // Refuse what the 32-bit count cannot hold rather than truncating it.
  if (Core::Base64DecodedSize(text, static_cast<std::int64_t>(std::strlen(text))) >
      std::numeric_limits<std::int32_t>::max())
    return false;
  int count = 0;
  unsigned char* bytes = Core::Base64DecodeInt(text, count);
  if (!bytes) return false;
  data = bytes;
  size = count;
  return true;
}

bool CXmlBaseDataObject::ReadDataInto(const char* key, std::uint8_t* buffer, std::uint64_t& size) const {
  const char* text = FindText(key);
  if (!text) return false;
  const std::int64_t length = static_cast<std::int64_t>(std::strlen(text));
  const std::int64_t needed = Core::Base64DecodedSize(text, length);
  if (needed == 0 && length != 0) return false;  // refused: not Base64
  if (!buffer) {
    size = static_cast<std::uint64_t>(needed);
    return true;
  }
  if (size < static_cast<std::uint64_t>(needed)) {
    size = static_cast<std::uint64_t>(needed);
    return false;
  }
  const std::int64_t written = needed ? Core::Base64DecodeInto(buffer, text) : 0;
  if (written != needed) return false;
  size = static_cast<std::uint64_t>(written);
  return true;
}

// ---- writes ------------------------------------------------------------------

bool CXmlBaseDataObject::CanWrite(const char* key) const {
  return m_element && m_element->GetDocument() && CStoredKey(key, m_mode).Get();
}

bool CXmlBaseDataObject::WriteScalar(const char* key, const char* kindName, const char* text) {
  if (!CanWrite(key) || !text) return false;
  if (m_mode != kXmlTypedElementMode) return WriteString(key, text);
  RemoveItem(key);
  const CStoredKey stored(key, m_mode);
  tinyxml2::XMLDocument* document = m_element->GetDocument();
  XMLElement* child = document->NewElement(kindName);
  child->SetAttribute(kNameAttribute, stored.Get());
  child->InsertEndChild(document->NewText(text));
  m_element->InsertEndChild(child);
  return true;
}

bool CXmlBaseDataObject::WriteString(const char* key, const char* text) {
  if (!CanWrite(key)) return false;
  RemoveItem(key);
  const CStoredKey stored(key, m_mode);
  std::string buffer;
  const char* value = EncodeText(text ? text : "", buffer);
  tinyxml2::XMLDocument* document = m_element->GetDocument();
  switch (m_mode) {
    case kXmlAttributeMode:
      m_element->SetAttribute(stored.Get(), value);
      break;
    case kXmlElementMode: {
      XMLElement* child = document->NewElement(stored.Get());
      child->InsertEndChild(document->NewText(value));
      m_element->InsertEndChild(child);
      break;
    }
    default: {
      XMLElement* child = document->NewElement(kStringElement);
      child->SetAttribute(kNameAttribute, stored.Get());
      child->InsertEndChild(document->NewText(value));
      m_element->InsertEndChild(child);
      break;
    }
  }
  return true;
}

bool CXmlBaseDataObject::WriteData(const char* key, const std::uint8_t* data, std::uint64_t size) {
  if (!CanWrite(key)) return false;
  if (size > std::uint64_t(std::numeric_limits<std::int64_t>::max() / 2)) return false;
  std::unique_ptr<char[]> text(Core::Base64Encode(data, data ? static_cast<std::int64_t>(size) : 0));
  if (m_mode != kXmlTypedElementMode) return WriteString(key, text.get());
  return WriteScalar(key, kDataElement, text.get());
}

bool CXmlBaseDataObject::WriteInt(const char* key, const std::int32_t& value) {
  char buffer[64];
  return WriteScalar(key, kIntegerElement, NumberText(std::int64_t(value), buffer));
}

bool CXmlBaseDataObject::WriteInt64(const char* key, const std::int64_t& value) {
  char buffer[64];
  return WriteScalar(key, kInteger64Element, NumberText(value, buffer));
}

bool CXmlBaseDataObject::WriteFloat(const char* key, const float& value) {
  char buffer[64];
  return WriteScalar(key, kFloatElement, NumberText(static_cast<double>(value), 11, buffer));
}

bool CXmlBaseDataObject::WriteDouble(const char* key, const double& value) {
  char buffer[64];
  return WriteScalar(key, kDoubleElement, NumberText(value, 20, buffer));
}

bool CXmlBaseDataObject::WriteBool(const char* key, const bool& value) {
  return WriteScalar(key, kBoolElement, value ? "1" : "0");
}

bool CXmlBaseDataObject::WriteObject(const char* key, const ISerialize& object) {
  if (!CanWrite(key)) return false;
  RemoveItem(key);
  const CStoredKey stored(key, m_mode);
  tinyxml2::XMLDocument* document = m_element->GetDocument();
  XMLElement* child;
  if (m_mode == kXmlTypedElementMode) {
    child = document->NewElement(kObjectElement);
    child->SetAttribute(kNameAttribute, stored.Get());
  } else {
    child = document->NewElement(stored.Get());
  }
  m_element->InsertEndChild(child);
  CXmlBaseDataObject nested(child, m_mode, m_attributes, m_incremental);
  return object.SerializeTo(nested);
}

// ---- document ----------------------------------------------------------------

CXmlDataObject::CXmlDataObject(const char* rootName, std::int32_t mode)
    : CXmlBaseDataObject(nullptr, mode, nullptr, false) {
  m_document.InsertEndChild(m_document.NewDeclaration());
  // A root that is not an XML name would make a document that never parses back.
  m_element = m_document.NewElement(IsValidXmlName(rootName) ? rootName : "Root");
  m_document.InsertEndChild(m_element);
}

CXmlDataObject::CXmlDataObject(const CXmlDataObject& other)
    : IReadDataStream(),
      IWriteDataStream(),
      IReadWriteDataStream(),
      CXmlDocHolder(),
      CXmlBaseDataObject(nullptr, other.m_mode, other.m_attributes, other.m_incremental) {
  CXmlPrinter printer(nullptr, true);
  other.m_document.Print(&printer);
  if (m_document.Parse(printer.CStr(), static_cast<std::size_t>(printer.CStrSize() - 1)) ==
      tinyxml2::XML_SUCCESS)
    TakeRoot();
}

CXmlDataObject::~CXmlDataObject() { m_element = nullptr; }

bool CXmlDataObject::TakeRoot() {
  m_element = m_document.Error() ? nullptr : m_document.FirstChildElement();
  return m_element != nullptr;
}

bool CXmlDataObject::LoadFile(const char* path) {
  m_document.Clear();
  m_element = nullptr;
  Invalidate();
  std::string text;
  if (!path || Platform::ReadRegularFile(path, kMaxDocumentBytes, text) != Platform::FileReadResult::kRead) {
    m_error = "the file cannot be opened as a regular file";
    return false;
  }
  return Parse(text.data(), text.size());
}

bool CXmlDataObject::Parse(const char* text, std::size_t length) {
  m_document.Clear();
  m_element = nullptr;
  Invalidate();
  m_error = "empty document";
  if (!text) return false;
  if (length == SIZE_MAX) length = std::strlen(text);
  if (length == 0) return false;
  m_error.clear();
  // The shape is checked first: it is linear, the parser's attribute check is not.
  if (const char* problem = CheckDocumentText(text, text + length)) {
    m_error = problem;
    return false;
  }
  if (m_document.Parse(text, length) != tinyxml2::XML_SUCCESS) {
    m_error = m_document.ErrorStr();
    m_document.Clear();
    return false;
  }
  if (!TakeRoot()) m_error = "no root element";
  return m_element != nullptr;
}

bool CXmlDataObject::SaveFile(const char* path) const {
  if (!path) return false;
  std::FILE* file = std::fopen(path, "w");
  if (!file) return false;
  CXmlPrinter printer(file, false);
  m_document.Print(&printer);
  const bool written = std::ferror(file) == 0;
  return std::fclose(file) == 0 && written;
}

bool CXmlDataObject::SaveToString(char*& text) const {
  CXmlPrinter printer(nullptr, true);
  m_document.Print(&printer);
  const int size = printer.CStrSize();  // with the terminating zero
  char* copy = new char[size > 0 ? size : 1];
  if (size > 0)
    std::memcpy(copy, printer.CStr(), static_cast<std::size_t>(size));
  else
    copy[0] = 0;
  text = copy;
  return true;
}

}  // namespace Wexel::Serialization
