// Loading a custom property's value from a file and saving it to one, through per-format
// loader and saver objects registered in the property's metadata: E + "_file_loader"
// for files with the extension E (lower case), "ANY_file_loader" for any other
// extension, and the same with "_file_saver".
#pragma once

#include <memory>

#include "datamodel/CustomPropertyDeSerializer.h"

namespace Wexel::DataModel {

class IFileLoader {
 public:
  static constexpr char InterfaceId[] = "{8F8BF8FC-C260-4D18-9054-A725DBF8F679}";
  virtual bool LoadFile(const char* path) = 0;
  virtual ~IFileLoader() = default;
};

class IFileSaver {
 public:
  static constexpr char InterfaceId[] = "{E706244D-E092-4670-BF22-3556D6B36683}";
  virtual bool SaveFile(const char* path) = 0;
  virtual ~IFileSaver() = default;
};

}  // namespace Wexel::DataModel

namespace Wexel::DataModel::Objects {

// Per-format objects, made by a property's metadata factory for one call.
class IDynamicPropertyValueLoader {
 public:
  static constexpr char InterfaceId[] = "{B65A11D7-5588-436B-9418-4E0C965068B1}";
  // A new value read from the file, owned by the caller, or null.
  virtual IDynamicPropertyValue* LoadValue(const char* path) = 0;
  virtual ~IDynamicPropertyValueLoader() = default;
};

class IDynamicPropertyValueSaver {
 public:
  static constexpr char InterfaceId[] = "{07868611-591A-4A07-8231-FCC096AFD03C}";
  virtual bool SaveValue(const IDynamicPropertyValue& value, const char* path) = 0;
  virtual ~IDynamicPropertyValueSaver() = default;
};

}  // namespace Wexel::DataModel::Objects

namespace Wexel::DataModel {

// The metadata entry name for a path: the file name's extension after its last dot,
// lower-cased, followed by suffix. Empty when the file name has no extension (no dot,
// a dot at the very end, or the last dot inside a folder name).
Core::CCharString FileFormatEntryName(const char* path, const char* suffix);

// Every failure is the result false: no metadata factory, no extension, no entry for
// it nor an "ANY" one, a loader that returns no value.
class CCustomPropertyFileLoader : public virtual IFileLoader {
 public:
  // property: not owned; hook: owned, may be null; invoker: may be null.
  CCustomPropertyFileLoader(ICaptureCustomProperty& property, ICustomPropertyHook* hook,
                            System::IThreadInvoker* invoker);

  // Sets the loaded value on the property (which keeps its own copy); a value that
  // finishes loading later replaces itself through the delayed-load handler.
  bool LoadFile(const char* path) override;

  CCustomPropertyDelayLoadHandler& GetHandler() noexcept { return m_handler; }

 private:
  ICaptureCustomProperty& m_property;
  std::unique_ptr<ICustomPropertyHook> m_hook;
  CCustomPropertyDelayLoadHandler m_handler;
};

class CCustomPropertyFileSaver : public virtual IFileSaver {
 public:
  explicit CCustomPropertyFileSaver(const IConstCaptureCustomProperty& property) noexcept
      : m_property(property) {}
  // The saver's result for the property's current value.
  bool SaveFile(const char* path) override;

 private:
  const IConstCaptureCustomProperty& m_property;
};

}  // namespace Wexel::DataModel
