/*
 * Loads a plug-in's global, shared and instance models and carries their events and state to the
 * core. Work on the models is packed into a function and run on the message loop's thread while
 * the caller waits. Connect is the way in: it stores the connections, takes the global and shared
 * models from a process-wide cache counted by references, and builds the instance model on top of
 * them. Release goes the other way, instance first. Relays pass model events on to providers owned
 * by the plug-in model, so outside listeners stay registered while models come and go.
 */
#include "plugin/model/AudioPluginModel.h"

#include <filesystem>
#include <functional>
#include <map>

#include "core/DebugOutput.h"
#include "core/FileUtilities.h"
#include "core/ProcessWide.h"
#include "datamodel/NamedObjectsMTProxyFactory.h"
#include "gui/windowing/FunctionCommand.h"
#include "plugin/AudioPluginDefaultSettings.h"
#include "plugin/model/PluginModelBuilder.h"
#include "serialization/MessageLog.h"
#include "serialization/XmlDataObject.h"

namespace Wexel::Audio::Plugin {

namespace {

namespace fs = std::filesystem;
using AppEngine::CSkinModel;

// The global model's state in the settings folder, saved whenever the model's state
// changes; a write that fails leaves the previous file.
class CGlobalStateFile {
 public:
  // Reads the file before listening, so restoring the state does not trigger a save of what was
  // just read. When the file is missing or cannot be loaded, the model stays as it was built.
  CGlobalStateFile(CSkinModel& model, std::string path, std::string key)
      : m_model(model), m_path(std::move(path)), m_key(std::move(key)) {
    Serialization::CXmlDataObject document("Global");
    if (System::FileExists(m_path.c_str()) && document.LoadFile(m_path.c_str()))
      document.ReadObject(m_key.c_str(), m_model);
    m_model.GetPersistentObjectsEvents().AddListener(&m_save);
  }
  // Not copyable because the model holds the address of m_save, and m_save points back to this
  // object.
  CGlobalStateFile(const CGlobalStateFile&) = delete;
  CGlobalStateFile& operator=(const CGlobalStateFile&) = delete;
  ~CGlobalStateFile() { m_model.GetPersistentObjectsEvents().RemoveListener(&m_save); }

 private:
  // The settings folder is made with the first file written to it.
  void Save() {
    // The document is complete in memory before the disk is touched, so a model that cannot be
    // written leaves folder and file alone.
    Serialization::CXmlDataObject document("Global");
    if (!document.WriteObject(m_key.c_str(), m_model)) return;
    Core::Path::CreateFolderRecursive(fs::path(m_path).parent_path().string().c_str());
    SaveReplacing(document, m_path);
  }

