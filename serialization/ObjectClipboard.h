// Copying serialisable objects to the clipboard and pasting them back. An object
// travels as the compact text of an XML document with the root "ClipboardData" (plus
// its terminating zero), under the format "_PellowinAudio_-[" + tag + "]-" + data type.
#pragma once

#include "core/Clipboard.h"
#include "serialization/DataStream.h"

namespace Wexel::Serialization {

inline constexpr char kClipboardFormatPrefix[] = "_PellowinAudio_-[";
inline constexpr char kClipboardFormatTagEnd[] = "]-";
inline constexpr char kClipboardRoot[] = "ClipboardData";
inline constexpr char kClipboardDataType[] = "DataType";
inline constexpr char kClipboardData[] = "Data";
// Larger documents on the clipboard are not read.
inline constexpr std::uint64_t kMaxClipboardDocumentBytes = std::uint64_t(16) << 20;

// The format name of an object; null tag and data type count as empty.
Core::CCharString ClipboardFormatName(const char* tag, const char* dataType);
// Splits a format name of an object into its tag and data type; false for any other name.
bool ParseClipboardFormatName(const char* name, Core::CCharString& tag, Core::CCharString& dataType);

class IObjectClipboard {
 public:
  virtual bool Clear() = 0;
  // Writes the object as "Data"; the format's data type is dataType (may be null).
  virtual bool CopyObject(const ISerialize& object, const char* dataType, const char* tag) = 0;
  // Also writes "DataType" (the class identifier); the format's data type is dataType,
  // or the class identifier when dataType is null.
  virtual bool CopyTypedObject(const ITypeSerializable& object, const char* dataType, const char* tag) = 0;
  // Whether an object format is present whose tag equals tag (any, for null) and whose
  // data type equals dataType or names a class creatable as it (any, for null).
  virtual bool HasObject(const char* dataType, const char* tag) = 0;
  // Whether the pasted object's class can be created as the interface typeId.
  virtual bool CanCreatePastedObject(const char* typeId, const char* tag) = 0;
  // Reads the object from the first format that HasObject would accept.
  virtual bool PasteObject(IDeSerialize& object, const char* dataType, const char* tag) = 0;
  // A new object (as the interface typeId, owned by the caller) of the pasted data's
  // class, or null. Only classes registered for typeId are created.
  virtual void* CreatePastedObject(const char* typeId, const char* tag) = 0;
  virtual ~IObjectClipboard() = default;
};

class CObjectClipboard : public virtual IObjectClipboard {
 public:
  // clipboard: not owned; attributes: the documents' stream attributes (not owned, may be null).
  explicit CObjectClipboard(System::IClipboard& clipboard,
                            const IConstNamedAttributes* attributes = nullptr) noexcept
      : m_clipboard(clipboard), m_attributes(attributes) {}

  bool Clear() override { return m_clipboard.Clear(); }
  bool CopyObject(const ISerialize& object, const char* dataType, const char* tag) override;
  bool CopyTypedObject(const ITypeSerializable& object, const char* dataType, const char* tag) override;
  bool HasObject(const char* dataType, const char* tag) override;
  bool CanCreatePastedObject(const char* typeId, const char* tag) override;
  bool PasteObject(IDeSerialize& object, const char* dataType, const char* tag) override;
  void* CreatePastedObject(const char* typeId, const char* tag) override;

 private:
  bool Copy(const ISerialize& object, const char* typeId, const char* dataType, const char* tag);

  System::IClipboard& m_clipboard;
  const IConstNamedAttributes* m_attributes;
};

}  // namespace Wexel::Serialization
