/*
 * Moves a model object's value to and from the clipboard. Two kinds of use, plain text and file
 * path, go through the desktop's standard formats; others are written as a document in a format
 * named after the use and the object's kind. The provider and the receiver each keep one format
 * name, computed when their object is set, and share the content serializer, which stores metadata
 * and value under "content". Loading runs inside a scope that holds the object in an edit and
 * lowers the "alive" parameter meanwhile.
 */
#include "appengine/skinui/actions/ObjectData.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "datamodel/DataModelPersistencyPolicy.h"
#include "gui/windowing/ClipboardConversions.h"
#include "platform/TextEncoding.h"
#include "serialization/NamedAttributes.h"
#include "serialization/ObjectClipboard.h"
#include "serialization/ValueSerialize.h"
#include "serialization/XmlDataObject.h"

namespace Wexel::AppEngine {

namespace {

// Lets the iterator hand out a std::string as const char*. The pointers belong to the strings,
// which must stay unchanged while they are used.
struct CTextAccess {
  template <class It>
  static const char* Get(const It& it) {
    return it->c_str();
  }
};

using CFormatsIterator =
    Containers::TStdConstValueIterator<const char*, std::vector<std::string>, CTextAccess>;

// Null when the object lacks the interface. Const is stripped because the identifier is looked up
// for the plain interface type.
template <class I>
I* PartOf(Runtime::IDynamicObject& object) {
  return static_cast<I*>(object.GetInterface(Runtime::TInterfaceIdentifier<std::remove_const_t<I>>::Get()));
}

// The bytes of a format, when present and not larger than outside data may be.
bool ReadFormat(System::IClipboard& clipboard, const char* format, std::vector<std::uint8_t>& bytes) {
  std::unique_ptr<Core::IConstBuffer> buffer(clipboard.GetData(format));
  // A missing or oversized buffer leaves the output as it was.
  if (!buffer || buffer->GetSize() > Serialization::kMaxClipboardDocumentBytes) return false;
  const auto* data = static_cast<const std::uint8_t*>(buffer->GetData());
  // Null data gives an empty result whatever size the buffer reports.
  bytes.assign(data, data + (data ? buffer->GetSize() : 0));
  return true;
}

bool SetBytes(System::IClipboard& clipboard, const std::vector<std::uint8_t>& bytes, const char* format) {
  return clipboard.SetData(bytes.data(), static_cast<std::int32_t>(bytes.size()), format);
}

// Prefers the parameter's own text form, so the copied text reads as the parameter shows it.
std::string ParamText(const DataModel::IConstCaptureParam& param) {
  const double value = param.GetValue();
  char* text = nullptr;
  if (const auto* converter = param.GetInfo().GetValueToText()) converter->ValueToText(value, &text);
  if (!text) {
    char buffer[64];
    // 17 significant digits are enough to read any double back exactly: 0.1 becomes
    // "0.10000000000000001".
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
  }
  // The converter's array is owned here and freed after the returned string has been built from
  // it.
  const std::unique_ptr<char[]> owned(text);
  return text;
}

// The counterpart of ParamText: a parameter with a converter leaves the parsing to it.
bool ParamValue(const DataModel::IConstCaptureParam& param, const std::string& text, double& value) {
  if (const auto* converter = param.GetInfo().GetValueToText())
    return converter->TextToValue(text.c_str(), &value);
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // The whole text must be a number: "12" is taken, "12 dB" is not. The empty text needs its own
  // test, since there the end pointer also stands on the terminating zero.
  return !text.empty() && end && *end == 0;
}

}  // namespace

CContextAttributes::CContextAttributes(const std::string& context) : m_given(!context.empty()) {
  if (m_given) m_attributes.SetAttribute("ApplicativeContext", context.c_str());
}

// The iterator is allocated here and the caller has to delete it.
Containers::IConstValueIterator<const char*>* NewNamesIterator(const std::vector<std::string>& names) {
  return new CFormatsIterator(names);
}

bool SetClipboardText(System::IClipboard& clipboard, const char* text) {
  // Bad text is refused before the clipboard is touched.
  if (!text || !Platform::IsValidUtf8(text)) return false;
  return SetBytes(clipboard, GUI::TextFormatFromUtf8(text), System::kClipboardUnicodeTextFormat);
}

bool GetClipboardText(System::IClipboard& clipboard, std::string& text) {
  std::vector<std::uint8_t> bytes;
  if (!ReadFormat(clipboard, System::kClipboardUnicodeTextFormat, bytes)) return false;
  text = GUI::Utf8FromTextFormat(bytes.data(), bytes.size());
  return true;
}

// Only asks whether the format is present; reading it can still fail, for example when it is too
// large.
bool HasClipboardText(System::IClipboard& clipboard) {
  return clipboard.HasFormat(System::kClipboardUnicodeTextFormat);
}

bool SetClipboardFilePath(System::IClipboard& clipboard, const char* path) {
  if (!path || !Platform::IsValidUtf8(path)) return false;
  return SetBytes(clipboard, GUI::FileListFormatFromPaths({path}), System::kClipboardFileDropFormat);
}

bool GetClipboardFilePath(System::IClipboard& clipboard, std::string& path) {
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> paths;
  if (!ReadFormat(clipboard, System::kClipboardFileDropFormat, bytes) ||
      !GUI::PathsFromFileListFormat(bytes.data(), bytes.size(), paths) || paths.empty())
    return false;
  // Of several files only the first is used.
  path = paths.front();
  return true;
}

bool HasClipboardFilePath(System::IClipboard& clipboard) {
  return clipboard.HasFormat(System::kClipboardFileDropFormat);
}

// Without an object or a type identifier the result is the bare prefix, so callers may pass null.
std::string ObjectTypeId(const Runtime::IDynamicObject* object) {
  const char* type = object ? DataModel::GetDataTypeId(*object) : nullptr;
  return std::string(kObjectTypePrefix) + (type ? type : "");
}

// The standard formats let text and paths be exchanged with other programs. The kind of the object
// matters only to the last case.
std::string ObjectFormatName(const std::string& applicativeType, const Runtime::IDynamicObject* object) {
  if (applicativeType == kTextApplicativeType) return System::kClipboardUnicodeTextFormat;
  if (applicativeType == kFilePathApplicativeType) return System::kClipboardFileDropFormat;
  return Serialization::ClipboardFormatName(applicativeType.c_str(), ObjectTypeId(object).c_str()).CStr();
}

bool CObjectContentSerializer::SerializeTo(Serialization::IWriteDataStream& stream) const {
  const auto* serializer = static_cast<const Serialization::IValueSerialize*>(
      m_object.GetConstInterface(Serialization::IValueSerialize::InterfaceId));
  const auto* info = static_cast<const DataModel::IConstObjectInfo*>(
      m_object.GetConstInterface(DataModel::IConstObjectInfo::InterfaceId));
  const auto& policy = DataModel::CDataModelPersistencyPolicy::Default();
  // Metadata is written ahead of the value, and an object that cannot serialize its value fails
  // before anything is written.
  if (!serializer || !DataModel::WriteObjectMetadata(stream, "content", info, &policy)) return false;
  return Serialization::WriteValue(stream, "content", *serializer);
}

bool CObjectContentSerializer::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  auto* deserializer = static_cast<Serialization::IValueDeSerialize*>(
      m_object.GetInterface(Serialization::IValueDeSerialize::InterfaceId));
  const auto* info = static_cast<const DataModel::IConstObjectInfo*>(
      m_object.GetConstInterface(DataModel::IConstObjectInfo::InterfaceId));
  const auto& policy = DataModel::CDataModelPersistencyPolicy::Default();
  // A document without the value would reset the object to its defaults.
  const auto* xml = dynamic_cast<const Serialization::CXmlBaseDataObject*>(&stream);
  // Only an XML stream can be asked this in advance; for another kind of stream the cast gives
  // null and the test is skipped.
  if (!deserializer || (xml && !xml->HasItem("content"))) return false;
  // The metadata is read before the value, so a mismatch is found while the object still has its
  // old value.
  if (!DataModel::ReadObjectMetadata(stream, "content", info, &policy)) return false;
  // A value that fails to read may leave the object half-changed or at its default:
  // the value it had goes back.
  const auto* serializer = static_cast<const Serialization::IValueSerialize*>(
      m_object.GetConstInterface(Serialization::IValueSerialize::InterfaceId));
  // The backup is made in memory just before the object is changed. An object that cannot be
  // serialized has none and stays as the failed read left it.
  Serialization::CXmlDataObject before;
  const bool saved = serializer && Serialization::WriteValue(before, "content", *serializer);
  if (Serialization::ReadValue(stream, "content", *deserializer)) return true;
  // Restoring does not turn the load into a success: the caller still gets false.
  if (saved) Serialization::ReadValue(before, "content", *deserializer);
  return false;
}

