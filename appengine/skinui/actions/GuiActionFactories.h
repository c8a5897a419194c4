// The factories of the GUI action types: each reads its ACTION element's attributes
// into a new action and validates nothing (the action reports what is missing when it
// links). RegisterGuiActionFactories adds the twelve types to a model factory.
#pragma once

#include "appengine/model/ModelActions.h"
#include "appengine/model/SkinModelFactory.h"
#include "appengine/skinui/actions/GuiActions.h"
#include "appengine/skinui/actions/ObjectActions.h"

namespace Wexel::AppEngine::GUIActions {

using ModelActions::CActionFactoryBase;

// The twelve, in their order of registration, each owned by the model factory.
void RegisterGuiActionFactories(CSkinModelFactory& factory);

// Attribute readers shared by the factories.
// "open_bundles": true unless exactly "false" or "0".
bool ReadOpenBundles(const Containers::IConstNamedAttributes& attributes);
// "root_path" normalised as one path, then split at ';'.
CRootPathsList ReadRootPaths(const Containers::IConstNamedAttributes& attributes);
// Returns the attribute's text, or the fallback when the attribute is absent. The result is a
// separate string, so it does not depend on how long the attributes live.
std::string TextAttribute(const Containers::IConstNamedAttributes& attributes, const char* name,
                          const char* fallback = "");

// Shared base of the open and save dialog factories. It stays abstract: it implements CreateAction
// and leaves the choice of action class to the derived factory.
class CLaunchFileDialogActionFactory : public CActionFactoryBase {
 public:
  // Calls NewFileDialogAction first and then writes to the action it returned, so that hook must
  // never return null.
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;

 protected:
  // Returns a new action with the string id and file types already set, since CreateAction does
  // not set them afterwards. filePathStringId is null when the attribute is missing; fileTypes is
  // never null.
  virtual CLaunchFileDialogAction* NewFileDialogAction(const Containers::IConstNamedAttributes& attributes,
                                                       const char* filePathStringId,
                                                       const char* fileTypes) = 0;
};

// Differs from the save variant only in the action class it creates and in what Clone returns.
class CLaunchFileOpenDialogActionFactory : public CLaunchFileDialogActionFactory {
 public:
  // Each Clone in this file returns a default-constructed factory of its own class. That is enough
  // because none of these classes declares fields; a factory that gains one must copy it here.
  ICustomActionFactory* Clone() const override { return new CLaunchFileOpenDialogActionFactory(); }

 protected:
  CLaunchFileDialogAction* NewFileDialogAction(const Containers::IConstNamedAttributes& attributes,
                                               const char* filePathStringId, const char* fileTypes) override;
};

// The save counterpart; every attribute it honours is read by the shared base.
class CLaunchFileSaveDialogActionFactory : public CLaunchFileDialogActionFactory {
 public:
  ICustomActionFactory* Clone() const override { return new CLaunchFileSaveDialogActionFactory(); }

 protected:
  CLaunchFileDialogAction* NewFileDialogAction(const Containers::IConstNamedAttributes& attributes,
                                               const char* filePathStringId, const char* fileTypes) override;
};

// Derives from the plain factory base because a folder dialog has no file types, title or bundle
// option to read.
class CLaunchFolderSelectDialogActionFactory : public CActionFactoryBase {
 public:
  ICustomActionFactory* Clone() const override { return new CLaunchFolderSelectDialogActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

// Reads numbered attributes, button0 to button3, besides the fixed names.
class CShowMessageBoxActionFactory : public CActionFactoryBase {
 public:
  ICustomActionFactory* Clone() const override { return new CShowMessageBoxActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

// Fills both literal values and string ids for the URL and the application, leaving the action to
// decide between them.
class COpenURLActionFactory : public CActionFactoryBase {
 public:
  ICustomActionFactory* Clone() const override { return new COpenURLActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

class COpenDirectoryActionFactory : public CActionFactoryBase {
 public:
  ICustomActionFactory* Clone() const override { return new COpenDirectoryActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

// Creates a dialog that wraps a load action; the attributes are divided between the two.
class CLaunchObjectLoadDialogActionFactory : public CActionFactoryBase {
 public:
  ICustomActionFactory* Clone() const override { return new CLaunchObjectLoadDialogActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

// Shares its dialog attributes with the load variant, but reads "save_context" instead of
// "load_context".
class CLaunchObjectSaveDialogActionFactory : public CActionFactoryBase {
 public:
  ICustomActionFactory* Clone() const override { return new CLaunchObjectSaveDialogActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

// Everything it reads goes through the action's constructor, with no field set afterwards.
class CCopyObjectActionFactory : public CActionFactoryBase {
 public:
  ICustomActionFactory* Clone() const override { return new CCopyObjectActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

// Also reads the element's "id", from which the name of the enabled parameter is formed.
class CPasteObjectActionFactory : public CActionFactoryBase {
 public:
  ICustomActionFactory* Clone() const override { return new CPasteObjectActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

// Needs no dialog attributes, as the file comes from the element or from a string id.
class CLoadObjectActionFactory : public CActionFactoryBase {
 public:
  ICustomActionFactory* Clone() const override { return new CLoadObjectActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

// Takes the same file attributes as the load factory, through a common helper.
class CSaveObjectActionFactory : public CActionFactoryBase {
 public:
  ICustomActionFactory* Clone() const override { return new CSaveObjectActionFactory(); }
  ICustomAction* CreateAction(const Containers::IConstNamedAttributes& attributes) override;
};

}  // namespace Wexel::AppEngine::GUIActions
