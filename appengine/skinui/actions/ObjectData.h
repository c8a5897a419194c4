// How a model object travels through the clipboard and drag and drop: as text, as a
// file path, or as a document in a format of its applicative type and data type, so
// that only an object of the same kind under the same use accepts it. The provider
// writes an object's value, the receiver reads one back; copy and paste, drag sources
// and drop targets share them.
#pragma once

#include <string>
#include <vector>

#include "core/Clipboard.h"
#include "core/Disconnect.h"
#include "core/DynamicObject.h"
#include "datamodel/CaptureObject.h"
#include "gui/windowing/DragDrop.h"
#include "serialization/DataStream.h"
#include "serialization/NamedAttributes.h"

namespace Wexel::AppEngine {

inline constexpr char kTextApplicativeType[] = "system::text";
inline constexpr char kFilePathApplicativeType[] = "system::filepath";
// Before an object's data type in its clipboard format.
inline constexpr char kObjectTypePrefix[] = "{A94BDC9F-2AAA-4E3B-B357-9653AF2678CC}";

// The text and file-path formats over a clipboard. Set* write nothing for null or
// text that is not UTF-8; Get* are true when the format is present.
bool SetClipboardText(System::IClipboard& clipboard, const char* text);
bool GetClipboardText(System::IClipboard& clipboard, std::string& text);
bool HasClipboardText(System::IClipboard& clipboard);
bool SetClipboardFilePath(System::IClipboard& clipboard, const char* path);
// The first path of the list.
bool GetClipboardFilePath(System::IClipboard& clipboard, std::string& path);
bool HasClipboardFilePath(System::IClipboard& clipboard);

// The stream attributes of an object document: "ApplicativeContext" when a context is given.
class CContextAttributes {
 public:
  explicit CContextAttributes(const std::string& context);
  const Containers::IConstNamedAttributes* Get() const { return m_given ? &m_attributes : nullptr; }

 private:
  Containers::CNamedAttributes m_attributes;
  bool m_given;
};

// A new iterator over the names (which must outlive it).
Containers::IConstValueIterator<const char*>* NewNamesIterator(const std::vector<std::string>& names);

// The format name an object of that kind travels under for the applicative type.
std::string ObjectFormatName(const std::string& applicativeType, const Runtime::IDynamicObject* object);
// kObjectTypePrefix followed by the object's data type (nothing for an object of none).
std::string ObjectTypeId(const Runtime::IDynamicObject* object);

// The object's value under "content", its metadata first, as the persistency policy
// lets it through the stream's context; writing and reading fail when the policy keeps
// the value out, so a refused object is never reported as saved or loaded.
class CObjectContentSerializer : public virtual Serialization::ISerialize,
                                 public virtual Serialization::IDeSerialize {
 public:
  explicit CObjectContentSerializer(Runtime::IDynamicObject& object) noexcept : m_object(object) {}
  bool SerializeTo(Serialization::IWriteDataStream& stream) const override;
  bool DeSerializeFrom(const Serialization::IReadDataStream& stream) override;

 private:
  Runtime::IDynamicObject& m_object;
};

// An edit of the object for the length of a load, and the model's "alive" parameter
// at 0 meanwhile when it was not 0.
class CLoadScope {
 public:
  CLoadScope(Runtime::IDynamicObject& object, DataModel::ICaptureParam* alive);
  CLoadScope(const CLoadScope&) = delete;
  CLoadScope& operator=(const CLoadScope&) = delete;
  ~CLoadScope();

 private:
  Core::ICapture* m_capture;
  DataModel::ICaptureParam* m_alive;
};

class CObjectDataProvider : public virtual GUI::IClipboardDataProvider, public virtual Core::IDisconnect {
 public:
  CObjectDataProvider(const char* applicativeType, const char* context)
      : m_type(applicativeType ? applicativeType : ""), m_context(context ? context : "") {}

  void SetObject(Runtime::IDynamicObject* object);
  Runtime::IDynamicObject* GetObject() const noexcept { return m_object; }
  const std::string& GetFormatName() const noexcept { return m_formats.front(); }
  Containers::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const override;
  // type: null for the provider's own format.
  bool SaveDataForType(System::IClipboard& clipboard, const char* type) const override;
  void Disconnect() override { SetObject(nullptr); }

 private:
  std::string m_type;
  std::string m_context;
  Runtime::IDynamicObject* m_object = nullptr;
  std::vector<std::string> m_formats{std::string()};
};

}  // namespace Wexel::AppEngine

namespace Wexel::AppEngine::GUIActions {

class CObjectDataReceiver : public virtual GUI::IClipboardDataReceiver, public virtual Core::IDisconnect {
 public:
  CObjectDataReceiver(const char* applicativeType, const char* context)
      : m_type(applicativeType ? applicativeType : ""), m_context(context ? context : "") {}

  void SetObject(Runtime::IDynamicObject* object);
  void SetAlive(DataModel::ICaptureParam* alive) noexcept { m_alive = alive; }
  Runtime::IDynamicObject* GetObject() const noexcept { return m_object; }
  const std::string& GetFormatName() const noexcept { return m_formats.front(); }
  Containers::IConstValueIterator<const char*>* BuildSupportedTypesIterator() const override;
  bool CanLoadData(System::IClipboard& clipboard) override;
  bool LoadData(System::IClipboard& clipboard) override;
  void Disconnect() override { SetObject(nullptr); }

 private:
  bool LoadText(System::IClipboard& clipboard);

  std::string m_type;
  std::string m_context;
  Runtime::IDynamicObject* m_object = nullptr;
  DataModel::ICaptureParam* m_alive = nullptr;
  std::vector<std::string> m_formats{std::string()};
};

}  // namespace Wexel::AppEngine::GUIActions