  // Not owned, and used again by the destructor to stop listening: the model must outlive this
  // object.
  CSkinModel& m_model;
  std::string m_path;
  std::string m_key;
  Core::TCommand<CGlobalStateFile> m_save{this, &CGlobalStateFile::Save};
};

// Models shared by the plug-in models of the process, by file path. Used on the loop's
// thread only.
struct CachedModel {
  std::unique_ptr<CSkinModel> model;
  // Declared after the model and so destroyed before it, as its destructor still calls the model.
  // Null for shared models, which have no file of their own.
  std::unique_ptr<CGlobalStateFile> state;
  // The number of plug-in models using the entry; it is erased when this reaches 0.
  int references = 0;
};
// Process-wide, not a static object: a host may release its last instance from its own
// static destructors, after this library's have run. Kept while a model is shared.
struct CModelCache {
  std::map<std::string, CachedModel> models;
  bool InUse() const noexcept { return !models.empty(); }
};
// There is no lock: the map is guarded only by being used from functions that run on the loop's
// thread.
std::map<std::string, CachedModel>& Cache() { return System::TProcessWide<CModelCache>::Get().models; }

// An empty path means the product names no such model, which is treated like a missing file.
bool FileExists(const std::string& path) { return !path.empty() && System::FileExists(path.c_str()); }

// A built model, or null (and one debug line) when its build logged an error.
template <class Build>
std::unique_ptr<CSkinModel> MakeModel(System::CMessageLoop& loop, const std::string& path, Build&& build) {
  CoreUtilities::CMemMessageLog log;
  // The model is handed the loop and its timers, so it has to be gone before the loop is released.
  auto model = std::make_unique<CSkinModel>(&loop.GetTimerSerializer(), &loop, nullptr, nullptr);
  const bool built = build(*model, log);
  // Both tests are needed: a build can return true and still have logged an error.
  if (built && log.CountMessages(Core::kMessageError) == 0) return model;
  System::OutputDebugLine(("plug-in model not loaded: " + path).c_str());
  return nullptr;
}

// A model named "Main" is kept in "Main.xml" under the key "Main". Without a name, "mix.skin"
// gives the file "mix.skin.xml" and the key "mix", since here the extension stays and in
// GlobalStateKey it goes. Changing either rule would leave settings already saved unfound.
std::string GlobalStateFileName(const CSkinModel& model, const std::string& path) {
  const char* name = model.GetName();
  return name && *name ? std::string(name) + ".xml" : fs::path(path).filename().string() + ".xml";
}

std::string GlobalStateKey(const CSkinModel& model, const std::string& path) {
  const char* name = model.GetName();
  return name && *name ? std::string(name) : fs::path(path).stem().string();
}

IAudioPluginModel* MakePluginModel(ModelInitCallback callback) { return new CAudioPluginModel(callback); }

}  // namespace

// Stands as listener on a model and notifies one of the plug-in model's providers. It is both a
// command and a notification target, so it fits either kind of listener. The provider must
// implement INotify; otherwise the reference cast throws std::bad_cast. It holds a reference, so
// the provider has to outlive it.
class CAudioPluginModel::CRelay : public virtual Core::ICommand, public virtual Core::INotify {
 public:
  explicit CRelay(Core::IEventProvider& target) : m_target(dynamic_cast<Core::INotify&>(target)) {}
  void Execute() override { m_target.Notify(); }
  void Notify() override { m_target.Notify(); }

