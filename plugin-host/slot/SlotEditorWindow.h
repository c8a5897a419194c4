// The slot's window for the hosted plug-in's editor: opened over the loaded plug-in's editor (or
// a generic one), placed from the position parameters and writing its moves back to them,
// following the show-editor parameter and the skin widget's window, and closed with the skin.
#pragma once

#include <memory>

#include "core/Command.h"
#include "plugin-host/PluginEditorWindow.h"
#include "plugin-host/slot/SlotObjects.h"
#include "plugin/PluginEditor.h"

namespace Wexel::Audio::PluginHost {

class CSlotEditorWindow {
 public:
  // The value of a position parameter that stores none: the window is centred.
  static constexpr double kUnsetPosition = 9999999.0;

  explicit CSlotEditorWindow(CSlotObjects& slot) : m_slot(slot) {}
  CSlotEditorWindow(const CSlotEditorWindow&) = delete;
  CSlotEditorWindow& operator=(const CSlotEditorWindow&) = delete;

  // Listens to the show-editor and position parameters and to the skin widget.
  void Subscribe();
  bool IsEditorShown() const;
  // Opens the bound plug-in's editor in the window (or closes the window), then the show-editor
  // parameter follows when asked.
  void ShowEditor(bool show, bool updateParameter);
  // The same, and a box tells when the slot's plug-in could not be loaded.
  void ShowEditorOrReportMissing(bool show, bool updateParameter);
  void ToggleEditor();
  // Opens the editor of a value just put in the slot, unless its window is open already.
  void ShowNewEditor();
  // The window, made on first use, holding the bound plug-in's editor; placed from the position
  // parameters and shown while the skin is alive.
  void OpenEditorWindow();
  // The plug-in's own editor; without one, the generic editor over it, made on first request
  // with the "generic_editor_skin_path" skin and kept until the plug-in is unbound; else null.
  Plugin::IPluginEditor* GetEditor(Plugin::IAudioPlugin& plugin);
  // Opens the editor when it is not, then centres it over the skin's window in front.
  void CenterEditor();
  void OnAliveChanged();

  // The slot was emptied: the window and the position stored for it go.
  void OnSlotEmptied();
  // Before the bound plug-in goes: the window lets go of its editor, the generic editor goes.
  void ReleaseEditor();
  void DropGenericEditor() { m_genericEditor.reset(); }
  // After a plug-in was bound: the window shows it when the editor was shown, else closes.
  void OnPluginBound(bool wasShown);
  void DropEditorWindow();

  // Builds the generic editors; unset, plug-ins without an editor have none.
  void SetHostedEditorMaker(Plugin::HostedEditorMaker maker) { m_editorMaker = std::move(maker); }
  Plugin::IHostedPluginEditor* GetGenericEditor() const noexcept { return m_genericEditor.get(); }
  CPluginEditorWindow* GetEditorWindow() const noexcept { return m_editorWindow.get(); }

 private:
  void OnEditorClosed();
  void OnShowEditorChanged();
  void OnEditorPositionChanged();
  void OnEditorMoved();
  // The skin widget's window changed, was created, was destroyed.
  void OnWidgetWindowChanged();
  void OnWidgetCreated();
  void OnWidgetDestroyed();
  void RaiseEditorWindow();
  void PlaceEditorWindow();

  CSlotObjects& m_slot;
  std::unique_ptr<CPluginEditorWindow> m_editorWindow;
  Plugin::HostedEditorMaker m_editorMaker;
  std::unique_ptr<Plugin::IHostedPluginEditor> m_genericEditor;
  bool m_writingPosition = false;
  // Down while the slot's own commands set show-editor: the change is not acted on again.
  bool m_echoGuard = true;
  Core::TCommand<CSlotEditorWindow> m_editorClosed{this, &CSlotEditorWindow::OnEditorClosed};
  Core::TCommand<CSlotEditorWindow> m_editorMoved{this, &CSlotEditorWindow::OnEditorMoved};
  Core::TCommand<CSlotEditorWindow> m_showEditorChanged{this, &CSlotEditorWindow::OnShowEditorChanged};
  Core::TCommand<CSlotEditorWindow> m_positionChanged{this, &CSlotEditorWindow::OnEditorPositionChanged};
  Core::TCommand<CSlotEditorWindow> m_widgetWindowChanged{this, &CSlotEditorWindow::OnWidgetWindowChanged};
  Core::TCommand<CSlotEditorWindow> m_widgetCreated{this, &CSlotEditorWindow::OnWidgetCreated};
  Core::TCommand<CSlotEditorWindow> m_widgetDestroyed{this, &CSlotEditorWindow::OnWidgetDestroyed};
};

}  // namespace Wexel::Audio::PluginHost
