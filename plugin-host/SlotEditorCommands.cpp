// The slot's editor window: opened over the loaded plug-in's editor, placed from the position
// parameters (9999999: none stored, centred), and followed by them and by show-editor.
#include <cmath>

#include "gui/windowing/GuiSystemFunctions.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "plugin-host/LoadAudioPluginAction.h"

namespace Wexel::Audio::PluginHost {

void CLoadAudioPluginAction::OpenEditorWindow() {
  Plugin::IAudioPlugin* plugin = GetBoundPlugin();
  if (!plugin) return;
  if (!m_editorWindow) {
    m_editorWindow = std::make_unique<CPluginEditorWindow>(m_timers, m_widget);
    m_editorWindow->GetClosedByUserEvents().AddListener(&m_editorClosed);
    m_editorWindow->SetTitlePrefix(m_displayPrefix);
  }
  m_editorWindow->Show(false);
  m_editorWindow->GetMoveEvents().RemoveListener(&m_editorMoved);
  m_editorWindow->ShowEditor(GetEditor(*plugin), &plugin->GetProductInfo(), m_widget);
  RaiseEditorWindow();
  PlaceEditorWindow();
  m_editorWindow->GetMoveEvents().AddListener(&m_editorMoved);
  const char* custom = m_customName ? m_customName->GetValue() : nullptr;
  if (custom && *custom) m_editorWindow->SetTitlePrefix(m_displayPrefix + custom + " / ");
  m_editorWindow->Show(IsAlive());
}

Plugin::IPluginEditor* CLoadAudioPluginAction::GetEditor(Plugin::IAudioPlugin& plugin) {
  if (Plugin::IPluginEditor* own = plugin.GetEditor()) return own;
  if (m_genericEditorSkin.empty() || !m_editorMaker) return nullptr;
  if (!m_genericEditor) {
    m_genericEditor = m_editorMaker(plugin);
    if (!m_genericEditor) return nullptr;
    m_genericEditor->SetSkinFilePath(m_genericEditorSkin);
  }
  return &m_genericEditor->GetPluginEditor();
}

void CLoadAudioPluginAction::PlaceEditorWindow() {
  if (!m_editorWindow || !IsAlive()) return;
  Core::C2DPoint at = m_editorWindow->GetPosition();
  bool stored = true;
  const auto read = [&](const DataModel::ICaptureParam* param, int& coordinate) {
    if (!param) return;
    if (param->GetValue() == kUnsetPosition) stored = false;
    coordinate = static_cast<int>(std::lround(param->GetValue()));
  };
  read(m_hPosition, at.x);
  read(m_vPosition, at.y);
  // A position stored on another screen layout must not leave the window out of reach.
  if (stored && m_editorWindow->IsCreated()) at = GUI::ClampToVirtualScreen({at, m_editorWindow->GetSize()});
  if (stored)
    m_editorWindow->SetPosition(at);
  else if (m_editorWindow->IsCreated())
    GUI::CenterWindowOnOwner(*m_editorWindow);
}

// A position the skin (or a loaded state) stores moves the window; the window's own moves do not
// come back.
void CLoadAudioPluginAction::OnEditorPositionChanged() {
  if (!m_writingPosition) PlaceEditorWindow();
}

void CLoadAudioPluginAction::OnEditorMoved() {
  if (!m_editorWindow) return;
  const Core::C2DPoint at = m_editorWindow->GetPosition();
  m_writingPosition = true;
  if (m_hPosition) SetInGesture(*m_hPosition, at.x);
  if (m_vPosition) SetInGesture(*m_vPosition, at.y);
  m_writingPosition = false;
}

// Only the parameter follows: the window is gone already.
void CLoadAudioPluginAction::OnEditorClosed() {
  if (!m_showEditor) return;
  m_echoGuard = false;
  Locked(m_guiLock, [&] { SetInGesture(*m_showEditor, 0.0); });
  m_echoGuard = true;
}

// The skin's own edits of show-editor; the slot's commands set it with the echo guard down.
void CLoadAudioPluginAction::OnShowEditorChanged() {
  if (!m_echoGuard || !m_showEditor || !GetBoundPlugin()) return;
  if (m_showEditor->GetValue() != 0.0 && m_widget)
    OpenEditorWindow();
  else if (m_editorWindow)
    m_editorWindow->Destroy();
}

void CLoadAudioPluginAction::RaiseEditorWindow() {
  if (m_alwaysOnTop && m_alwaysOnTop->GetValue() != 0.0)
    m_editorWindow->SetTopMost();
  else
    m_editorWindow->BringToFront();
}

void CLoadAudioPluginAction::CenterEditor() {
  if (!m_editorWindow || !m_editorWindow->IsCreated()) ShowEditor(true, true);
  if (!m_editorWindow || !m_editorWindow->IsCreated()) return;
  GUI::CenterWindowOnOwner(*m_editorWindow);
  RaiseEditorWindow();
}

// The skin moved to another top-level window (a host re-parenting its editor): the editor window
// follows it as its owner.
void CLoadAudioPluginAction::OnWidgetWindowChanged() {
  if (IsEditorShown() && (!m_editorWindow || !m_editorWindow->IsCreated())) {
    ShowEditor(true, true);
    return;
  }
  if (!m_editorWindow || !m_editorWindow->IsCreated() || !m_widget || !m_widget->GetWindow()) return;
  m_editorWindow->GetMoveEvents().RemoveListener(&m_editorMoved);
  m_editorWindow->SetOwner(m_widget->GetWindow());
  RaiseEditorWindow();
  m_editorWindow->GetMoveEvents().AddListener(&m_editorMoved);
  PlaceEditorWindow();
  m_editorWindow->Show(IsAlive());
}

void CLoadAudioPluginAction::OnWidgetCreated() {
  if (m_editorWindow && m_widget && IsEditorShown()) OpenEditorWindow();
}

// The show-editor parameter keeps its value: the editor comes back with the skin.
void CLoadAudioPluginAction::OnWidgetDestroyed() {
  if (m_editorWindow) m_editorWindow->Destroy();
}

// The loop does not disable the skin: the dialog closes as soon as it loses the focus.
void CLoadAudioPluginAction::RenamePlugin() {
  if (!m_customName || !m_widget) return;
  m_renameDialog.reset();
  m_renameDialog = std::make_unique<DataModel::GUIWidgets::CGUISysStringFineEditDialog>(m_customName);
  m_renameDialog->SetEditWidth(120);
  if (!m_renameDialog->OpenOnScreen(m_widget->GetWindow(), m_menuPosition)) return;
  m_renameDialog->SetTopMost();
  m_renameDialog->RunModalLoop(false);
}

void CLoadAudioPluginAction::DropEditorWindow() {
  if (!m_editorWindow) return;
  m_editorWindow->GetClosedByUserEvents().RemoveListener(&m_editorClosed);
  m_editorWindow->GetMoveEvents().RemoveListener(&m_editorMoved);
  m_editorWindow->ShowEditor(nullptr, nullptr, nullptr);
  m_editorWindow.reset();
}

}  // namespace Wexel::Audio::PluginHost
