// The skin actions that reach the desktop: the file and folder dialogs, message boxes,
// opening web addresses and folders. Each is made by its factory from an ACTION
// element (GuiActionFactories.h), linked to the model's objects by identifier, and runs
// through the process-wide services (GuiActionServices.h).
#pragma once

#include <string>

#include "appengine/document/CustomAction.h"
#include "appengine/model/ModelActions.h"
#include "appengine/model/RootPathsList.h"
#include "datamodel/CaptureObject.h"

namespace Wexel::AppEngine::GUIActions {

// Lookups that report to the action's log, and the edit that wraps parameter writes.
class CGuiAction : public CBaseCustomAction {
 protected:
  // Null for an empty identifier; a failed lookup clears ok.
  template <class I>
  I* Find(IAppModelConnect& connect, const std::string& id, const char* kind, bool& ok) {
    if (id.empty()) return nullptr;
    I* found = ModelActions::LookUp<I>(connect, id, GetMessageLog(), kind);
    if (!found) ok = false;
    return found;
  }
  static void SetInEdit(DataModel::ICaptureParam* param, double value) {
    if (param) ModelActions::WriteCaptured(*param, value);
  }
};

// The path text normalised ('/' separators, no trailing one, "." and ".." resolved).
std::string NormalizedPath(const std::string& text);

// The folder a dialog opens at. A missing folder is created only under the user's
// data or documents folders or one of the roots; elsewhere the nearest existing
// parent is used, so a skin or a preset cannot make folders anywhere.
std::string PrepareInitialFolder(const std::string& folder, const CRootPathsList& roots);
// The first ';' part of the file types without its "*."; none when a wildcard is left.
std::string DefaultExtensionOf(const std::string& fileTypes);
// The file name of the path up to its last '.'.
std::string FileNameWithoutExtension(const std::string& path);

struct CFileDialogFields {
  std::string filePathStringId;
  std::string fileTypes = "*";
  bool openBundles = true;  // no effect here
  std::string fileNameStringId;
  std::string title;
  std::string resultParamId;
  std::string rootIndexParamId;
  std::string defaultPath;
  CRootPathsList roots;
};

class CLaunchFileDialogAction : public CGuiAction {
 public:
  CFileDialogFields fields;
  const std::string& GetDefaultExtension() const noexcept { return m_defaultExtension; }

 protected:
  explicit CLaunchFileDialogAction(bool save) : m_save(save) {}
  bool OnLink(IAppModelConnect& connect) override;
  void OnUnlink() override;
  void Run() override;

 private:
  int PreferredRoot() const;
  bool FindInitialFile(const std::string& path, int preferred, std::string& file) const;
  void Store(std::string path);

  bool m_save;
  std::string m_defaultExtension;
  DataModel::ICaptureString* m_filePath = nullptr;
  DataModel::ICaptureString* m_fileName = nullptr;
  DataModel::ICaptureParam* m_result = nullptr;
  DataModel::ICaptureParam* m_rootIndex = nullptr;
};

class CLaunchFileOpenDialogAction : public CLaunchFileDialogAction {
 public:
  CLaunchFileOpenDialogAction() : CLaunchFileDialogAction(false) {}
};

class CLaunchFileSaveDialogAction : public CLaunchFileDialogAction {
 public:
  CLaunchFileSaveDialogAction() : CLaunchFileDialogAction(true) {}
};

class CLaunchFolderSelectDialogAction : public CGuiAction {
 public:
  explicit CLaunchFolderSelectDialogAction(const char* filePathStringId)
      : m_filePathStringId(filePathStringId ? filePathStringId : "") {}
  CRootPathsList roots;

 protected:
  bool OnLink(IAppModelConnect& connect) override;
  void OnUnlink() override { m_filePath = nullptr; }
  void Run() override;

 private:
  std::string m_filePathStringId;
  DataModel::ICaptureString* m_filePath = nullptr;
};

struct CMessageBoxFields {
  int style = 1;
  int timeout = -1;
  int buttonCount = 0;
  std::string buttons[4];
  std::string buttonActionIds[4];
  int closeButton = -1;
  std::string resultParamId;
};

class CShowMessageBoxAction : public CGuiAction {
 public:
  CShowMessageBoxAction(const char* title, const char* message)
      : m_title(title ? title : ""), m_message(message ? message : "") {}
  CMessageBoxFields fields;

 protected:
  bool OnLink(IAppModelConnect& connect) override;
  void OnUnlink() override;
  void Run() override;

 private:
  std::string m_title;
  std::string m_message;
  DataModel::Objects::IConstAction* m_actions[4] = {nullptr, nullptr, nullptr, nullptr};
  DataModel::ICaptureParam* m_result = nullptr;
};

// Whether a web address or file may be handed to another program: http and https
// addresses, and absolute paths of something that exists.
bool IsOpenableTarget(const std::string& target);

struct COpenUrlFields {
  std::string url;
  std::string application;
  std::string urlStringId;
  // Read so that a skin naming it is told once; a model string never picks a program.
  std::string applicationStringId;
  std::string rootIndexParamId;
  CRootPathsList roots;
};

class COpenURLAction : public CGuiAction {
 public:
  COpenUrlFields fields;

 protected:
  bool OnLink(IAppModelConnect& connect) override;
  void OnUnlink() override;
  void Run() override;

 private:
  const DataModel::IConstCaptureString* m_urlString = nullptr;
  const DataModel::IConstCaptureParam* m_rootIndex = nullptr;
};

class COpenDirectoryAction : public CGuiAction {
 public:
  std::string url;
  std::string urlStringId;
  CRootPathsList roots;

 protected:
  bool OnLink(IAppModelConnect& connect) override;
  void OnUnlink() override { m_urlString = nullptr; }
  void Run() override;

 private:
  const DataModel::IConstCaptureString* m_urlString = nullptr;
};

}  // namespace Wexel::AppEngine::GUIActions
