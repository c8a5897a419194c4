/*
 * Turns the named attributes of an element into heap-allocated action objects, and registers the
 * factories that do so under their type names. Small readers at the top supply the conversions and
 * defaults; the CreateAction methods combine them and hand the new object to the caller without
 * keeping a pointer to it. The two file dialogs share one CreateAction and differ in a virtual
 * hook, while the object dialogs and the direct load and save actions share templates. Attributes
 * read through TextAttribute become empty strings when absent, but those passed straight to an
 * action's constructor arrive there as null.
 */
#include "appengine/skinui/actions/GuiActionFactories.h"

#include <cstring>

namespace Wexel::AppEngine::GUIActions {

using Containers::IConstNamedAttributes;
using ModelActions::NormalizedPathAttribute;

// The comparison is exact and case-sensitive, so "False", "no" and an empty value all count as
// true, as does a missing attribute.
bool ReadOpenBundles(const IConstNamedAttributes& attributes) {
  const char* text = attributes.GetAttribute("open_bundles");
  return !text || (std::strcmp(text, "false") != 0 && std::strcmp(text, "0") != 0);
}

CRootPathsList ReadRootPaths(const IConstNamedAttributes& attributes) {
  CRootPathsList roots;
  // The temporary string lives until the end of this statement, so the pointer stays valid for the
  // whole of Split.
  roots.Split(NormalizedPathAttribute(attributes, "root_path").c_str());
  return roots;
}

// The fallback replaces only a missing attribute; one that is present but empty stays empty. The
// fallback must not be null, because it is converted to a std::string.
std::string TextAttribute(const IConstNamedAttributes& attributes, const char* name, const char* fallback) {
  const char* text = attributes.GetAttribute(name);
  return text ? text : fallback;
}

// The derived factory chooses the concrete action through NewFileDialogAction, which also fills in
// the string id and the file types. The fields common to open and save are then set here, so a new
// shared attribute needs to be read in this one place.
ICustomAction* CLaunchFileDialogActionFactory::CreateAction(const IConstNamedAttributes& attributes) {
  // Without "file_types" the dialog gets "*"; an empty "file_types" is passed on as empty.
  const std::string types = TextAttribute(attributes, "file_types", "*");
  CLaunchFileDialogAction* action =
      NewFileDialogAction(attributes, attributes.GetAttribute("file_path_string_id"), types.c_str());
  CFileDialogFields& f = action->fields;
  f.openBundles = ReadOpenBundles(attributes);
  f.fileNameStringId = TextAttribute(attributes, "file_name_string_id");
  f.title = TextAttribute(attributes, "title");
  f.resultParamId = TextAttribute(attributes, "result_param_id");
  f.rootIndexParamId = TextAttribute(attributes, "root_path_index_param_id");
  f.defaultPath = NormalizedPathAttribute(attributes, "default_path");
  f.roots = ReadRootPaths(attributes);
  return action;
}

namespace {

// TAction must derive from CLaunchFileDialogAction and be default-constructible. The string id may
// be null and then becomes empty; fileTypes has no such guard, and the shared CreateAction always
// passes a non-null pointer for it.
template <class TAction>
CLaunchFileDialogAction* NewDialog(const char* filePathStringId, const char* fileTypes) {
  auto* action = new TAction();
  action->fields.filePathStringId = filePathStringId ? filePathStringId : "";
  action->fields.fileTypes = fileTypes;
  return action;
}

// The position in kStyles is the result, so the order of the names is part of the contract:
// "warning" gives 3. A missing or unknown name, including one in another letter case, gives 1, the
// same as "info".
int StyleOf(const char* text) {
  if (!text) return 1;
  static const char* const kStyles[] = {"none", "info", "error", "warning"};
  for (int i = 0; i < 4; ++i)
    if (std::strcmp(text, kStyles[i]) == 0) return i;
  return 1;
}

int IntAttribute(const IConstNamedAttributes& attributes, const char* name, int fallback) {
  const char* text = attributes.GetAttribute(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // The whole text has to be a number: "30" gives 30, but "30s" leaves end at the "s" and gives
  // the fallback. The range test comes before the cast because long can be wider than int.
  return end && *end == 0 && value >= INT32_MIN && value <= INT32_MAX ? static_cast<int>(value) : fallback;
}

}  // namespace

// The attributes parameter goes unused, as this dialog needs nothing beyond what the shared
// CreateAction reads.
CLaunchFileDialogAction* CLaunchFileOpenDialogActionFactory::NewFileDialogAction(const IConstNamedAttributes&,
                                                                                 const char* filePathStringId,
                                                                                 const char* fileTypes) {
  return NewDialog<CLaunchFileOpenDialogAction>(filePathStringId, fileTypes);
}

CLaunchFileDialogAction* CLaunchFileSaveDialogActionFactory::NewFileDialogAction(const IConstNamedAttributes&,
                                                                                 const char* filePathStringId,
                                                                                 const char* fileTypes) {
  return NewDialog<CLaunchFileSaveDialogAction>(filePathStringId, fileTypes);
}

// The string id goes to the constructor exactly as read, null included; the roots are the only
// other attribute this dialog takes.
ICustomAction* CLaunchFolderSelectDialogActionFactory::CreateAction(const IConstNamedAttributes& attributes) {
  auto* action = new CLaunchFolderSelectDialogAction(attributes.GetAttribute("file_path_string_id"));
  action->roots = ReadRootPaths(attributes);
  return action;
}

// Reads up to four buttons, numbered from 0, with their labels and action ids kept in arrays that
// share the same index.
ICustomAction* CShowMessageBoxActionFactory::CreateAction(const IConstNamedAttributes& attributes) {
  auto* action =
      new CShowMessageBoxAction(attributes.GetAttribute("title"), attributes.GetAttribute("message"));
  CMessageBoxFields& f = action->fields;
  f.style = StyleOf(attributes.GetAttribute("style"));
  // A timeout that is missing or is not a whole number becomes -1.
  f.timeout = IntAttribute(attributes, "timeout", -1);
  for (int i = 0; i < 4; ++i) {
    const std::string slot = "button" + std::to_string(i);
    const char* label = attributes.GetAttribute(slot.c_str());
    // Labels must run from button0 without a gap, since a slot is accepted only when it equals the
    // count so far. With button0 and button2 but no button1, the count is 1 when slot 2 is
    // reached, so button2 is dropped and the count stays 1. An empty label that is present still
    // counts as a button.
    if (!label || f.buttonCount != i) continue;
    f.buttons[i] = label;
    f.buttonCount = i + 1;
  }
  // Action ids are read for all four slots whether or not the label was accepted, which keeps each
  // id at the index of its own button.
  for (int i = 0; i < 4; ++i)
    f.buttonActionIds[i] = TextAttribute(attributes, ("button" + std::to_string(i) + "_action_id").c_str());
  if (const char* close = attributes.GetAttribute("close_button")) {
    // The value is a slot name, not a label: "button2" stores 2. Any other text leaves closeButton
    // as the action's construction set it.
    for (int i = 0; i < 4; ++i)
      if (std::string(close) == "button" + std::to_string(i)) f.closeButton = i;
  }
  f.resultParamId = TextAttribute(attributes, "result_param_id");
  return action;
}

// The URL is taken as written, without the path normalisation that "root_path" goes through in
// ReadRootPaths.
ICustomAction* COpenURLActionFactory::CreateAction(const IConstNamedAttributes& attributes) {
  auto* action = new COpenURLAction();
  COpenUrlFields& f = action->fields;
  f.url = TextAttribute(attributes, "url");
  f.application = TextAttribute(attributes, "application");
  f.urlStringId = TextAttribute(attributes, "url_string_id");
  f.applicationStringId = TextAttribute(attributes, "application_string_id");
  f.rootIndexParamId = TextAttribute(attributes, "root_path_index_param_id");
  f.roots = ReadRootPaths(attributes);
  return action;
}

// Unlike the URL action, this one reads neither an application nor a root index parameter.
ICustomAction* COpenDirectoryActionFactory::CreateAction(const IConstNamedAttributes& attributes) {
  auto* action = new COpenDirectoryAction();
  action->url = TextAttribute(attributes, "url");
  action->urlStringId = TextAttribute(attributes, "url_string_id");
  action->roots = ReadRootPaths(attributes);
  return action;
}

namespace {

// Common part of the object load and save dialogs. The object id and file types go to TDialog's
// constructor, and the remaining shared attributes into its fields member; the caller then adds
// what is particular to loading or saving.
template <class TDialog>
TDialog* NewObjectDialog(const IConstNamedAttributes& attributes) {
  const std::string types = TextAttribute(attributes, "file_types", "*");
  auto* action = new TDialog(attributes.GetAttribute("object_id"), types.c_str());
  action->fields.openBundles = ReadOpenBundles(attributes);
  action->fields.resultParamId = TextAttribute(attributes, "result_param_id");
  action->fields.title = TextAttribute(attributes, "title");
  action->fields.defaultPath = NormalizedPathAttribute(attributes, "default_path");
  return action;
}

// Used by the direct load and save actions, whose types need not be related: the template only
// requires the three members assigned here. "file_path" is normalised on the way in.
template <class TAction>
void ReadObjectFileAttributes(TAction& action, const IConstNamedAttributes& attributes) {
  action.rootIndexParamId = TextAttribute(attributes, "root_path_index_param_id");
  action.roots = ReadRootPaths(attributes);
  action.filePath = NormalizedPathAttribute(attributes, "file_path");
}

}  // namespace

ICustomAction* CLaunchObjectLoadDialogActionFactory::CreateAction(const IConstNamedAttributes& attributes) {
  // The settings below go to the action reached through GetAction(), not to the dialog itself. For
  // loading they sit one level deeper, in that action's loader.
  auto* action = NewObjectDialog<CLaunchObjectLoadDialogAction>(attributes);
  action->GetAction().loader.applicativeType = TextAttribute(attributes, "applicative_type");
  action->GetAction().loader.loadContext = TextAttribute(attributes, "load_context");
  return action;
}

ICustomAction* CLaunchObjectSaveDialogActionFactory::CreateAction(const IConstNamedAttributes& attributes) {
  auto* action = NewObjectDialog<CLaunchObjectSaveDialogAction>(attributes);
  // Saving has no loader member in between: the type and context are set on the inner action
  // directly.
  action->GetAction().applicativeType = TextAttribute(attributes, "applicative_type");
  action->GetAction().saveContext = TextAttribute(attributes, "save_context");
  return action;
}

ICustomAction* CCopyObjectActionFactory::CreateAction(const IConstNamedAttributes& attributes) {
  // All three values are passed as read, so a missing attribute reaches the constructor as a null
  // pointer.
  return new CCopyObjectAction(attributes.GetAttribute("object_id"),
                               attributes.GetAttribute("applicative_type"),
                               attributes.GetAttribute("copy_context"));
}

ICustomAction* CPasteObjectActionFactory::CreateAction(const IConstNamedAttributes& attributes) {
  auto* action = new CPasteObjectAction(attributes.GetAttribute("object_id"),
                                        attributes.GetAttribute("applicative_type"),
                                        attributes.GetAttribute("paste_context"));
  // The parameter name derives from the action's own id: "paste1" gives "paste1.enabled". A
  // missing or empty id skips this, so a bare ".enabled" is never formed.
  if (const char* id = attributes.GetAttribute("id"); id && *id)
    action->enabledParamId = std::string(id) + ".enabled";
  return action;
}

// Loads without a dialog: the path comes from "file_path" or is named by a string id, and both are
// recorded here without choosing between them.
ICustomAction* CLoadObjectActionFactory::CreateAction(const IConstNamedAttributes& attributes) {
  auto* action = new CLoadObjectAction(attributes.GetAttribute("object_id"),
                                       attributes.GetAttribute("file_path_string_id"));
  action->loader.applicativeType = TextAttribute(attributes, "applicative_type");
  action->loader.loadContext = TextAttribute(attributes, "load_context");
  ReadObjectFileAttributes(*action, attributes);
  return action;
}

ICustomAction* CSaveObjectActionFactory::CreateAction(const IConstNamedAttributes& attributes) {
  auto* action = new CSaveObjectAction(attributes.GetAttribute("object_id"),
                                       attributes.GetAttribute("file_path_string_id"));
  action->applicativeType = TextAttribute(attributes, "applicative_type");
  action->saveContext = TextAttribute(attributes, "save_context");
  ReadObjectFileAttributes(*action, attributes);
  return action;
}

// The string given here is the type name a factory is registered under, and it can differ from the
// class name: the class with LaunchFileOpenDialog in its name is registered as
// "DisplayFileOpenDialog".
void RegisterGuiActionFactories(CSkinModelFactory& factory) {
  factory.RegisterBuiltInActionFactory("DisplayFileOpenDialog", new CLaunchFileOpenDialogActionFactory(),
                                       true);
  factory.RegisterBuiltInActionFactory("DisplayFileSaveDialog", new CLaunchFileSaveDialogActionFactory(),
                                       true);
  factory.RegisterBuiltInActionFactory("DisplayFolderSelectDialog",
                                       new CLaunchFolderSelectDialogActionFactory(), true);
  factory.RegisterBuiltInActionFactory("DisplayMessageBox", new CShowMessageBoxActionFactory(), true);
  factory.RegisterBuiltInActionFactory("OpenUrl", new COpenURLActionFactory(), true);
  factory.RegisterBuiltInActionFactory("OpenDirectory", new COpenDirectoryActionFactory(), true);
  factory.RegisterBuiltInActionFactory("DisplayObjectLoadDialog", new CLaunchObjectLoadDialogActionFactory(),
                                       true);
  factory.RegisterBuiltInActionFactory("DisplayObjectSaveDialog", new CLaunchObjectSaveDialogActionFactory(),
                                       true);
  factory.RegisterBuiltInActionFactory("CopyObject", new CCopyObjectActionFactory(), true);
  factory.RegisterBuiltInActionFactory("PasteObject", new CPasteObjectActionFactory(), true);
  factory.RegisterBuiltInActionFactory("LoadObject", new CLoadObjectActionFactory(), true);
  factory.RegisterBuiltInActionFactory("SaveObject", new CSaveObjectActionFactory(), true);
}

}  // namespace Wexel::AppEngine::GUIActions
