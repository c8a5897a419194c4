/*
 * Loads a model object from a file or saves it to one, for the plain actions and for the dialog
 * that wraps either. Linking finds the object, the optional path string and the root index in the
 * model. Running resolves the path against the root folders and tries the object's own file
 * interface, then an XML document. Saving stamps that document with the applicative type and data
 * type, and loading refuses a file whose stamps differ. Failures are shown to the user, and the
 * dialog also reports its outcome through a parameter.
 */
#include <sys/stat.h>

#include <cmath>
#include <cstdio>

#include "appengine/skinui/actions/GuiActionServices.h"
#include "appengine/skinui/actions/ObjectActions.h"
#include "core/Path.h"
#include "datamodel/CustomPropertyFileLoader.h"
#include "datamodel/DataModelPersistencyPolicy.h"
#include "platform/FileSystem.h"
#include "serialization/NamedAttributes.h"
#include "serialization/XmlDataObject.h"

namespace Wexel::AppEngine::GUIActions {

namespace {

// Saving writes it as the root element and loading refuses any other root, so a change here makes
// existing export documents unreadable.
constexpr char kExportRoot[] = "Export";

// The cast is unchecked: id has to be the identifier of I. A null from GetInterface stays null.
template <class I>
I* PartOf(Runtime::IDynamicObject& object, const char* id) {
  return static_cast<I*>(object.GetInterface(id));
}

// "alive" exists only in some skins (nested ones); its absence is no fault.
DataModel::ICaptureParam* FindAlive(IAppModelConnect& connect) {
  Runtime::IDynamicObject* object = connect.GetObject("alive");
  return object ? PartOf<DataModel::ICaptureParam>(
                      *object, Runtime::TInterfaceIdentifier<DataModel::ICaptureParam>::Get())
                : nullptr;
}

// Saves to a temporary file and renames it over path, so a failed save leaves the old file whole.
// The temporary sits in the target's own folder because a rename cannot cross file systems.
// "presets/a.xml" gives the folder "presets" and a temporary name starting with ".a.xml.";
// "/a.xml" gives "/", a bare name gives ".".
bool WriteReplacing(const Serialization::CXmlDataObject& document, const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string temporary = Platform::CreateTempFile(folder.c_str(), ("." + name + ".").c_str());
  if (temporary.empty()) return false;
  // The mode is set before the rename, so the file never stands under its final name with the
  // temporary's rights.
  const bool saved = document.SaveFile(temporary.c_str()) && ::chmod(temporary.c_str(), 0644) == 0 &&
                     std::rename(temporary.c_str(), path.c_str()) == 0;
  if (!saved) Platform::DeleteFile(temporary.c_str());
  return saved;
}

}  // namespace

bool CObjectFileLoader::LoadFromFile(const char* path) {
  if (!m_object || !path) return false;
  // Lives until whichever return is taken, so it covers the object's own loader as well as the
  // document route.
  const CLoadScope scope(*m_object, m_alive);
  // The object's own format is tried first; a refusal is no error but leads on to the XML
  // document.
  if (auto* own = PartOf<DataModel::IFileLoader>(*m_object, DataModel::IFileLoader::InterfaceId);
      own && own->LoadFile(path))
    return true;
  std::string text;
  if (Platform::ReadRegularFile(path, kMaxObjectFileBytes, text) != Platform::FileReadResult::kRead)
    return false;
  const CContextAttributes context(loadContext);
  Serialization::CXmlDataObject document(kExportRoot, Serialization::kXmlTypedElementMode);
  document.SetAttributes(context.Get());
  if (!document.Parse(text.data(), text.size()) ||
      std::strcmp(document.GetRootElement()->Name(), kExportRoot) != 0)
    return false;
  // A missing key or an empty wanted value passes; only a stored value that differs refuses the
  // file. Stored "knob" against wanted "slider" fails, and so does a stored empty string against
  // "slider".
  auto matches = [&](const char* key, const char* wanted) {
    char* stored = nullptr;
    const bool held = document.ReadString(key, stored);
    const std::unique_ptr<char[]> owned(stored);
    return !held || !wanted || !*wanted || std::strcmp(stored ? stored : "", wanted) == 0;
  };
  // Both stamps are checked before any content is read into the object.
  if (!matches("applicative_type", applicativeType.c_str()) ||
      !matches("data_type", DataModel::GetDataTypeId(*m_object)))
    return false;
  CObjectContentSerializer content(*m_object);
  return content.DeSerializeFrom(document);
}

bool SaveObjectToFile(Runtime::IDynamicObject& object, const std::string& path,
                      const std::string& applicativeType, const std::string& saveContext) {
  if (path.empty()) return false;
  if (auto* own = PartOf<DataModel::IFileSaver>(object, DataModel::IFileSaver::InterfaceId);
      own && own->SaveFile(path.c_str()))
    return true;
  const CContextAttributes context(saveContext);
  Serialization::CXmlDataObject document(kExportRoot, Serialization::kXmlTypedElementMode);
  document.SetAttributes(context.Get());
  const char* dataType = DataModel::GetDataTypeId(object);
  const CObjectContentSerializer content(object);
  // The document is completed in memory first, so when the policy keeps the value out, the
  // function ends before WriteReplacing touches path.
  if (!document.WriteString("applicative_type", applicativeType.c_str()) ||
      !document.WriteString("data_type", dataType ? dataType : "") || !content.SerializeTo(document))
    return false;
  return WriteReplacing(document, path);
}

bool CObjectFileAction::LinkCommon(IAppModelConnect& connect, Runtime::IDynamicObject*& object) {
  bool ok = true;
  object = nullptr;
  // A missing object is logged but does not end the method, so both lookups below still run and
  // set their members afresh. An empty id logs nothing, yet the final test fails the link for want
  // of an object.
  if (!m_objectId.empty()) {
    object = connect.GetObject(m_objectId.c_str());
    if (!object) {
      ok = false;
      if (GetMessageLog())
        GetMessageLog()->Log(Core::kMessageError,
                             (m_objectId + ": Unknown identifier (object does not exist).").c_str(), 0);
    }
  }
  m_filePath = Find<const DataModel::IConstCaptureString>(connect, m_filePathStringId, "object", ok);
  m_rootIndex = Find<const DataModel::IConstCaptureParam>(connect, rootIndexParamId, "parameter", ok);
  return ok && object;
}

void CObjectFileAction::UnlinkCommon() {
  m_filePath = nullptr;
  m_rootIndex = nullptr;
}

bool CObjectFileAction::ResolvePath(bool mustExist, std::string& path) const {
  // A linked string overrides filePath even when its value is null or empty.
  const char* value = m_filePath ? m_filePath->GetValue() : nullptr;
  path = NormalizedPath(m_filePath ? (value ? value : "") : filePath);
  if (path.empty()) return false;
  // Absolute paths, and any path when no roots are configured, are taken as they stand.
  if (roots.IsEmpty() || path[0] == '/') return true;
  // A relative path (perhaps from a preset) stays under its root.
  if (path == ".." || path.rfind("../", 0) == 0) return false;
  // The index is rounded, so 1.6 asks for root 2; without the parameter -1 is passed.
  const int preferred = m_rootIndex ? static_cast<int>(std::lround(m_rootIndex->GetValue())) : -1;
  roots.ResolveRelativePath(path, mustExist, preferred);
  // ResolveRelativePath rewrites path in place; one that is still relative was found under no
  // root.
  return path[0] == '/';
}

bool CLoadObjectAction::OnLink(IAppModelConnect& connect) {
  Runtime::IDynamicObject* object = nullptr;
  const bool ok = LinkCommon(connect, object);
  // Set even when linking failed, so the loader does not keep the object of an earlier link.
  loader.SetObject(object);
  loader.SetAlive(FindAlive(connect));
  return ok;
}

void CLoadObjectAction::OnUnlink() {
  UnlinkCommon();
  loader.Disconnect();
}

bool CLoadObjectAction::TryLoad() {
  std::string path;
  return ResolvePath(true, path) && loader.LoadFromFile(path.c_str());
}

void CLoadObjectAction::ShowLoadFailure() {
  ShowActionError("Could not load data from file.", "Load File Error");
}

bool CLoadObjectAction::Load() {
  const bool loaded = TryLoad();
  if (!loaded) ShowLoadFailure();
  return loaded;
}

bool CSaveObjectAction::OnLink(IAppModelConnect& connect) { return LinkCommon(connect, m_object); }

bool CSaveObjectAction::Save() {
  if (!m_object) return false;
  std::string path;
  // The target need not exist yet, hence false. A missing object has already returned above,
  // without a message.
  const bool saved =
      ResolvePath(false, path) && SaveObjectToFile(*m_object, path, applicativeType, saveContext);
  if (!saved) ShowActionError("Could not save data to file.", "Save File Error");
  return saved;
}

template <class TAction>
bool TObjectDialogAction<TAction>::OnLink(IAppModelConnect& connect) {
  if (m_save) m_defaultExtension = DefaultExtensionOf(fields.fileTypes);
  // Comes before Link so that the inner action can log an unknown object id.
  m_action.SetMessageLog(GetMessageLog());
  bool ok = m_action.Link(connect);
  m_result = Find<DataModel::ICaptureParam>(connect, fields.resultParamId, "writable parameter", ok);
  return ok;
}

template <class TAction>
void TObjectDialogAction<TAction>::Run() {
  CFileDialogRequest request;
  request.save = m_save;
  request.fileMustExist = !m_save;
  if (m_save) request.defaultExtension = m_defaultExtension;
  request.title = fields.title;
  request.fileTypes = fields.fileTypes;
  if (!fields.defaultPath.empty())
    request.initialDirectory = PrepareInitialFolder(fields.defaultPath, CRootPathsList());
  std::string chosen;
  bool done = GetGuiActionServices().RunFileDialog(request, chosen) && !chosen.empty();
  // Cancelling skips the action, so no error is shown; Load and Save show their own.
  if (done) {
    m_action.filePath = chosen;
    // Decided at compile time, so each action type needs only its own method.
    if constexpr (std::is_same_v<TAction, CLoadObjectAction>) {
      done = m_action.Load();
    } else {
      done = m_action.Save();
    }
  }
  // A failed load or save counts as no file, so that a skin can tell.
  if (m_result) m_result->SetValue(done ? 1.0 : 0.0);
}

// The member bodies are visible only in this source, so others can link against just these two
// instances.
template class TObjectDialogAction<CLoadObjectAction>;
template class TObjectDialogAction<CSaveObjectAction>;

}  // namespace Wexel::AppEngine::GUIActions
