#include "plugin-host/PluginEditorWindow.h"

#include "gui/windowing/NativeWindowFunctions.h"

namespace Wexel::Audio::PluginHost {

CPluginEditorWindow::~CPluginEditorWindow() {
  Detach();
  StopIdle();
  m_content.reset();
}

bool CPluginEditorWindow::Create(GUI::NativeHandle parent) {
  // A caption with its menu, close and minimise boxes; no maximise box and no sizing border, so
  // the window manager is told a fixed size.
  return CreateGenericWindow(parent, kCloseBox | kMinimizeBox | kSysMenu | kTitleBar);
}

void CPluginEditorWindow::Detach() {
  if (!m_editor) return;
  m_editor->GetSizeEvents().RemoveListener(&m_fit);
  m_editor->Close();
  if (IsCreated()) CWindow::Destroy();
  m_editor = nullptr;
}

bool CPluginEditorWindow::ShowEditor(Plugin::IPluginEditor* editor, const DSP::IConstFilterProductInfo* info,
                                     GUI::IObject* parent) {
  Detach();
  GUI::NativeHandle owner = 0;
  if (parent) {
    owner = parent->GetWindow();
    if (!owner) return false;
  }
  m_editor = editor;
  if (!editor) return false;
  const bool shown = IsShown();
  Show(false);
  editor->GetSizeEvents().AddListener(&m_fit);
  SetTitle("Loading...");
  const bool created = Create(owner);
  if (created) OpenEditor();
  const char* name = info ? info->GetName() : "Plug-In";
  m_name = name ? name : "";
  UpdateTitle();
  Show(shown);
  return created;
}

// The editor opens in the window's content once the window exists; the idle ticks run even when
// it refused to open.
bool CPluginEditorWindow::OpenEditor() {
  bool opened = false;
  // A content of its own for each native window; the editor makes X windows of its own under it,
  // so it needs a real one.
  m_content = std::make_unique<GUI::CWidget>();
  m_content->SetOwnNativeWindow(true);
  if (m_content->CreateInWindow(this)) {
    // The editor may reach the server over a connection of its own: a question answered on ours
    // (the content's size) makes sure the content exists there before it is named.
    GUI::GetNativeClientSize(m_content->GetHandle());
    opened = m_editor->Open(reinterpret_cast<void*>(m_content->GetHandle()));
    if (opened) Fit();
  }
  StopIdle();
  m_runningTimers = m_idleTimers ? m_idleTimers : GetTimerProvider();
  m_runningTimers->AddTimer(kIdlePeriodMs, &m_idle);
  return opened;
}

void CPluginEditorWindow::Fit() {
  if (!m_editor || !GetContent()) return;
  const Core::C2DSize size = m_editor->GetSize();
  GetContent()->SetSize(size);
  // The window follows its content; said again here for a content that is new in it.
  if (IsCreated() && !(GetClientSize() == size)) GUI::SetNativeClientSize(GetHandle(), size);
}

void CPluginEditorWindow::OnIdle() {
  if (m_editor) m_editor->Idle();
}

void CPluginEditorWindow::StopIdle() {
  if (m_runningTimers) m_runningTimers->RemoveTimer(&m_idle, false);
  m_runningTimers = nullptr;
}

void CPluginEditorWindow::OnNativeDestroyed() {
  if (m_editor) m_editor->Close();
  StopIdle();
}

// A close by the user destroys the content before the window hears of it: the editor, which may
// destroy windows of its own under the content, is closed while they still exist.
void CPluginEditorWindow::DefaultProcess(GUI::INativeEvent& event) {
  if (event.GetMessage() == GUI::Message::Close && m_editor) m_editor->Close();
  CWindow::DefaultProcess(event);
}

void CPluginEditorWindow::Destroy() {
  if (m_editor) m_editor->Close();
  CWindow::Destroy();
}

void CPluginEditorWindow::CWindowKeyEvents::Forward(const GUI::IKeyEvent& event, int& depth) {
  if (!m_target || depth >= 2) return;
  ++depth;
  GUI::SendNativeMessage(m_target->GetHandle(), event.GetNativeEvent());
  --depth;
}

void CPluginEditorWindow::SetTitlePrefix(const std::string& prefix) {
  if (prefix == m_prefix) return;
  m_prefix = prefix;
  UpdateTitle();
}

}  // namespace Wexel::Audio::PluginHost
