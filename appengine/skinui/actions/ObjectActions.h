// The skin actions that save a model object to a file of its own and load it back,
// with or without a dialog, and that copy and paste it through the clipboard. An
// object file is an XML document "Export" holding the use it was saved for
// ("applicative_type"), the object's kind ("data_type") and its value ("content").
#pragma once

#include <memory>
#include <string>

#include "appengine/skinui/actions/GuiActions.h"
#include "appengine/skinui/actions/ObjectData.h"
#include "core/Command.h"
#include "core/TimerProvider.h"

namespace Wexel::AppEngine::GUIActions {

// Object files larger than this are not read.
inline constexpr std::size_t kMaxObjectFileBytes = std::size_t(16) << 20;

// Reads an object file (or lets the object's own file loader read the path) into the
// object; the file drop receivers use it too.
class CObjectFileLoader : public virtual Core::IDisconnect {
 public:
  void SetObject(Runtime::IDynamicObject* object) noexcept { m_object = object; }
  void SetAlive(DataModel::ICaptureParam* alive) noexcept { m_alive = alive; }
  Runtime::IDynamicObject* GetObject() const noexcept { return m_object; }
  std::string applicativeType;
  std::string loadContext;
  // False when nothing was loaded: no object, a file that cannot be read, is no object
  // file, is of another use or kind, or holds a value the object does not take.
  bool LoadFromFile(const char* path);
  void Disconnect() override {
    m_object = nullptr;
    m_alive = nullptr;
  }

 private:
  Runtime::IDynamicObject* m_object = nullptr;
  DataModel::ICaptureParam* m_alive = nullptr;
};

// Writes the object (through its own file saver when it has one) to the path: into a
// new file beside it that then replaces it, so a failed save leaves the old file.
bool SaveObjectToFile(Runtime::IDynamicObject& object, const std::string& path,
                      const std::string& applicativeType, const std::string& saveContext);

// What LoadObject and SaveObject share: the object, the path and its roots.
class CObjectFileAction : public CGuiAction {
 public:
  std::string filePath;
  std::string rootIndexParamId;
  CRootPathsList roots;
  const std::string& GetObjectId() const noexcept { return m_objectId; }

 protected:
  CObjectFileAction(const char* objectId, const char* filePathStringId)
      : m_objectId(objectId ? objectId : ""), m_filePathStringId(filePathStringId ? filePathStringId : "") {}
  bool LinkCommon(IAppModelConnect& connect, Runtime::IDynamicObject*& object);
  void UnlinkCommon();
  // The path to work on; false when a relative path leaves its root.
  bool ResolvePath(bool mustExist, std::string& path) const;

 private:
  std::string m_objectId;
  std::string m_filePathStringId;
  const DataModel::IConstCaptureString* m_filePath = nullptr;
  const DataModel::IConstCaptureParam* m_rootIndex = nullptr;
};

class CLoadObjectAction : public CObjectFileAction {
 public:
  CLoadObjectAction(const char* objectId, const char* filePathStringId)
      : CObjectFileAction(objectId, filePathStringId) {}
  CObjectFileLoader loader;
  // Loads and shows the failure message; true when loaded.
  bool Load();
  // The same without the message, for a caller that holds a lock while loading.
  bool TryLoad();
  static void ShowLoadFailure();

 protected:
  bool OnLink(IAppModelConnect& connect) override;
  void OnUnlink() override;
  void Run() override { Load(); }
};

class CSaveObjectAction : public CObjectFileAction {
 public:
  CSaveObjectAction(const char* objectId, const char* filePathStringId)
      : CObjectFileAction(objectId, filePathStringId) {}
  std::string applicativeType;
  std::string saveContext;
  // Saves and shows the failure message; true when saved.
  bool Save();

 protected:
  bool OnLink(IAppModelConnect& connect) override;
  void OnUnlink() override {
    UnlinkCommon();
    m_object = nullptr;
  }
  void Run() override { Save(); }

 private:
  Runtime::IDynamicObject* m_object = nullptr;
};

struct CObjectDialogFields {
  std::string title;
  std::string defaultPath;
  std::string resultParamId;
  std::string fileTypes = "*";
  bool openBundles = true;  // no effect here
};

// Asks for the path, then loads or saves through the embedded action.
template <class TAction>
class TObjectDialogAction : public CGuiAction {
 public:
  TObjectDialogAction(bool save, const char* objectId, const char* fileTypes)
      : m_save(save), m_action(objectId, nullptr) {
    fields.fileTypes = fileTypes ? fileTypes : "*";
  }
  CObjectDialogFields fields;
  TAction& GetAction() noexcept { return m_action; }
  const std::string& GetDefaultExtension() const noexcept { return m_defaultExtension; }

 protected:
  bool OnLink(IAppModelConnect& connect) override;
  void OnUnlink() override {
    m_action.Unlink();
    m_result = nullptr;
  }
  void Run() override;

 private:
  bool m_save;
  TAction m_action;
  std::string m_defaultExtension;
  DataModel::ICaptureParam* m_result = nullptr;
};

class CLaunchObjectLoadDialogAction : public TObjectDialogAction<CLoadObjectAction> {
 public:
  CLaunchObjectLoadDialogAction(const char* objectId, const char* fileTypes)
      : TObjectDialogAction(false, objectId, fileTypes) {}
};

class CLaunchObjectSaveDialogAction : public TObjectDialogAction<CSaveObjectAction> {
 public:
  CLaunchObjectSaveDialogAction(const char* objectId, const char* fileTypes)
      : TObjectDialogAction(true, objectId, fileTypes) {}
};

class CCopyObjectAction : public CGuiAction {
 public:
  CCopyObjectAction(const char* objectId, const char* applicativeType, const char* context)
      : m_objectId(objectId ? objectId : ""), m_provider(applicativeType, context) {}

 protected:
  bool OnLink(IAppModelConnect& connect) override;
  void OnUnlink() override { m_provider.Disconnect(); }
  void Run() override;

 private:
  std::string m_objectId;
  CObjectDataProvider m_provider;
};

class CPasteObjectAction : public CGuiAction {
 public:
  // Twice a second the enabled parameter follows whether the clipboard holds a value
  // the object takes.
  static constexpr int kRefreshMs = 500;

  CPasteObjectAction(const char* objectId, const char* applicativeType, const char* context)
      : m_objectId(objectId ? objectId : ""), m_receiver(applicativeType, context) {}
  ~CPasteObjectAction() override { OnUnlink(); }
  // The identifier + ".enabled" of the action element.
  std::string enabledParamId;

 protected:
  bool OnLink(IAppModelConnect& connect) override;
  void OnUnlink() override;
  void Run() override;

 private:
  void Refresh();

  std::string m_objectId;
  CObjectDataReceiver m_receiver;
  DataModel::ICaptureParam* m_enabled = nullptr;
  System::ITimerProvider* m_timers = nullptr;
  Core::TCommand<CPasteObjectAction> m_refresh{this, &CPasteObjectAction::Refresh};
  bool m_timerAdded = false;
  bool m_sequenceKnown = false;
  std::uint32_t m_sequence = 0;
};

}  // namespace Wexel::AppEngine::GUIActions