 private:
  Core::INotify& m_target;
};

CAudioPluginModel::CAudioPluginModel(ModelInitCallback callback)
    : m_firstRelay(std::make_unique<CRelay>(m_firstEvents)),
      m_secondRelay(std::make_unique<CRelay>(m_secondEvents)),
      m_enableRelay(std::make_unique<CRelay>(m_enableEvents)),
      m_callback(callback) {}

CAudioPluginModel::~CAudioPluginModel() {
  // Models must be released on the loop while it still runs, hence before m_loop.Release(). With
  // nothing loaded the call is skipped, so the loop is not started just to be stopped.
  if (m_instance || m_shared || m_global) Connect(nullptr);
  m_loop.Release();
}

void CAudioPluginModel::Register() { SetAudioPluginModelMaker(&MakePluginModel); }

System::CMessageLoop& CAudioPluginModel::GetLoop() { return *m_loop.Get(); }

// The command lives on this stack and callers capture locals by reference, so the synchronous call
// is essential: IsEnabled, for one, reads its result right after it.
void CAudioPluginModel::RunOnLoop(const std::function<void()>& call) const {
  GUI::CFunctionCommand command(call);
  m_loop.Get()->InvokeSync(&command, false);
}

// Empty until connections with data paths are set; FileExists then rejects the path and no model
// is loaded.
std::string CAudioPluginModel::GetInstanceModelPath() const {
  const IAudioPluginDataPath* paths = m_connections.GetDataPaths();
  return paths ? paths->GetModelFile() : "";
}
std::string CAudioPluginModel::GetSharedModelPath() const {
  const IAudioPluginDataPath* paths = m_connections.GetDataPaths();
  return paths ? paths->GetSharedModelFile() : "";
}
std::string CAudioPluginModel::GetGlobalModelPath() const {
  const IAudioPluginDataPath* paths = m_connections.GetDataPaths();
  return paths ? paths->GetGlobalModelFile() : "";
}

// Reports true when there is no instance model, so a product without one counts as enabled.
bool CAudioPluginModel::IsEnabled() {
  bool enabled = true;
  if (m_instance) RunOnLoop([&] { enabled = m_instance->IsEnabled(); });
  return enabled;
}

void CAudioPluginModel::Enable(bool enable) {
  // Without an instance model the request is dropped and not applied to one loaded later.
  if (m_instance) RunOnLoop([&] { m_instance->Enable(enable); });
}

void CAudioPluginModel::Connect(const IPluginGUIConnections* connections) {
  if (!connections) {
    // The instance model was built with pointers to the other two and with m_connections, so it
    // goes first and the connections are cleared last.
    if (m_instance || m_shared || m_global) {
      RunOnLoop([&] {
        ReleaseInstance();
        ReleaseShared();
        ReleaseGlobal();
      });
    }
    m_connections.CopyFrom(nullptr);
    return;
  }
  // Must come before the checks below, which take the file paths from the copied connections.
  m_connections.CopyFrom(connections);
  // A product without model files never starts the loop.
  if (FileExists(GetGlobalModelPath()) || FileExists(GetSharedModelPath()) ||
      FileExists(GetInstanceModelPath()))
    RunOnLoop([&] { LoadModels(); });
}

// Keeps the global model and the connections, so a later Connect finds the global model still
// loaded and fetches only the other two.
void CAudioPluginModel::ReleaseInstanceAndShared() {
  if (!m_instance && !m_shared) return;
  RunOnLoop([&] {
    ReleaseInstance();
    ReleaseShared();
  });
}

// Runs on the loop's thread. Global and shared models already held are kept, while the instance
// model is always replaced.
void CAudioPluginModel::LoadModels() {
  System::CMessageLoop& loop = GetLoop();
  auto hook = [this](AppEngine::CSkinModelFactory& factory, const char* path) {
    if (m_callback) m_callback(&factory, path);
  };
  // Two plug-in models naming the same path share one model: the first builds it with a count of
  // 1, the second raises it to 2, and the entry goes when both have released it.
  auto cached = [&](const std::string& path, bool global) -> CSkinModel* {
    auto found = Cache().find(path);
    if (found != Cache().end()) {
      ++found->second.references;
      return found->second.model.get();
    }
    auto model = MakeModel(loop, path, [&](CSkinModel& m, Core::IMessageLog& log) {
      return BuildModelFromFile(path.c_str(), m, &log, hook);
    });
    // Returns before an entry is made, so a failed build is not remembered and the next request
    // tries again.
    if (!model) return nullptr;
    CachedModel& entry = Cache()[path];
    if (global) {
      const IAudioPluginDataPath* paths = m_connections.GetDataPaths();
      const std::string folder = paths ? paths->GetSettingsFolder() : "";
      // Takes a reference to the model before the pointer is moved into the entry; the move keeps
      // the object at the same address, so the reference stays good.
      entry.state = std::make_unique<CGlobalStateFile>(
          *model, (fs::path(folder) / GlobalStateFileName(*model, path)).string(),
          GlobalStateKey(*model, path));
    }
    entry.model = std::move(model);
    entry.references = 1;
    return entry.model.get();
  };
  if (!m_global) {
    // The path is stored only when no model is held, because ReleaseGlobal needs the very key the
    // reference was counted under. Overwriting it while holding a model would release the wrong
    // entry. The same goes for m_sharedPath.
    m_globalPath = GetGlobalModelPath();
    if (FileExists(m_globalPath)) m_global = cached(m_globalPath, true);
  }
  if (!m_shared) {
    m_sharedPath = GetSharedModelPath();
    if (FileExists(m_sharedPath)) m_shared = cached(m_sharedPath, false);
    if (m_shared) {
      // Every plug-in model that uses the shared model adds its own relays, so one change reaches
      // all of them. ReleaseShared must remove the same pairs.
      m_shared->GetPersistentObjectsEvents().AddListener(m_firstRelay.get());
      m_shared->GetStateModifiedEvents().AddListener(m_secondRelay.get());
    }
  }
  // Comes before the new path is checked, so a product whose instance file is gone ends up with no
  // instance model and not with the old one.
  ReleaseInstance();
  m_instancePath = GetInstanceModelPath();
  if (!FileExists(m_instancePath)) return;
  // Built last because it is given the shared and global models, either of which may be null.
  m_instance = MakeModel(loop, m_instancePath, [&](CSkinModel& m, Core::IMessageLog& log) {
    return BuildPluginModel(m_instancePath.c_str(), m, m_connections, &log, m_firstRelay.get(),
                            m_secondRelay.get(), m_shared, m_global, hook);
  });
  if (!m_instance) return;
  m_instance->GetStateModifiedEvents().AddListener(m_secondRelay.get());
  m_instance->GetPersistentObjectsEvents().AddListener(m_firstRelay.get());
  m_instance->GetEnableEvents().AddListener(m_enableRelay.get());
  // The proxies refer to the instance model's dictionary and so must not outlive that model.
  m_objects = std::make_unique<DataModel::Objects::CNamedObjectsMTProxyFactory>(
      &m_instance->GetObjectsDictionary(), &loop);
}

void CAudioPluginModel::ReleaseInstance() {
  if (!m_instance) return;
  // Undoes LoadModels backwards: the proxies go while the dictionary exists, then the listeners
  // while the model does. Resetting the model first would leave both with a dead object.
  m_objects.reset();
  m_instance->GetStateModifiedEvents().RemoveListener(m_secondRelay.get());
  m_instance->GetPersistentObjectsEvents().RemoveListener(m_firstRelay.get());
  m_instance->GetEnableEvents().RemoveListener(m_enableRelay.get());
  m_instance.reset();
}

void CAudioPluginModel::ReleaseShared() {
  if (!m_shared) return;
  // The relays must come off even when others keep the model, or it would go on calling relays
  // that die with this plug-in model.
  m_shared->GetPersistentObjectsEvents().RemoveListener(m_firstRelay.get());
  m_shared->GetStateModifiedEvents().RemoveListener(m_secondRelay.get());
  m_shared = nullptr;
  auto found = Cache().find(m_sharedPath);
  // Erasing the entry destroys the model, so m_shared is cleared beforehand.
  if (found != Cache().end() && --found->second.references == 0) Cache().erase(found);
}

// No listeners to remove here, since LoadModels adds none to the global model. When the last
// reference goes, the entry's state file object stops listening before the model is destroyed.
void CAudioPluginModel::ReleaseGlobal() {
  if (!m_global) return;
  m_global = nullptr;
  auto found = Cache().find(m_globalPath);
  if (found != Cache().end() && --found->second.references == 0) Cache().erase(found);
}

// Used for writing and reading alike, so giving a model another name makes states saved under the
// old one unreadable for it.
const char* CAudioPluginModel::StateKey() const {
  const char* name = m_instance ? m_instance->GetName() : nullptr;
  return name && *name ? name : "model";
}

bool CAudioPluginModel::SerializeTo(Serialization::IWriteDataStream& stream) const {
  // The key is worked out inside the call, so the model's name is read on the loop's thread too.
  if (m_instance) RunOnLoop([&] { stream.WriteObject(StateKey(), *m_instance); });
  return true;
}

bool CAudioPluginModel::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  // A state meant for a product with an instance model is ignored, not refused, when none is
  // loaded.
  if (!m_instance) return true;
  RunOnLoop([&] {
    // Absent from a full state: the model returns to its defaults.
    if (!stream.ReadObject(StateKey(), *m_instance) && !stream.GetStreamFlag()) {
      // Reading from an empty object resets the model. When the stream flag is set, this is
      // skipped and a model absent from the stream keeps its present values.
      Serialization::CEmptyDataObject empty(stream.GetAttributes(), false);
      m_instance->DeSerializeFrom(empty);
    }
  });
  return true;
}

}  // namespace Wexel::Audio::Plugin