// The parameter is remembered only if it is not 0 now. When it is already 0, as inside another
// such scope, this one neither changes it nor raises it to 1 too early.
CLoadScope::CLoadScope(Runtime::IDynamicObject& object, DataModel::ICaptureParam* alive)
    : m_capture(static_cast<Core::ICapture*>(object.GetInterface(Core::ICapture::InterfaceId))),
      m_alive(alive && alive->GetValue() != 0 ? alive : nullptr) {
  if (m_capture) m_capture->BeginCapture();
  if (m_alive) m_alive->SetValue(0);
}

// Undoes the steps in reverse, on success and failure alike, so "alive" returns to 1 while the
// edit is still open.
CLoadScope::~CLoadScope() {
  if (m_alive) m_alive->SetValue(1);
  if (m_capture) m_capture->EndCapture();
}

// The format name depends on the object's kind, so it is computed anew for each object. The list
// must already hold its one entry.
void CObjectDataProvider::SetObject(Runtime::IDynamicObject* object) {
  m_object = object;
  m_formats.front() = ObjectFormatName(m_type, object);
}

Containers::IConstValueIterator<const char*>* CObjectDataProvider::BuildSupportedTypesIterator() const {
  return new CFormatsIterator(m_formats);
}

bool CObjectDataProvider::SaveDataForType(System::IClipboard& clipboard, const char* type) const {
  // A null type means the provider's own format; another name than that is refused.
  if (!m_object || (type && m_formats.front() != type)) return false;
  if (m_type == kTextApplicativeType || m_type == kFilePathApplicativeType) {
    const bool text = m_type == kTextApplicativeType;
    if (const auto* string = PartOf<const DataModel::IConstCaptureString>(*m_object)) {
      const char* value = string->GetValue();
      // A null value is copied as empty text, but as a path it is passed on as null and refused.
      return text ? SetClipboardText(clipboard, value ? value : "") : SetClipboardFilePath(clipboard, value);
    }
    const auto* param = PartOf<const DataModel::IConstCaptureParam>(*m_object);
    // A parameter can be copied as text but not as a file path.
    return text && param && SetClipboardText(clipboard, ParamText(*param).c_str());
  }
  // Declared before the clipboard object that receives its attributes, and so destroyed after it.
  const CContextAttributes attributes(m_context);
  Serialization::CObjectClipboard objects(clipboard, attributes.Get());
  const CObjectContentSerializer content(*m_object);
  return objects.CopyObject(content, ObjectTypeId(m_object).c_str(),
                            m_type.empty() ? nullptr : m_type.c_str());
}

}  // namespace Wexel::AppEngine

