/*
 * Runs the plug-in's skinned editor, tying a host window, a skin and its menus to the core's
 * model, history and presets through one set of connections. ApplyConnections takes the old set
 * apart before joining the new one; Open makes the window and loads the skin, and CloseNow removes
 * it. A close, new connections or a release that arrives during a dialog or menu loop is marked
 * and completed once the outermost loop ends. Work that must not run in the caller's frame or
 * thread is posted to the editor, and saves from other threads read a snapshot instead of the live
 * skin state.
 */
#include "plugin/gui/AudioPluginSkinGUI.h"

#include "plugin/gui/ControlSetupDialog.h"
#include "plugin/gui/ControllerSettingsHost.h"
#include "plugin/gui/MainMenu.h"

#include "appengine/skinui/actions/GuiActionServices.h"
#include "core/FileUtilities.h"
#include "core/Ownership.h"
#include "core/SpecialFolders.h"
#include "core/ThreadLater.h"
#include "gui/dialogs/Menu.h"
#include "gui/lightwidgets/MenuPlacement.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "platform/FileSystem.h"
#include "plugin/AudioPluginModel.h"
#include "plugin/model/PluginObjectsExposure.h"
#include "plugin/model/PluginVariables.h"

namespace Wexel::Audio::Plugin {

namespace {

// The hosting action types a skin may name; registered where the product offers them, always
// withdrawn.
constexpr const char* kHostingActionNames[] = {
    "load_plugin_action",
    "PluginHost::ShowPluginMenu",
    "PluginHost::LoadPluginPreset",
    "PluginHost::ListPluginParameters",
    "PluginHost::PluginParameterPositionToString",
    "PluginHost::PluginParameterStringToPosition",
    "PluginHost::TogglePluginParamLearn",
    "PluginHost::TogglePluginParamsAssign",
};
// Kept apart from the list above because it depends on the connections having a presets manager,
// not on the hosting maker.
constexpr char kLoadPresetFile[] = "LoadPresetFile";

// What the skins' scripts may touch: the factory data folder, and the user's data, skins and
// presets folders.
CSkinScriptFolders ScriptFolders(const IAudioPluginDataPath* paths) {
  // Without data paths the scripts get no folders from here; null or empty user folders are left
  // out of the list.
  CSkinScriptFolders folders;
  if (!paths) return folders;
  folders.factoryData = paths->GetFactoryDataFolder();
  for (const char* folder :
       {paths->GetUserDataFolder(), paths->GetUserSkinsFolder(), paths->GetUserPresetsFolder()})
    if (folder && *folder) folders.user.emplace_back(folder);
  return folders;
}

// An INotify over a command, for the exposure's listeners.
class CNotifyCommand : public Core::INotify {
 public:
  // Borrows the command, which must outlive this object. PreParse gives ownership of the wrapper
  // to the skin model while the handlers stay with the controller.
  explicit CNotifyCommand(Core::ICommand& command) : m_command(command) {}
  void Notify() override { m_command.Execute(); }

