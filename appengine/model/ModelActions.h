// The model's built-in action types: running a list of actions in order, scanning
// folders into collections, and the principal-component map of presets
// (PrincipalComponentActions.h); with the factories that make them from ACTION elements.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "appengine/document/CustomAction.h"
#include "appengine/model/RootPathsList.h"
#include "core/Thread.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureObject.h"
#include "datamodel/Collection.h"

namespace Wexel::AppEngine::ModelActions {

// The object under id as interface I, through the connect; a missing object or one
// without the interface is reported to log (may be null) with kind as its word.
template <class I>
I* LookUp(IAppModelConnect& connect, const std::string& id, Core::IMessageLog* log, const char* kind) {
  Runtime::IDynamicObject* object = connect.GetObject(id.c_str());
  if (!object) {
    if (log) log->Log(Core::kMessageError, (id + ": Unknown identifier (object does not exist).").c_str(), 0);
    return nullptr;
  }
  auto* found =
      static_cast<I*>(object->GetInterface(Runtime::TInterfaceIdentifier<std::remove_const_t<I>>::Get()));
  if (!found && log) {
    log->Log(Core::kMessageError, (id + ": Unknown " + kind + " identifier (wrong object type).").c_str(), 0);
  }
  return found;
}

// The ';'-separated parts of text; empty parts kept when keepEmpty.
std::vector<std::string> SplitList(const char* text, bool keepEmpty);
// Writes an object between a begin and an end of its capture.
template <class TObject, class TValue>
void WriteCaptured(TObject& object, TValue value) {
  object.BeginCapture();
  object.SetValue(value);
  object.EndCapture();
}

class CSequenceAction : public CBaseCustomAction {
 public:
  explicit CSequenceAction(const char* actionIds) : m_actionIds(actionIds ? actionIds : "") {}

 protected:
  bool OnLink(IAppModelConnect& connect) override;
  void OnUnlink() override { m_actions.clear(); }
  void Run() override;

 private:
  std::string m_actionIds;
  std::vector<DataModel::Objects::IConstAction*> m_actions;
};

struct CScanSettings {
  bool recursive = false;
  bool threaded = false;
  bool keepExtensions = false;
  std::string directoryStringId;
  std::string wildcards;
  std::string wildcardsStringId;
  std::string fileTypes;
  std::string filesCollectionId;
  std::string foldersCollectionId;
  CRootPathsList roots;
};

// Lists folders into collections, inline or on a thread of its own. The scan thread
// sees only its own copy of the settings and fills results it hands over whole; they
// are published on the model's thread, and only those of the latest run, never after
// Unlink or destruction.
class CScanDirectoryAction : public CBaseCustomAction {
 public:
  // Deeper folders are not entered: links can make a walk endless.
  static constexpr int kMaxDepth = 64;

  explicit CScanDirectoryAction(CScanSettings settings);
  ~CScanDirectoryAction() override;

  struct CEntry {
    std::string root;
    std::string relative;
    std::string name;
  };
  struct CResults {
    std::uint64_t generation = 0;
    std::vector<CEntry> files;
    std::vector<CEntry> folders;
  };

 protected:
  bool OnLink(IAppModelConnect& connect) override;
  void OnUnlink() override;
  void Run() override;

 private:
  struct CShared;
  class CScanJob;
  class CPublishCommand;

  void StopScan();
  void Publish(CResults& results);
  void PublishList(DataModel::ICollection& collection, const std::vector<CEntry>& entries);
  void PublishEntry(DataModel::ICollection& collection, int index, const CEntry& entry);

  CScanSettings m_settings;
  const DataModel::IConstCaptureString* m_folderString = nullptr;
  const DataModel::IConstCaptureString* m_wildcardsString = nullptr;
  DataModel::ICollection* m_files = nullptr;
  DataModel::ICollection* m_folders = nullptr;
  System::IThreadInvoker* m_invoker = nullptr;
  std::shared_ptr<CShared> m_shared;
  std::unique_ptr<System::CCommandThread> m_thread;
};

// The five factories: each makes its action from an ACTION element's attributes.
class CActionFactoryBase : public virtual ICustomActionFactory {
 public:
  Core::IMessageLog* SetMessageLog(Core::IMessageLog* log) override;

 protected:
  Core::IMessageLog* m_log = nullptr;
};

class CSequenceActionFactory : public CActionFactoryBase {
 public:
  ICustomActionFactory* Clone() const override { return new CSequenceActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

class CScanDirectoryActionFactory : public CActionFactoryBase {
 public:
  ICustomActionFactory* Clone() const override { return new CScanDirectoryActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

// The text of a path attribute, normalised; "" when absent.
std::string NormalizedPathAttribute(const Containers::IConstNamedAttributes& attributes, const char* name);
// True only for the exact text "true"; absent gives fallback.
bool FlagAttribute(const Containers::IConstNamedAttributes& attributes, const char* name, bool fallback);

}  // namespace Wexel::AppEngine::ModelActions
