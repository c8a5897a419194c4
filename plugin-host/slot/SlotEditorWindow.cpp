/*
 * Keeps the editor window, the show-editor parameter and the two position parameters in step, with
 * changes arriving from any side. Commands and parameter changes lead to OpenEditorWindow or to
 * destroying the window, while the window's moves and its closing by the user are written back to
 * the parameters. Two flags break the resulting loops: m_echoGuard is lowered around the slot's
 * own show-editor writes, and m_writingPosition is raised around position writes. The move
 * listener is also taken off while the code itself opens the window or changes its owner.
 */
#include "plugin-host/slot/SlotEditorWindow.h"

#include <cmath>
#include <string>

#include "gui/windowing/GuiSystemFunctions.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/WidgetInterfaces.h"
#include "plugin-host/PluginActionSupport.h"

namespace Wexel::Audio::PluginHost {

void CSlotEditorWindow::Subscribe() {
  if (m_slot.showEditor) m_slot.Subscribe(m_slot.showEditor->GetValueChangedEvents(), m_showEditorChanged);
  // Both coordinates share one command, because a change of either places the window from the
  // pair.
  if (m_slot.hPosition) m_slot.Subscribe(m_slot.hPosition->GetValueChangedEvents(), m_positionChanged);
  if (m_slot.vPosition) m_slot.Subscribe(m_slot.vPosition->GetValueChangedEvents(), m_positionChanged);
  if (m_slot.widget) {
    m_slot.Subscribe(m_slot.widget->GetWindowChangedEvents(), m_widgetWindowChanged);
    m_slot.Subscribe(m_slot.widget->GetCreatedEvents(), m_widgetCreated);
    m_slot.Subscribe(m_slot.widget->GetDestroyedEvents(), m_widgetDestroyed);
  }
}

bool CSlotEditorWindow::IsEditorShown() const {
  // The parameter wins over the window's real state, so this can be true with no window on screen;
  // OnWidgetWindowChanged relies on that to reopen the editor.
  if (m_slot.showEditor) return m_slot.showEditor->GetValue() != 0.0;
  return m_editorWindow && m_editorWindow->IsCreated();
}

void CSlotEditorWindow::ShowEditor(bool show, bool updateParameter) {
  if (m_slot.BoundPlugin()) {
    if (show && m_slot.widget)
      OpenEditorWindow();
    else if (m_editorWindow)
      m_editorWindow->Destroy();
  }
  if (!m_slot.showEditor || !updateParameter) return;
  m_echoGuard = false;
  // Showing without a bound plug-in writes 0, so the parameter does not claim an editor that could
  // not open. The lowered guard makes OnShowEditorChanged ignore this write.
  SetInGesture(*m_slot.showEditor, show && m_slot.BoundPlugin() ? 1.0 : 0.0);
  m_echoGuard = true;
}

void CSlotEditorWindow::ShowEditorOrReportMissing(bool show, bool updateParameter) {
  ShowEditor(show, updateParameter);
  const IAudioPluginPropertyValue* value = PluginValueOf(m_slot.constProperty);
  // An empty slot, or one whose plug-in is bound, has nothing to report.
  if (!value || m_slot.BoundPlugin() || !m_slot.dialogs) return;
  const DataModel::Objects::IDynamicPropertyValue& held = m_slot.constProperty->GetValue();
  // A delay-loaded value is not reported as missing.
  if (held.GetConstInterface(DataModel::IDelayLoadedPropertyValue::InterfaceId)) return;
  // This check also makes the static_cast below valid.
  if (!held.GetConstInterface(CAudioPluginPropertyValue::ClassId)) return;
  std::string name;
  value->GetPluginName(name);
  // For this value class the message names the module path, for others the plug-in's name, which
  // also stands in for an empty path.
  const bool vst2 = std::string(held.GetTypeId() ? held.GetTypeId() : "") == kVST2ValueClass;
  std::string module = vst2 ? static_cast<const CAudioPluginPropertyValue*>(
                                  held.GetConstInterface(CAudioPluginPropertyValue::ClassId))
                                  ->GetModulePath()
                            : name;
  if (module.empty()) module = name;
  const std::string text =
      "Could not load the following plug-in:\n" + module + "\n\nPlease check that your " +
      (vst2 ? "VST " : "") + "plug-in is properly installed and 64-bit Intel compatible.\n" +
      (vst2 ? "\nYou may also want to verify your VST plug-ins directory in the preferences." : "");
  m_slot.dialogs->ShowMessage(ISlotDialogs::kInformation, "Error Loading " + name, text);
}

void CSlotEditorWindow::ToggleEditor() { ShowEditorOrReportMissing(!IsEditorShown(), true); }

void CSlotEditorWindow::OpenEditorWindow() {
  Plugin::IAudioPlugin* plugin = m_slot.BoundPlugin();
  if (!plugin) return;
  if (!m_editorWindow) {
    m_editorWindow = std::make_unique<CPluginEditorWindow>(m_slot.timers, m_slot.widget);
    m_editorWindow->GetClosedByUserEvents().AddListener(&m_editorClosed);
    m_editorWindow->SetTitlePrefix(m_slot.displayPrefix);
  }
  // Hidden while the editor is exchanged and the window placed, then shown again at the end.
  m_editorWindow->Show(false);
  // Off during the setup, so that positions the window passes through are not stored as if the
  // user had moved it.
  m_editorWindow->GetMoveEvents().RemoveListener(&m_editorMoved);
  m_editorWindow->ShowEditor(GetEditor(*plugin), &plugin->GetProductInfo(), m_slot.widget);
  RaiseEditorWindow();
  PlaceEditorWindow();
  m_editorWindow->GetMoveEvents().AddListener(&m_editorMoved);
  const char* custom = m_slot.customName ? m_slot.customName->GetValue() : nullptr;
  if (custom && *custom) m_editorWindow->SetTitlePrefix(m_slot.displayPrefix + custom + " / ");
  // With the skin not alive the window stays hidden and unplaced; OnAliveChanged does both later.
  m_editorWindow->Show(m_slot.IsAlive());
}

Plugin::IPluginEditor* CSlotEditorWindow::GetEditor(Plugin::IAudioPlugin& plugin) {
  if (Plugin::IPluginEditor* own = plugin.GetEditor()) return own;
  if (m_slot.genericEditorSkin.empty() || !m_editorMaker) return nullptr;
  // The kept editor is returned without comparing plug-ins, so DropGenericEditor has to run before
  // another plug-in is bound. A maker that returned null is asked again next time.
  if (!m_genericEditor) {
    m_genericEditor = m_editorMaker(plugin);
    if (!m_genericEditor) return nullptr;
    m_genericEditor->SetSkinFilePath(m_slot.genericEditorSkin);
  }
  return &m_genericEditor->GetPluginEditor();
}

void CSlotEditorWindow::PlaceEditorWindow() {
  if (!m_editorWindow || !m_slot.IsAlive()) return;
  // The current position is the start, so a coordinate without a parameter stays where it is.
  Core::C2DPoint at = m_editorWindow->GetPosition();
  bool stored = true;
  // One unset coordinate discards both: 120.6 and 80 give (121, 80), but 120.6 with kUnsetPosition
  // centres the window.
  const auto read = [&](const DataModel::ICaptureParam* param, int& coordinate) {
    if (!param) return;
    if (param->GetValue() == kUnsetPosition) stored = false;
    coordinate = static_cast<int>(std::lround(param->GetValue()));
  };
  read(m_slot.hPosition, at.x);
  read(m_slot.vPosition, at.y);
  // A position stored on another screen layout must not leave the window out of reach.
  if (stored && m_editorWindow->IsCreated()) at = GUI::ClampToVirtualScreen({at, m_editorWindow->GetSize()});
  if (stored)
    m_editorWindow->SetPosition(at);
  else if (m_editorWindow->IsCreated())
    GUI::CenterWindowOnOwner(*m_editorWindow);
}

// A position the skin (or a loaded state) stores moves the window; the window's own moves do not
// come back.
void CSlotEditorWindow::OnEditorPositionChanged() {
  if (!m_writingPosition) PlaceEditorWindow();
}

void CSlotEditorWindow::OnEditorMoved() {
  if (!m_editorWindow) return;
  const Core::C2DPoint at = m_editorWindow->GetPosition();
  // Each write can trigger OnEditorPositionChanged before the other coordinate is stored. On a
  // move from (100, 100) to (300, 200), the first write would otherwise pull the window to (300,
  // 100).
  m_writingPosition = true;
  if (m_slot.hPosition) SetInGesture(*m_slot.hPosition, at.x);
  if (m_slot.vPosition) SetInGesture(*m_slot.vPosition, at.y);
  m_writingPosition = false;
}

// Only the parameter follows: the window is gone already.
void CSlotEditorWindow::OnEditorClosed() {
  if (!m_slot.showEditor) return;
  m_echoGuard = false;
  Locked(m_slot.guiLock, [&] { SetInGesture(*m_slot.showEditor, 0.0); });
  m_echoGuard = true;
}

// The skin's own edits of show-editor; the slot's commands set it with the echo guard down.
void CSlotEditorWindow::OnShowEditorChanged() {
  // Without a bound plug-in the parameter keeps the value the skin gave it and no window is
  // touched.
  if (!m_echoGuard || !m_slot.showEditor || !m_slot.BoundPlugin()) return;
  if (m_slot.showEditor->GetValue() != 0.0 && m_slot.widget)
    OpenEditorWindow();
  else if (m_editorWindow)
    m_editorWindow->Destroy();
}

// Uses m_editorWindow unchecked; callers make sure that it exists.
void CSlotEditorWindow::RaiseEditorWindow() {
  if (m_slot.alwaysOnTop && m_slot.alwaysOnTop->GetValue() != 0.0)
    m_editorWindow->SetTopMost();
  else
    m_editorWindow->BringToFront();
}

void CSlotEditorWindow::CenterEditor() {
  if (!m_editorWindow || !m_editorWindow->IsCreated()) ShowEditor(true, true);
  // Tested again because ShowEditor opens nothing without a bound plug-in or a widget.
  if (!m_editorWindow || !m_editorWindow->IsCreated()) return;
  GUI::CenterWindowOnOwner(*m_editorWindow);
  RaiseEditorWindow();
}

// The skin moved to another top-level window (a host re-parenting its editor): the editor window
// follows it as its owner.
void CSlotEditorWindow::OnWidgetWindowChanged() {
  // The editor counts as shown but has no window, so it is opened afresh with the new owner.
  if (IsEditorShown() && (!m_editorWindow || !m_editorWindow->IsCreated())) {
    ShowEditor(true, true);
    return;
  }
  if (!m_editorWindow || !m_editorWindow->IsCreated() || !m_slot.widget || !m_slot.widget->GetWindow())
    return;
  m_editorWindow->GetMoveEvents().RemoveListener(&m_editorMoved);
  m_editorWindow->SetOwner(m_slot.widget->GetWindow());
  RaiseEditorWindow();
  m_editorWindow->GetMoveEvents().AddListener(&m_editorMoved);
  PlaceEditorWindow();
  m_editorWindow->Show(m_slot.IsAlive());
}

void CSlotEditorWindow::OnWidgetCreated() {
  // Only an editor window made earlier comes back here; OnWidgetDestroyed destroys the native
  // window but keeps the object for this test.
  if (m_editorWindow && m_slot.widget && IsEditorShown()) OpenEditorWindow();
}

// The show-editor parameter keeps its value: the editor comes back with the skin.
void CSlotEditorWindow::OnWidgetDestroyed() {
  if (m_editorWindow) m_editorWindow->Destroy();
}

void CSlotEditorWindow::DropEditorWindow() {
  if (!m_editorWindow) return;
  // Listeners go first, so that taking the window down does not write to the parameters. The
  // editor is then detached before the window object is deleted.
  m_editorWindow->GetClosedByUserEvents().RemoveListener(&m_editorClosed);
  m_editorWindow->GetMoveEvents().RemoveListener(&m_editorMoved);
  m_editorWindow->ShowEditor(nullptr, nullptr, nullptr);
  m_editorWindow.reset();
}

void CSlotEditorWindow::ShowNewEditor() {
  if (!m_editorWindow || !m_editorWindow->IsCreated()) ShowEditorOrReportMissing(true, true);
}

void CSlotEditorWindow::OnAliveChanged() {
  if (!m_editorWindow || !m_slot.IsAlive()) return;
  PlaceEditorWindow();
  // Without a show-editor parameter an existing window is shown; otherwise the parameter decides,
  // and a slot command in progress keeps it hidden.
  m_editorWindow->Show(!m_slot.showEditor || (m_echoGuard && m_slot.showEditor->GetValue() != 0.0));
}

void CSlotEditorWindow::OnSlotEmptied() {
  if (!m_editorWindow) return;
  // Dropped before the positions are reset, so those writes find no window to move. OnEditorClosed
  // then sets show-editor to 0.
  DropEditorWindow();
  if (m_slot.hPosition) SetInGesture(*m_slot.hPosition, kUnsetPosition);
  if (m_slot.vPosition) SetInGesture(*m_slot.vPosition, kUnsetPosition);
  OnEditorClosed();
}

void CSlotEditorWindow::ReleaseEditor() {
  // The window itself stays for the next plug-in. Call this before DropGenericEditor, while the
  // editor it shows still exists.
  if (m_editorWindow) m_editorWindow->ShowEditor(nullptr, nullptr, nullptr);
}

void CSlotEditorWindow::OnPluginBound(bool wasShown) {
  // Leaves the show-editor parameter alone; the caller passes in whether the editor was shown
  // before.
  if (wasShown && m_slot.widget)
    OpenEditorWindow();
  else if (m_editorWindow)
    m_editorWindow->Destroy();
}

}  // namespace Wexel::Audio::PluginHost