 private:
  Core::ICommand& m_command;
};

}  // namespace

// ---- Dialog loops

void CAudioPluginSkinGUI::CGuardedDialogs::ShowError(GUI::NativeHandle owner, const char* text,
                                                     const char* title) {
  // Once the controller is leaving, no new dialog is opened. The depth is raised before the inner
  // call because the host can call Close, SetConnections or Release while the dialog handles
  // messages, and they must see a running loop.
  if (m_owner.IsLeaving()) return;
  ++m_depth;
  m_inner.ShowError(owner, text, title);
  Leave();
}

void CAudioPluginSkinGUI::CGuardedDialogs::ShowInfo(GUI::NativeHandle owner, const char* text,
                                                    const char* title) {
  ++m_depth;
  m_inner.ShowInfo(owner, text, title);
  Leave();
}

bool CAudioPluginSkinGUI::CGuardedDialogs::ChooseFile(GUI::NativeHandle owner, const CFileChoice& choice,
                                                      std::string& path) {
  if (m_owner.IsLeaving()) return false;
  ++m_depth;
  const bool chosen = m_inner.ChooseFile(owner, choice, path);
  // A choice made while the connections were being replaced or dropped counts as cancelled, since
  // the file was picked for a core that may be gone. The path may be filled in even though the
  // result is false.
  const bool dropped = m_owner.IsLeaving() || m_owner.m_connectPending;
  Leave();
  return chosen && !dropped;
}

void CAudioPluginSkinGUI::CGuardedDialogs::RunLoop(const std::function<void()>& loop) {
  // The loop may not run at all, so callers need a result that already means "nothing chosen", as
  // the -1 in RunMenu does.
  if (m_owner.IsLeaving()) return;
  ++m_depth;
  loop();
  Leave();
}

// The deferred calls run after the command that opened the loop has finished with the window
// and the connections; a release only once every frame of the controller has returned.
void CAudioPluginSkinGUI::CGuardedDialogs::Leave() {
  // Only the outermost loop acts: a message box over a menu takes the depth from 2 to 1 and
  // returns, and the menu's own end takes it to 0.
  if (--m_depth != 0) return;
  CAudioPluginSkinGUI* owner = &m_owner;
  // A release outranks the other two marks, because the destructor itself drops the connections
  // and closes the window.
  if (owner->m_releasePending) {
    // Without a queue to run it the controller is kept: a leak, not a crash.
    System::RunLaterOnThisThread([owner] { delete owner; });
  } else if (owner->m_closePending || owner->m_connectPending) {
    owner->PostToEditor([owner] { owner->RunDeferred(); });
  }
}

// ---- Construction

std::string CAudioPluginSkinGUI::ModuleDataFolder() {
  // The address of this very function picks out the module that holds this code, not the host
  // program that loaded it.
  std::string path = Platform::GetModulePath(reinterpret_cast<const void*>(&ModuleDataFolder));
  if (path.empty()) return {};
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // A dot counts as the start of an extension only after the last slash. "/plugins/Plug.so" gives
  // "/plugins/Plug data/", while "/my.set/Plug" keeps its whole path and gives "/my.set/Plug
  // data/".
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
  return path + " data/";
}

// The initialisers lean on each other: m_dialogs may refer to *m_systemDialogs, and m_presets uses
// the timers of m_host, so those members must be declared first. Dialogs passed in are borrowed
// and have to outlive the controller; the system ones are made only when none are given.
CAudioPluginSkinGUI::CAudioPluginSkinGUI(std::unique_ptr<ISkinHostWindow> host, IControllerDialogs* dialogs,
                                         System::IClipboard* clipboard, std::string moduleDataFolder)
    : m_host(host ? std::move(host) : CreateSkinWidgetHost()),
      m_systemDialogs(dialogs ? nullptr : std::make_unique<CSystemControllerDialogs>()),
      m_dialogs(dialogs ? *dialogs : *m_systemDialogs, *this),
      m_clipboard(clipboard ? *clipboard : System::CClipboard::Instance()),
      m_moduleDataFolder(std::move(moduleDataFolder)),
      m_choice(*this, m_dialogs, m_modified, m_moduleDataFolder),
      m_presets(*this, m_dialogs, m_modified, m_clipboard, &m_host->GetTimers(), m_lock) {
  m_host->GetStateModifiedEvents().AddListener(&m_stateModified);
  m_host->GetCapture().GetBeginCaptureEvents().AddListener(&m_editBegun);
  m_host->GetCapture().GetEndCaptureEvents().AddListener(&m_editEnded);
  m_host->GetCreatedEvents().AddListener(&m_windowCreated);
  m_host->GetDestroyedEvents().AddListener(&m_windowDestroyed);
  AddSettingsActions();
  // Entries that open menus, load or step through presets, or revert are posted, so they run after
  // the click that chose them has returned. The entries added with AddAction run directly inside
  // the click.
  AddAsyncMenu("OpenMenu", [this] { OpenMainMenu(); });
  AddAsyncMenu("Presets", [this] { OpenPresetsMenu(); });
  AddAsyncAction("Load...", [this] { m_presets.LoadFromFile(); });
  AddAsyncAction("Next Preset", [this] { m_presets.NextPreset(); });
  AddAsyncAction("Previous Preset", [this] { m_presets.PreviousPreset(); });
  AddAsyncAction("Revert", [this] { m_presets.GetRevertCommand().Execute(); });
  AddAction("Save", [this] { m_presets.GetSaveCommand().Execute(); });
  AddAction("Save As...", [this] { m_presets.GetSaveAsCommand().Execute(); });
  AddAction("Save As User Default", [this] { m_presets.GetSaveAsUserDefaultCommand().Execute(); });
  AddAction("Clear User Default", [this] { m_presets.ClearUserDefault(); });
  AddAction("Copy", [this] { m_presets.Copy(); });
  AddAction("Paste", [this] { m_presets.Paste(); });
  // Starts disabled; ApplyConnections enables it once the data paths name a manual that exists.
  AddAction(
      "User Manual", [this] { OpenManual(); }, false);
  AddAction("Legal Information", [this] { OpenLegalInformation(); });
  AddAction("Check for Updates", [this] { OpenWebsite(); });
}

CAudioPluginSkinGUI::~CAudioPluginSkinGUI() {
  *m_alive = false;
  // The alive flag is already false here, so posted calls still in the queue do nothing. The state
  // and edit listeners go before the teardown, which then cannot record history steps through
  // them.
  m_host->GetStateModifiedEvents().RemoveListener(&m_stateModified);
  m_host->GetCapture().GetBeginCaptureEvents().RemoveListener(&m_editBegun);
  m_host->GetCapture().GetEndCaptureEvents().RemoveListener(&m_editEnded);
  m_connectPending = false;
  // Also destroys the window, while m_connections still holds the old set, because Disconnect runs
  // before the copy is replaced.
  ApplyConnections(nullptr);
  CloseNow();
  m_host->CloseSkin();
  // These two are removed last so that the window's destruction during the teardown still reaches
  // m_windowDestroyed.
  m_host->GetCreatedEvents().RemoveListener(&m_windowCreated);
  m_host->GetDestroyedEvents().RemoveListener(&m_windowDestroyed);
}

void CAudioPluginSkinGUI::SwitchEditor(bool on) {
  if (IConnectNotify* editorSwitch = m_connections.GetConnectNotify()) editorSwitch->SetConnected(on);
}

void CAudioPluginSkinGUI::AddAsyncAction(const char* name, std::function<void()> run) {
  // Each click posts a copy of the function, so the stored action can be chosen again.
  auto post = [this, run = std::move(run)] { PostToEditor(run); };
  m_actions[name] = std::make_unique<CMenuCommand>(name, true, std::move(post));
}

void CAudioPluginSkinGUI::AddAsyncMenu(const char* name, std::function<void()> open) {
  auto post = [this, open = std::move(open)] {
    // The point is taken at the click, since the pointer may have moved by the time the posted
    // call opens the menu.
    const Core::C2DPoint at = GUI::GetMenuPointIn(m_host->IsCreated() ? m_host->GetHandle() : 0);
    PostToEditor([this, open, at] {
      // Set only while this menu opens; RunMenu falls back to the current menu point when it is
      // empty. The reset after open() touches the controller, which is still there because a
      // release during the loop defers the deletion.
      m_menuPoint = at;
      open();
      m_menuPoint.reset();
    });
  };
  m_actions[name] = std::make_unique<CMenuCommand>(name, true, std::move(post));
}

void CAudioPluginSkinGUI::AddAction(const char* name, std::function<void()> run, bool enabled) {
  m_actions[name] = std::make_unique<CMenuCommand>(name, enabled, std::move(run));
}

GUI::IMenuAction* CAudioPluginSkinGUI::FindAction(const std::string& name) {
  // Undo and redo live outside m_actions because they exist only while a history is connected;
  // until then these return null, as an unknown name does.
  if (name == "Undo") return m_undo.get();
  if (name == "Redo") return m_redo.get();
  auto it = m_actions.find(name);
  return it == m_actions.end() ? nullptr : it->second.get();
}

bool CAudioPluginSkinGUI::PostToEditor(std::function<void()> function) {
  // Two checks are needed: the lock fails once the controller's members are gone, and the flag is
  // false from the start of its destructor. The call runs only if both pass, so callers may
  // capture the controller's raw pointer.
  std::weak_ptr<bool> alive = m_alive;
  auto guarded = [alive, function = std::move(function)] {
    if (auto token = alive.lock(); token && *token) function();
  };
  return m_host->GetInvoker().InvokeAsync(new GUI::CFunctionCommand(std::move(guarded)), true);
}

// ---- Product additions

bool CAudioPluginSkinGUI::AddCustomActionFactory(const char* name, AppEngine::ICustomActionFactory* factory,
                                                 bool owned) {
  return m_host->RegisterActionFactory(name, factory, owned);
}

void CAudioPluginSkinGUI::AddCustomWidgetFactory(const char* name, AppEngine::ICustomWidgetFactory* factory,
                                                 bool owned) {
  m_host->AddCustomWidgetFactory(name, factory, owned);
}

void CAudioPluginSkinGUI::SetVariable(const char* name, const char* value) {
  // A null value is kept as an empty one. The table reaches the host only in SetDefines, so a
  // change shows once that runs again.
  if (name && *name) m_variables.SetAttribute(name, value ? value : "");
}

// ---- Connections

void CAudioPluginSkinGUI::SetConnections(const IPluginGUIConnections* connections) {
  System::CLockScope lock(m_lock);
  if (m_dialogs.IsRunning()) {
    // The pointer is kept, not the connections behind it, so they must stay valid until
    // RunDeferred applies them. A second call during the same loop replaces the first; a null one
    // also asks the open dialogs to close.
    m_pendingConnections = connections;
    m_connectPending = true;
    if (!connections) LeaveDuringLoop();
    return;
  }
  ApplyConnections(connections);
}

void CAudioPluginSkinGUI::Release() {
  {
    // The inner braces end the lock before "delete this", so no lock scope is left to unlock after
    // the controller has gone. The controller must therefore have been made with new, and the
    // caller must not use it after this call.
    System::CLockScope lock(m_lock);
    if (m_dialogs.IsRunning()) {
      m_releasePending = true;
      LeaveDuringLoop();
      LeaveCore();
      return;
    }
  }
  delete this;
}

void CAudioPluginSkinGUI::LeaveDuringLoop() { m_dialogs.CloseOpen(m_host->GetHandle()); }

// The core is freed before the loop returns: nothing of the controller may reach it after.
void CAudioPluginSkinGUI::LeaveCore() {
  // Goes less far than Disconnect: the window, the skin and the undo and redo commands stay, as
  // code in them may be waiting for the loop to return. Clearing m_listenedHistory also makes an
  // undo or redo step that is already posted return without effect.
  if (m_listenedModel) {
    m_listenedModel->GetFirstEvents().RemoveListener(&m_firstHandler);
    m_listenedModel->GetSecondEvents().RemoveListener(&m_secondHandler);
    m_listenedModel = nullptr;
  }
  if (m_listenedHistory) {
    m_listenedHistory->GetUndoStateEvents().RemoveListener(&m_historyEnables);
    m_listenedHistory->GetRedoStateEvents().RemoveListener(&m_historyEnables);
    m_listenedHistory = nullptr;
  }
  // Detached instead of destroyed, so the proxy object outlasts the MIDI source until the deferred
  // deletion.
  if (m_lastMessage) m_lastMessage->Detach();
  if (m_guiRefresh) m_host->GetTimers().RemoveTimer(m_guiRefresh, false);
  m_guiRefresh = nullptr;
  // The skin's values over the core's objects let go of them; its widgets stay until the
  // deferred deletion, since some of them are on the stack now.
  if (AppEngine::ISkinModel* model = m_host->GetSkinModel()) model->Disconnect();
  m_host->EnableModel(false);
  m_presets.SetConnections(nullptr);
  m_choice.SetConnections(nullptr);
  m_settings->SetConnections(nullptr);
  m_host->SetStateTarget(nullptr);
  m_connections.CopyFrom(nullptr);
  m_connected = false;
  m_pendingConnections = nullptr;
}

void CAudioPluginSkinGUI::Disconnect() {
  // Every listened pointer is tested and then cleared, so this may run twice or on a controller
  // that was never connected; the destructor and the first connection rely on that.
  if (m_listenedModel) {
    m_listenedModel->GetFirstEvents().RemoveListener(&m_firstHandler);
    m_listenedModel->GetSecondEvents().RemoveListener(&m_secondHandler);
    m_listenedModel = nullptr;
  }
  // The window and skin go before the objects they may use. FindAction hands out raw pointers to
  // the undo and redo commands, so these are destroyed only after the skin is closed.
  m_host->DestroyWindow();
  m_host->CloseSkin();
  ClearSetupCommands();
  for (const char* name : kHostingActionNames) m_host->UnregisterActionFactory(name);
  m_host->UnregisterActionFactory(kLoadPresetFile);
  if (m_listenedHistory) {
    m_listenedHistory->GetUndoStateEvents().RemoveListener(&m_historyEnables);
    m_listenedHistory->GetRedoStateEvents().RemoveListener(&m_historyEnables);
    m_listenedHistory = nullptr;
  }
  m_undo.reset();
  m_redo.reset();
  m_lastMessage.reset();
  if (m_guiRefresh) m_host->GetTimers().RemoveTimer(m_guiRefresh, false);
  m_guiRefresh = nullptr;
}

void CAudioPluginSkinGUI::ApplyConnections(const IPluginGUIConnections* connections) {
  // Must come before the copy is replaced, because the listeners are still registered with the old
  // core's objects. It also takes the window away, and Open makes the next one.
  Disconnect();
  m_connections.CopyFrom(connections);
  m_connected = connections != nullptr;
  m_host->SetStateTarget(m_connections.GetModelStateTarget());
  m_host->SetScriptFolders(ScriptFolders(m_connections.GetDataPaths()));
  if (m_connected) ConnectItems();
  m_presets.SetConnections(m_connected ? &m_connections : nullptr);
  m_choice.SetConnections(m_connected ? &m_connections : nullptr);
  m_settings->SetConnections(m_connected ? &m_connections : nullptr);
  const IAudioPluginDataPath* paths = m_connections.GetDataPaths();
  // The subscript would create an empty entry for an unknown name, so the constructor must have
  // added "User Manual" before any connections are applied.
  m_actions["User Manual"]->SetEnabled(paths && System::FileExists(paths->GetManualFile()));
}

void CAudioPluginSkinGUI::ConnectItems() {
  if (IAudioPluginModel* model = m_connections.GetPluginModel()) {
    model->GetFirstEvents().AddListener(&m_firstHandler);
    model->GetSecondEvents().AddListener(&m_secondHandler);
    // Remembered so that the listeners are later removed from the same object they were added to,
    // whatever m_connections holds by then.
    m_listenedModel = model;
  }
  if (Serialization::IHistoryManager* history = m_connections.GetHistory()) {
    // The history is looked up when the step runs: the core may have gone meanwhile.
    m_undo = std::make_unique<CMenuCommand>("Undo", history->CanUndo(), [this] {
      PostToEditor([this] {
        if (!m_listenedHistory) return;
        // The host's changes are taken in first, so the step that follows takes back the
        // musician's edit and not the automation since.
        m_presets.TakeOutsideChanges();
        m_listenedHistory->Undo();
      });
    });
    m_redo = std::make_unique<CMenuCommand>("Redo", history->CanRedo(), [this] {
      PostToEditor([this] {
        if (!m_listenedHistory) return;
        m_presets.TakeOutsideChanges();
        m_listenedHistory->Redo();
      });
    });
    history->GetUndoStateEvents().AddListener(&m_historyEnables);
    history->GetRedoStateEvents().AddListener(&m_historyEnables);
    m_listenedHistory = history;
  }
  if (IMIDIController* midi = m_connections.GetMIDIController())
    m_lastMessage =
        std::make_unique<CConstMIDICCMessageTimerProxy>(&midi->GetLastMessage(), &m_host->GetTimers());
  if (m_hostingMaker)
    for (const char* name : kHostingActionNames)
      if (AppEngine::ICustomActionFactory* factory = m_hostingMaker(name, m_lock, m_refreshCommand))
        m_host->RegisterActionFactory(name, factory, true);
  if (m_connections.GetPresetsManager()) {
    // The host owns the factory, but the factory works on m_presets, so Disconnect withdraws it
    // while the controller is alive.
    m_host->RegisterActionFactory(kLoadPresetFile, new CLoadPresetActionFactory(m_presets), true);
  }
  if (Core::ICommand* refresh = m_connections.GetMainThreadTick()) {
    m_host->GetTimers().AddTimer(100, refresh);
    // The tick command belongs to the core; keeping its pointer lets Disconnect or LeaveCore stop
    // the timer before the core goes.
    m_guiRefresh = refresh;
  }
}

void CAudioPluginSkinGUI::OnHistoryChanged() {
  if (!m_listenedHistory) return;
  if (m_undo) m_undo->SetEnabled(m_listenedHistory->CanUndo());
  if (m_redo) m_redo->SetEnabled(m_listenedHistory->CanRedo());
}

// ---- The window

bool CAudioPluginSkinGUI::Open(PluginWindowHandle parent) {
  System::CLockScope lock(m_lock);
  // An Open that follows a Close deferred by a dialog cancels it, so the window is not closed when
  // the dialog ends.
  m_closePending = false;
  m_choice.SetParent(parent);
  // A null parent is still recorded in m_choice, but no window is made.
  if (!parent) return false;
  if (m_host->IsCreated()) {
    // An existing window only changes its parent: the skin, its state and the size listener stay
    // as they are.
    m_host->Reparent(parent);
  } else {
    m_host->SetPosition({0, 0});
    // Added before the window is shown and the skin loaded, so that sizes set by either are
    // noticed. The flag keeps a later Open from adding the listener twice.
    if (!m_sizeListened) m_host->GetSizeEvents().AddListener(&m_sizeCommand);
    m_sizeListened = true;
    m_host->Show(true);
    m_choice.LoadSkin();
    m_host->BringToFront();
    m_presets.RefreshPresetInfo();
    // What the host changed while the editor was closed is no step of the musician's either.
    if (Serialization::IHistoryManager* history = m_connections.GetHistory()) history->TakeOutsideChanges();
    UpdateSnapshot();
  }
  if (m_host->IsCreated()) m_host->GetTimers().AddTimer(500, &m_oneShot);
  return true;
}

void CAudioPluginSkinGUI::Close() {
  System::CLockScope lock(m_lock);
  if (m_dialogs.IsRunning()) {
    // The window has to outlive the dialog over it, so it stays until RunDeferred calls CloseNow.
    // The open dialogs are asked to close to shorten the wait.
    m_closePending = true;
    LeaveDuringLoop();
    return;
  }
  CloseNow();
}

void CAudioPluginSkinGUI::CloseNow() {
  m_closePending = false;
  // Has to come before DestroyWindow, after which the window's last values could no longer be
  // taken.
  if (m_host->IsCreated()) UpdateSnapshot();
  if (m_sizeListened) m_host->GetSizeEvents().RemoveListener(&m_sizeCommand);
  m_sizeListened = false;
  m_host->GetTimers().RemoveTimer(&m_oneShot, false);
  m_host->DestroyWindow();
  m_choice.SetParent(0);
  m_resizePending = m_resizeReported = false;
  // Lets the next window ask for a reload. One already posted still runs, and returns early if
  // there is no window by then.
  m_reloadPosted = false;
}

void CAudioPluginSkinGUI::RunDeferred() {
  System::CLockScope lock(m_lock);
  // Another dialog may have opened since this was posted. The marks are kept, and the end of that
  // loop posts this call again.
  if (m_dialogs.IsRunning()) return;
  if (m_connectPending) {
    m_connectPending = false;
    ApplyConnections(m_pendingConnections);
  }
  // Last, because applying connections may already have destroyed the window; CloseNow then still
  // clears the parent, the size listener and the resize marks.
  if (m_closePending) CloseNow();
}

// Stops its own timer on the first tick, so it fires once after each Open.
void CAudioPluginSkinGUI::OnOneShot() { m_host->GetTimers().RemoveTimer(&m_oneShot, false); }

bool CAudioPluginSkinGUI::SetScaleFactor(double scale) {
  // An unchanged scale causes no reload but is still reported as accepted.
  if (scale != m_choice.GetHostScale()) {
    m_choice.SetHostScale(scale);
    RequestReload();
  }
  return true;
}

void CAudioPluginSkinGUI::SetSkinFilePath(const std::string& path) {
  const std::string before = m_choice.GetSkinFilePath();
  const bool wasDefault = m_choice.UsesDefaultSkin();
  m_choice.SetSkinFilePath(path);
  // Compares what m_choice holds before and after, not the argument, and checks the default flag
  // as well because it can change while the path stays equal. Without a window the choice is only
  // kept, and the next Open loads it.
  const bool changed = m_choice.GetSkinFilePath() != before || m_choice.UsesDefaultSkin() != wasDefault;
  if (changed && m_host->IsCreated()) RequestReload();
}

void CAudioPluginSkinGUI::RequestReload() {
  if (m_reloadPosted) return;
  // Requests are merged: going from scale 1 to 1.5 and then 2 before the posted call runs loads
  // the skin once, at 2. If posting fails the flag stays false, so the next request tries again.
  m_reloadPosted = PostToEditor([this] {
    System::CLockScope lock(m_lock);
    // Cleared before the load, so a request made while the skin loads posts a new one and is not
    // lost.
    m_reloadPosted = false;
    // A host may give its scale before the editor has a window: the first open loads at it,
    // and no window comes into being without a parent.
    if (!m_host->IsCreated()) return;
    m_choice.LoadSkin();
    UpdateSnapshot();
  });
}

void CAudioPluginSkinGUI::Show(bool shown) {
  if (m_host->IsShown() != shown) m_host->Show(shown);
}

void CAudioPluginSkinGUI::SetBounds(const CPluginGUIBounds& bounds) {
  m_host->SetPosition({bounds.left, bounds.top});
  // The bounds are edges, not sizes: left 10, top 20, right 410 and bottom 320 give a window of
  // 400 by 300 at (10, 20).
  m_host->SetSize({bounds.right - bounds.left, bounds.bottom - bounds.top});
}

Core::C2DSize* CAudioPluginSkinGUI::GetSize(Core::C2DSize* size) {
  if (size) *size = m_host->GetSize();
  return size;
}

void CAudioPluginSkinGUI::OnSizeChanged() {
  // During a skin load the change is only marked, so the host does not hear of half-built sizes;
  // ReportPendingResize sends one report for all of them.
  m_resizePending = true;
  if (m_host->IsCreated() && m_choice.IsSkinLoadFinished() && !m_resizeReported) ReportResize();
}

void CAudioPluginSkinGUI::ReportResize() {
  m_resizeReported = false;
  m_sizeChangedEvents.Notify();
  // Cleared after the listeners have run, so a size change they cause themselves is not left
  // pending.
  m_resizePending = false;
}

void CAudioPluginSkinGUI::ReportPendingResize() {
  if (m_resizePending) ReportResize();
}

// ---- Skin loads

void CAudioPluginSkinGUI::SetDefines() {
  Containers::CNamedAttributes defines;
  DefinePluginVariables(m_connections, defines);
  // The product's own variables come second, so for a name in both tables theirs is the value set
  // last. The format variable is set after both.
  for (const Containers::CNamedAttributes* table : {&defines, &m_variables}) {
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(table->CreateNamesIterator());
    std::unique_ptr<Containers::IConstValueIterator<const char*>> values(table->CreateValuesIterator());
    // Names and values come from two iterators over the same table, moved in step; advancing only
    // one would pair names with the wrong values.
    for (names->First(), values->First(); !names->IsDone(); names->Next(), values->Next())
      m_host->SetVariable(names->Current(), values->Current());
  }
  if (!m_formatVariable.empty()) m_host->SetVariable(m_formatVariable.c_str(), m_connections.GetFormatName());
}

bool CAudioPluginSkinGUI::PreParse(const char* path) {
  // Commands set up for the previous skin go before the new one is parsed, even if the parse then
  // fails.
  ClearSetupCommands();
  AppEngine::ISkinModelExposure* referred = m_host->PreParse(path);
  if (!referred) return false;
  AppEngine::ISkinModel* model = m_host->GetSkinModel();
  // Without connections the parse still succeeds, but the skin gets no plug-in objects to show.
  if (model && m_connected) {
    ExposeControllerObjects(*model, *referred);
    CNotifyCommand* first = new CNotifyCommand(m_firstHandler);
    CNotifyCommand* second = new CNotifyCommand(m_secondHandler);
    // The model takes the wrappers over and frees them with itself, so the listeners handed to the
    // exposure last as long as the model.
    model->AddOwnedObject(new CoreUtilities::TDestroyAdapter<CNotifyCommand>(first));
    model->AddOwnedObject(new CoreUtilities::TDestroyAdapter<CNotifyCommand>(second));
    PluginObjectsListeners listeners;
    listeners.first = first;
    listeners.second = second;
    ExposePluginObjects(m_connections, *model, referred, listeners, m_valuePolling);
  }
  return true;
}

bool CAudioPluginSkinGUI::Load(const char* path, double zoom) { return m_host->OpenSkin(path, zoom); }

void CAudioPluginSkinGUI::OnPluginChange() {
  m_presets.OnPluginValuesChanged();
  m_valueChangeEvents.Notify();
}

void CAudioPluginSkinGUI::RefreshPluginValues() {
  // Runs both handlers as if the model had raised its first and second events, so values are
  // refreshed without a real change.
  m_firstHandler.Execute();
  m_secondHandler.Execute();
}

// The skin's own kept values changed: one step of the plug-in's history, unless an undo or
// redo is putting them back.
void CAudioPluginSkinGUI::OnStateModified() {
  m_presets.OnStateModified();
  m_presets.RecordHistoryStep();
  UpdateSnapshot();
}

// The skin's outermost edit ended (a gesture on a control, a preset load): one step of the
// plug-in's history, unless an undo or redo is putting values back. A gesture that changed
// nothing records nothing: the history keeps no step identical to the one before.
void CAudioPluginSkinGUI::OnEditEnded() { m_presets.RecordHistoryStep(); }

// Undo and redo take back the musician's edits only: the host's automation since the last
// step goes into every step before an edit begins.
void CAudioPluginSkinGUI::OnEditBegun() { m_presets.TakeOutsideChanges(); }

// ---- State

Serialization::ISerializable& CAudioPluginSkinGUI::GetSkinState() {
  // The flag is set only while SerializeTo runs away from the editor thread with a window open; at
  // other times the live state is used.
  if (m_writeSnapshot) return m_snapshotState;
  return m_host->GetState();
}

void CAudioPluginSkinGUI::UpdateSnapshot() {
  // Open, DeSerializeFrom and others call this while they hold m_lock, so the lock has to allow a
  // second entry by the same thread.
  System::CLockScope lock(m_lock);
  // Emptied first, or values of a skin no longer loaded would stay beside the new ones.
  m_snapshot.Clear();
  m_host->GetState().SerializeTo(m_snapshot);
}

bool CAudioPluginSkinGUI::SerializeTo(Serialization::IWriteDataStream& stream) const {
  auto& self = const_cast<CAudioPluginSkinGUI&>(*this);
  System::CLockScope lock(m_lock);
  // With a window open, only the editor thread may read the live state. Without one there is
  // nothing to disturb, and other threads read it directly too. The flag is set and cleared under
  // the lock, so no other save sees it.
  m_writeSnapshot = self.m_host->IsCreated() && !self.OnEditorThread();
  m_choice.SaveGUIState(stream);
  m_writeSnapshot = false;
  return true;
}

bool CAudioPluginSkinGUI::DeSerializeFrom(const Serialization::IReadDataStream& stream) {
  System::CLockScope lock(m_lock);
  if (!m_host->IsCreated() || OnEditorThread()) {
    m_choice.LoadGUIState(stream);
    UpdateSnapshot();
    return true;
  }
  // The stream belongs to the caller and may not outlast this call, so everything needed is read
  // now and only the record is posted. The result is true before the values have been applied.
  auto state = std::make_shared<CTempState>();
  state->settingsChanged = m_choice.ReadSkinSettings(stream);
  state->skin = m_host->NewStateRecord();
  // With no readable "skin" record, ApplyTempState leaves the current values alone.
  if (!stream.ReadObject("skin", *state->skin)) state->skin.reset();
  PostToEditor([this, state] { ApplyTempState(*state); });
  return true;
}

void CAudioPluginSkinGUI::ApplyTempState(CTempState& state) {
  System::CLockScope lock(m_lock);
  // The skin named by the new settings is loaded first, so that the values below land in it and
  // not in the one it replaces. The window may have closed since the post, and then no skin is
  // loaded.
  if (state.settingsChanged && m_host->IsCreated()) m_choice.LoadSkin();
  if (state.skin) {
    // The record can only write itself out and the live state only read itself in, so an object in
    // memory carries the values across.
    Serialization::CMemDataObject items;
    state.skin->SerializeTo(items);
    m_host->GetState().DeSerializeFrom(items);
  }
  UpdateSnapshot();
}

void CAudioPluginSkinGUI::BeginStateLoad() {
  System::CLockScope lock(m_lock);
  // The same test as in DeSerializeFrom and EndStateLoad, so that for one load from another thread
  // the begin, the values and the end are all posted, in that order.
  if (!m_host->IsCreated() || OnEditorThread()) {
    OnBeginStateLoad();
  } else {
    PostToEditor([this] { OnBeginStateLoad(); });
  }
}

void CAudioPluginSkinGUI::EndStateLoad() {
  System::CLockScope lock(m_lock);
  if (!m_host->IsCreated() || OnEditorThread()) {
    OnEndStateLoad();
  } else {
    PostToEditor([this] { OnEndStateLoad(); });
  }
}

void CAudioPluginSkinGUI::OnBeginStateLoad() {
  // Locked again because the posted form runs later, when BeginStateLoad has long released its own
  // lock.
  System::CLockScope lock(m_lock);
  m_host->EnableModel(false);
}

void CAudioPluginSkinGUI::OnEndStateLoad() {
  System::CLockScope lock(m_lock);
  // The model is switched back on only for a window that still exists, as it may have closed since
  // the load began.
  if (m_host->IsCreated()) m_host->EnableModel(true);
}

// ---- Menus and shell

int CAudioPluginSkinGUI::RunMenu(GUI::CPopupMenu& menu) {
  // -1 stands for no choice, no window, or a controller that is leaving and so never ran the loop.
  int chosen = -1;
  if (!m_host->IsCreated()) return chosen;
  const GUI::NativeHandle editor = m_host->GetHandle();
  const Core::C2DPoint at = m_menuPoint ? *m_menuPoint : GUI::GetMenuPointIn(editor);
  m_dialogs.RunLoop([&] { chosen = m_runMenu(menu, editor, at); });
  return chosen;
}

void CAudioPluginSkinGUI::OpenPresetsMenu() {
  // This runs as a posted call, so the window may have closed since the click.
  if (!m_host->IsCreated()) return;
  GUI::CPopupMenu menu;
  m_presets.AddPresetsMenuItems(menu);
  RunMenu(menu);
}

void CAudioPluginSkinGUI::OpenManual() {
  const IAudioPluginDataPath* paths = m_connections.GetDataPaths();
  System::ShellOpen(paths ? paths->GetManualFile() : "", nullptr);
}

namespace {

// Appended, not added to a temporary: g++ warns about the inlined copy of that.
void OpenFrameworkPage(const char* path) {
  // The page is appended directly to the site address, so the path must bring its own leading
  // slash.
  std::string address(kFrameworkWebSite);
  address.append(path);
  AppEngine::GUIActions::GetGuiActionServices().OpenWithDefaultProgram(address);
}

}  // namespace

void CAudioPluginSkinGUI::OpenWebsite() { OpenFrameworkPage("/?plugin"); }

void CAudioPluginSkinGUI::OpenSkinsWebPage() { OpenFrameworkPage("/Skins/?plugin"); }

void CAudioPluginSkinGUI::OpenLegalInformation() {
  if (const IAudioPluginDataPath* paths = m_connections.GetDataPaths())
    System::ShellOpen(paths->GetLegalFolder(), nullptr);
}

}  // namespace Wexel::Audio::Plugin
