/*
 * Shows message boxes and hands addresses, files and folders to other programs. A message box run
 * turns the answer into a button index, stores it and executes the action linked to that button.
 * The opening actions take their target from a linked string when there is one, else from their
 * own field, resolve a local path against the roots and pass it through one shared test before the
 * services see it. A target that fails the test is dropped silently.
 */
#include <strings.h>

#include <cmath>

#include "appengine/skinui/actions/GuiActionServices.h"
#include "appengine/skinui/actions/GuiActions.h"
#include "core/Path.h"
#include "platform/FileSystem.h"

namespace Wexel::AppEngine::GUIActions {

namespace {

bool IsWebAddress(const std::string& text) {
  return strncasecmp(text.c_str(), "http://", 7) == 0 || strncasecmp(text.c_str(), "https://", 8) == 0;
}

// The string object itself must not be null; only its value may be.
std::string ValueOf(const DataModel::IConstCaptureString* string) {
  const char* value = string->GetValue();
  return value ? value : "";
}

}  // namespace

bool IsOpenableTarget(const std::string& target) {
  // The cast matters where char is signed: the bytes of non-ASCII UTF-8 text would be negative
  // there and be refused as control characters.
  for (const char c : target)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  if (IsWebAddress(target)) return target.find_first_of(" \"<>\\^`{|}") == std::string::npos;
  return !target.empty() && target[0] == '/' && Platform::PathExists(target.c_str());
}

bool CShowMessageBoxAction::OnLink(IAppModelConnect& connect) {
  bool ok = true;
  // Slots past the button count stay null, so Run finds nothing to execute for them.
  for (int i = 0; i < fields.buttonCount && i < 4; ++i)
    m_actions[i] = Find<DataModel::Objects::IConstAction>(connect, fields.buttonActionIds[i], "action", ok);
  m_result = Find<DataModel::ICaptureParam>(connect, fields.resultParamId, "writable parameter", ok);
  return ok;
}

void CShowMessageBoxAction::OnUnlink() {
  for (auto*& action : m_actions) action = nullptr;
  m_result = nullptr;
}

void CShowMessageBoxAction::Run() {
  GUI::MessageBoxRequest request;
  request.text = m_message.c_str();
  request.title = m_title.c_str();
  request.style = fields.style;
  // Zero or a negative timeout leaves the request's own default in place.
  if (fields.timeout > 0) request.timeout = fields.timeout;
  request.buttonCount = fields.buttonCount;
  for (int i = 0; i < fields.buttonCount && i < 4; ++i) request.buttons[i] = fields.buttons[i].c_str();
  // Without texts of its own the box shows one OK button, which counts as button 0.
  if (request.buttonCount == 0) {
    request.buttons[0] = "OK";
    request.buttonCount = 1;
  }
  int index = GetGuiActionServices().ShowMessageBox(request);
  // A box closed without a button counts as closeButton. With closeButton 1 the result is 1 and
  // the second button's action runs; with -1 the result is -1 and none runs.
  if (index < 0 || index > 3) index = fields.closeButton;
  // The result is written before the action executes, so the action can already read which button
  // was pressed.
  SetInEdit(m_result, index);
  if (index >= 0 && index <= 3 && m_actions[index]) m_actions[index]->Execute();
}

// Succeeds even when a lookup fails: the failure is logged, the pointer stays null and Run falls
// back to the url field or to no preferred root.
bool COpenURLAction::OnLink(IAppModelConnect& connect) {
  bool ok = true;
  m_urlString = Find<const DataModel::IConstCaptureString>(connect, fields.urlStringId, "string", ok);
  m_rootIndex = Find<const DataModel::IConstCaptureParam>(connect, fields.rootIndexParamId, "parameter", ok);
  if (!fields.applicationStringId.empty() && GetMessageLog()) {
    GetMessageLog()->Log(Core::kMessageWarning,
                         (fields.applicationStringId +
                          ": a string cannot choose the program of OpenUrl; its \"application\" is used")
                             .c_str(),
                         0);
  }
  return true;
}

void COpenURLAction::OnUnlink() {
  m_urlString = nullptr;
  m_rootIndex = nullptr;
}

void COpenURLAction::Run() {
  // A linked string replaces the field even when it is empty.
  if (m_urlString) fields.url = ValueOf(m_urlString);
  // With a program but no address the run goes on and starts the program without an argument.
  if (fields.url.empty() && fields.application.empty()) return;
  const std::string application = NormalizedPath(fields.application);
  std::string target = fields.url;
  // Web addresses skip this step, since normalising and the roots are meant for file paths.
  if (!fields.roots.IsEmpty() && !target.empty() && !IsWebAddress(target)) {
    target = NormalizedPath(target);
    // Rounds to the nearest index; -1 stands for no preferred root.
    const int preferred = m_rootIndex ? static_cast<int>(std::lround(m_rootIndex->GetValue())) : -1;
    fields.roots.ResolveRelativePath(target, true, preferred);
  }
  // An address restored from a preset may be anything: only what a browser or a file
  // manager is meant for is handed on.
  if (!target.empty() && !IsOpenableTarget(target)) return;
  IGuiActionServices& services = GetGuiActionServices();
  if (application.empty()) {
    services.OpenWithDefaultProgram(target);
  } else {
    services.StartProgram(application, target);
  }
}

bool COpenDirectoryAction::OnLink(IAppModelConnect& connect) {
  bool ok = true;
  m_urlString = Find<const DataModel::IConstCaptureString>(connect, urlStringId, "string", ok);
  return true;
}

void COpenDirectoryAction::Run() {
  if (m_urlString) url = ValueOf(m_urlString);
  std::string path = NormalizedPath(url);
  roots.ResolveRelativePath(path, true, -1);
  if (path.empty()) return;
  // A path that is no folder is taken for a file in one: "/data/kit.wav" opens "/data". Only one
  // level up is tried.
  if (!Platform::IsDirectory(path.c_str())) {
    Core::Path::CPathString parent(path.c_str());
    Core::Path::ToParent(parent);
    path = parent.CStr();
  }
  // Checked again because the parent may be missing too; the first test also refuses relative
  // paths.
  if (IsOpenableTarget(path) && Platform::IsDirectory(path.c_str()))
    GetGuiActionServices().OpenWithDefaultProgram(path);
}

}  // namespace Wexel::AppEngine::GUIActions
