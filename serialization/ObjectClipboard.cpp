/*
 * Moves objects through the clipboard as XML text, using the format name to choose a candidate
 * before any document is parsed. Copying builds a document, turns it into text and stores it under
 * a name made of tag and data type. Queries and pastes walk the formats through one helper, whose
 * callback returns false to go on and true to stop. Stopping therefore means that a format was
 * chosen, not that reading it succeeded; the outcome travels in a captured variable.
 */
#include "serialization/ObjectClipboard.h"

#include <climits>
#include <cstring>
#include <memory>

#include "core/ObjectFactory.h"
#include "serialization/XmlDataObject.h"

namespace Wexel::Serialization {

namespace {

// Calls f(format name, data type) for each object format whose tag matches, in the
// clipboard's order, until f returns true; true when it did.
template <class F>
bool ForEachObjectFormat(System::IClipboard& clipboard, const char* tag, F&& f) {
  std::unique_ptr<Containers::IConstValueIterator<const char*>> formats(clipboard.CreateFormatsIterator());
  if (!formats) return false;
  for (formats->First(); !formats->IsDone(); formats->Next()) {
    // A copy, so that the name does not depend on the iterator while f reads from the same
    // clipboard.
    Core::CCharString name(formats->Current());
    Core::CCharString formatTag;
    Core::CCharString dataType;
    if (!ParseClipboardFormatName(name.CStr(), formatTag, dataType)) continue;
    // A null tag accepts all tags, but an empty one matches only formats whose tag is empty.
    if (tag && std::strcmp(formatTag.CStr(), tag) != 0) continue;
    if (f(name.CStr(), dataType.CStr())) return true;
  }
  return false;
}

// The document held under the format; false when there is none or it does not parse.
bool ReadDocument(System::IClipboard& clipboard, const char* format, CXmlDataObject& document) {
  std::unique_ptr<Core::IConstBuffer> buffer(clipboard.GetData(format));
  if (!buffer) return false;
  const auto* text = static_cast<const char*>(buffer->GetData());
  const std::uint64_t size = buffer->GetSize();
  // Exactly 16 MiB still passes. The limit also guarantees that the size survives the cast to
  // size_t below.
  if (!text || size == 0 || size > kMaxClipboardDocumentBytes) return false;
  // The payload ends with a zero, but nothing outside this process promises it.
  const std::size_t length = strnlen(text, static_cast<std::size_t>(size));
  // Another program may put any document under our format's name.
  return length > 0 && document.Parse(text, length) &&
         std::strcmp(document.GetRootElement()->Name(), kClipboardRoot) == 0;
}

bool AcceptsDataType(const char* formatType, const char* dataType) {
  // Equality is tested first, so a data type that the factory does not know can still match
  // itself.
  return !dataType || std::strcmp(formatType, dataType) == 0 ||
         Runtime::CanCreateObject(formatType, dataType);
}

}  // namespace

Core::CCharString ClipboardFormatName(const char* tag, const char* dataType) {
  Core::CCharString name(kClipboardFormatPrefix);
  name.Append(tag ? tag : "");
  name.Append(kClipboardFormatTagEnd);
  name.Append(dataType ? dataType : "");
  return name;
}

bool ParseClipboardFormatName(const char* name, Core::CCharString& tag, Core::CCharString& dataType) {
  const std::size_t prefix = sizeof kClipboardFormatPrefix - 1;
  if (!name || std::strncmp(name, kClipboardFormatPrefix, prefix) != 0) return false;
  // The first end mark closes the tag, so a tag must not contain "]-", while the data type may:
  // "a]-b]-T" after the prefix gives the tag "a" and the type "b]-T".
  const char* end = std::strstr(name + prefix, kClipboardFormatTagEnd);
  if (!end) return false;
  tag = "";
  // AppendChars adds to what is there, hence the reset before it. Both outputs stay unchanged when
  // the name is rejected.
  tag.AppendChars(name + prefix, static_cast<int>(end - (name + prefix)));
  dataType = end + (sizeof kClipboardFormatTagEnd - 1);
  return true;
}

bool CObjectClipboard::Copy(const ISerialize& object, const char* typeId, const char* dataType,
                            const char* tag) {
  const Core::CCharString format = ClipboardFormatName(tag, dataType);
  CXmlDataObject document(kClipboardRoot);
  // Set before the object is written, so that it can consult the attributes while serializing.
  document.SetAttributes(m_attributes);
  // Null leaves the class identifier out of the document; an empty text still writes the item.
  if (typeId && !document.WriteString(kClipboardDataType, typeId)) return false;
  if (!document.WriteObject(kClipboardData, object)) return false;
  char* text = nullptr;
  if (!document.SaveToString(text) || !text) return false;
  // Takes ownership at once, so the text is freed on each return below.
  std::unique_ptr<char[]> owned(text);
  const std::size_t length = std::strlen(text);
  // One more byte is sent for the terminating zero, so the largest length allowed is INT32_MAX -
  // 1.
  if (length == 0 || length >= static_cast<std::size_t>(INT32_MAX)) return false;
  return m_clipboard.SetData(text, static_cast<std::int32_t>(length + 1), format.CStr());
}

bool CObjectClipboard::CopyObject(const ISerialize& object, const char* dataType, const char* tag) {
  // Without a class identifier in the document the data can be read into an existing object, but
  // CreatePastedObject has no class to create.
  return Copy(object, nullptr, dataType, tag);
}

bool CObjectClipboard::CopyTypedObject(const ITypeSerializable& object, const char* dataType,
                                       const char* tag) {
  const char* typeId = object.GetTypeId();
  return Copy(object, typeId ? typeId : "", dataType ? dataType : typeId, tag);
}

// Looks at format names only, so a later paste can still fail on the content.
bool CObjectClipboard::HasObject(const char* dataType, const char* tag) {
  return ForEachObjectFormat(m_clipboard, tag, [&](const char*, const char* formatType) {
    return AcceptsDataType(formatType, dataType);
  });
}

bool CObjectClipboard::PasteObject(IDeSerialize& object, const char* dataType, const char* tag) {
  bool pasted = false;
  ForEachObjectFormat(m_clipboard, tag, [&](const char* format, const char* formatType) {
    if (!AcceptsDataType(formatType, dataType)) return false;
    CXmlDataObject document("Root");
    document.SetAttributes(m_attributes);
    pasted = ReadDocument(m_clipboard, format, document) && document.ReadObject(kClipboardData, object);
    // The first accepted format decides even when reading fails, so the object is never loaded
    // from two documents in turn.
    return true;
  });
  return pasted;
}

bool CObjectClipboard::CanCreatePastedObject(const char* typeId, const char* tag) {
  if (!typeId) return false;
  bool creatable = false;
  ForEachObjectFormat(m_clipboard, tag, [&](const char* format, const char* formatType) {
    // A format type that is itself a creatable class settles the question without reading the
    // document.
    if (Runtime::CanCreateObject(formatType, typeId)) {
      creatable = true;
      return true;
    }
    // Here the format is named after the interface, as when CopyTypedObject was given a dataType,
    // and the actual class must come from the document.
    if (std::strcmp(formatType, typeId) != 0) return false;
    CXmlDataObject document("Root");
    char* classId = nullptr;
    if (ReadDocument(m_clipboard, format, document) && document.ReadString(kClipboardDataType, classId)) {
      creatable = Runtime::CanCreateObject(classId, typeId);
    }
    // Runs on both outcomes; deleting null does nothing.
    delete[] classId;
    return true;
  });
  return creatable;
}

void* CObjectClipboard::CreatePastedObject(const char* typeId, const char* tag) {
  if (!typeId) return nullptr;
  void* created = nullptr;
  ForEachObjectFormat(m_clipboard, tag, [&](const char* format, const char* formatType) {
    if (std::strcmp(formatType, typeId) != 0 && !Runtime::CanCreateObject(formatType, typeId)) return false;
    CXmlDataObject document("Root");
    char* classId = nullptr;
    if (ReadDocument(m_clipboard, format, document) && document.ReadString(kClipboardDataType, classId)) {
      // The class comes from the document even when the format type could be created itself. The
      // new object is not filled here; PasteObject reads its data.
      created = Runtime::CreateObject(classId, typeId);
    }
    delete[] classId;
    return true;
  });
  return created;
}

}  // namespace Wexel::Serialization