namespace Wexel::AppEngine::GUIActions {

void CObjectDataReceiver::SetObject(Runtime::IDynamicObject* object) {
  m_object = object;
  m_formats.front() = ObjectFormatName(m_type, object);
}

Containers::IConstValueIterator<const char*>* CObjectDataReceiver::BuildSupportedTypesIterator() const {
  return new CFormatsIterator(m_formats);
}

// Looks only at which formats are present, not at the content: text such as "abc" gives true for a
// numeric parameter, although LoadText may then refuse it.
bool CObjectDataReceiver::CanLoadData(System::IClipboard& clipboard) {
  if (m_type == kTextApplicativeType) return HasClipboardText(clipboard);
  if (m_type == kFilePathApplicativeType) return HasClipboardFilePath(clipboard);
  const CContextAttributes attributes(m_context);
  Serialization::CObjectClipboard objects(clipboard, attributes.Get());
  return objects.HasObject(ObjectTypeId(m_object).c_str(), m_type.c_str());
}

// Relies on the caller having checked the object for null. A string object takes any text, while a
// parameter takes only text that parses and is not offered paths.
bool CObjectDataReceiver::LoadText(System::IClipboard& clipboard) {
  std::string text;
  const bool path = m_type == kFilePathApplicativeType;
  if (!(path ? GetClipboardFilePath(clipboard, text) : GetClipboardText(clipboard, text))) return false;
  if (auto* string = PartOf<DataModel::ICaptureString>(*m_object)) {
    string->SetValue(text.c_str());
    return true;
  }
  auto* param = path ? nullptr : PartOf<DataModel::ICaptureParam>(*m_object);
  double value = 0;
  // Parsing finishes before SetValue, so text that is no value leaves the parameter as it was.
  if (!param || !ParamValue(*param, text, value)) return false;
  param->SetValue(value);
  return true;
}

bool CObjectDataReceiver::LoadData(System::IClipboard& clipboard) {
  if (!m_object) return false;
  // Lives until the return expression has been evaluated, so both kinds of loading below run
  // inside it. A failed load therefore lowers and raises "alive" as well.
  const CLoadScope scope(*m_object, m_alive);
  if (m_type == kTextApplicativeType || m_type == kFilePathApplicativeType) return LoadText(clipboard);
  const CContextAttributes attributes(m_context);
  Serialization::CObjectClipboard objects(clipboard, attributes.Get());
  CObjectContentSerializer content(*m_object);
  return objects.PasteObject(content, ObjectTypeId(m_object).c_str(), m_type.c_str());
}

}  // namespace Wexel::AppEngine::GUIActions
