/*
 * Moves a custom property's value between the property and a file, through a loader or saver
 * object chosen by the path's extension. Each call derives an entry name from the path, has the
 * metadata factory create that object, uses it once and gives it back before returning. A loaded
 * value passes through the hook before the property receives it.
 */
#include "datamodel/CustomPropertyFileLoader.h"

#include <cstring>

namespace Wexel::DataModel {

namespace {

constexpr char kLoaderSuffix[] = "_file_loader";
constexpr char kSaverSuffix[] = "_file_saver";

// A per-format object made by the metadata factory, given back to it on destruction.
template <class I>
class CFormatObject {
 public:
  CFormatObject(const Runtime::INamedObjectsFactory* factory, const char* path, const char* suffix)
      : m_factory(factory) {
    if (!m_factory) return;
    const Core::CCharString name = FileFormatEntryName(path, suffix);
    // An empty name stops here, so a path without an extension never reaches the "ANY" fallback.
    if (name.IsEmpty()) return;
    m_object = m_factory->CreateObject(name.CStr(), I::InterfaceId, nullptr);
    if (!m_object) {
      Core::CCharString any("ANY");
      any.Append(suffix);
      m_object = m_factory->CreateObject(any.CStr(), I::InterfaceId, nullptr);
    }
  }
  CFormatObject(const CFormatObject&) = delete;
  CFormatObject& operator=(const CFormatObject&) = delete;
  ~CFormatObject() {
    // A non-null m_object implies a factory, so m_factory needs no check; the id is the one used
    // for creation.
    if (m_object) m_factory->DestroyObject(m_object, I::InterfaceId);
  }
  I* Get() const noexcept { return static_cast<I*>(m_object); }

 private:
  const Runtime::INamedObjectsFactory* m_factory;
  void* m_object = nullptr;
};

}  // namespace

Core::CCharString FileFormatEntryName(const char* path, const char* suffix) {
  Core::CCharString name;
  if (!path) return name;
  const char* dot = std::strrchr(path, '.');
  const char* slash = std::strrchr(path, '/');
  const char* backslash = std::strrchr(path, '\\');
  if (backslash > slash) slash = backslash;
  // With the suffix "_file_loader", "dir/Take.WAV" gives "wav_file_loader", while "take." and
  // "dir.v2/take" give an empty name.
  if (!dot || dot[1] == 0 || (slash && slash > dot)) return name;
  name = dot + 1;
  name.Append(suffix);
  char* text = name.GetElements();
  // Only A to Z are changed, whatever the locale; the suffix is lowered along with the extension.
  for (int i = 0; text[i]; ++i) {
    if (text[i] >= 'A' && text[i] <= 'Z') text[i] = static_cast<char>(text[i] - 'A' + 'a');
  }
  return name;
}

CCustomPropertyFileLoader::CCustomPropertyFileLoader(ICaptureCustomProperty& property,
                                                     ICustomPropertyHook* hook,
                                                     System::IThreadInvoker* invoker)
    : m_property(property), m_hook(hook), m_handler(property, invoker) {}

bool CCustomPropertyFileLoader::LoadFile(const char* path) {
  CFormatObject<Objects::IDynamicPropertyValueLoader> loader(m_property.GetInfo().GetMetadataFactory(), path,
                                                             kLoaderSuffix);
  if (!loader.Get()) return false;
  // Locals are destroyed in reverse order, so the value is deleted before its loader goes back to
  // the factory.
  std::unique_ptr<Objects::IDynamicPropertyValue> value(loader.Get()->LoadValue(path));
  if (!value) return false;
  if (m_hook) {
    // The description goes first, since a hook such as CInitHook ignores values until it has seen
    // one.
    m_hook->PrepareInfo(m_property.GetInfo());
    m_hook->OnObjectCreated(value.get());
  }
  m_handler.Attach(value.get());
  m_property.SetValue(*value);
  return true;
}

bool CCustomPropertyFileSaver::SaveFile(const char* path) {
  CFormatObject<Objects::IDynamicPropertyValueSaver> saver(m_property.GetInfo().GetMetadataFactory(), path,
                                                           kSaverSuffix);
  if (!saver.Get()) return false;
  return saver.Get()->SaveValue(m_property.GetValue(), path);
}

}  // namespace Wexel::DataModel
