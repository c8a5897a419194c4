#include "adapters/HostedEditor.h"

#include "gui/graphics/surface/DisplayScale.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/Window.h"

namespace WexelExt {

CHostedEditor::CHostedEditor(Wexel::Audio::Plugin::IPluginGUI* gui) : m_gui(gui) {}

CHostedEditor::~CHostedEditor() {
  SetSizeListener(nullptr);
  if (m_gui) m_gui->Close();
  if (m_hidden && m_hidden->IsCreated()) m_hidden->Destroy();
}

bool CHostedEditor::OpenHidden() {
  // This window is never mapped.
  if (!m_hidden) m_hidden = std::make_unique<Wexel::GUI::CNullWindow>();
  if (!m_hidden->IsCreated()) m_hidden->Create(0);
  if (!m_hidden->IsCreated()) return false;
  // Read once the window's connection holds the system's scale.
  FollowDisplayScale();
  return m_gui->Open(m_hidden->GetHandle());
}

void CHostedEditor::FollowDisplayScale() {
  if (m_hostScale <= 0) m_gui->SetScaleFactor(Wexel::Graphics::GetDisplayScale());
}

void CHostedEditor::SetHostScale(double scale) {
  m_hostScale = scale;
  if (m_gui) m_gui->SetScaleFactor(scale);
}

Wexel::Core::C2DSize CHostedEditor::GetSize() {
  Wexel::Core::C2DSize size;
  if (!m_gui) return size;
  // The editor needs a window to take its size.
  if (!m_gui->GetHandle()) OpenHidden();
  m_gui->GetSize(&size);
  return size;
}

bool CHostedEditor::Open(Wexel::Audio::Plugin::PluginWindowHandle parent) {
  if (!m_gui || !parent) return false;
  // The host may have destroyed its last window, and the editor's in it, since it last let the
  // editor's loop run: heard now, the editor is made again instead of moved while it is gone.
  if (m_gui->GetHandle()) CatchUpGuiLoop();
  FollowDisplayScale();
  if (!m_gui->Open(parent)) return false;
  m_gui->Show(true);
  m_inHost = true;
  return true;
}

void CHostedEditor::Close() {
  if (!m_gui || !m_inHost) return;
  m_inHost = false;
  // A host that destroyed its window, and the editor's in it, first: heard now, the editor is
  // made again in the hidden window, where it has its size for the host's next window.
  CatchUpGuiLoop();
  // Parked in the hidden window the editor keeps its widgets, so that opening it again is a
  // re-parenting and not a new parse of its skin.
  m_gui->Show(false);
  if (!OpenHidden()) m_gui->Close();
}

void CHostedEditor::SetSizeListener(Wexel::Core::ICommand* listener) {
  if (!m_gui) return;
  if (m_sizeListener) m_gui->GetSizeChangedEvents().RemoveListener(m_sizeListener);
  m_sizeListener = listener;
  if (m_sizeListener) m_gui->GetSizeChangedEvents().AddListener(m_sizeListener);
}

void CHostedEditor::PumpGuiLoop() { Wexel::GUI::CGuiLoop::ForCurrentThread().RunOnce(0); }

void CHostedEditor::CatchUpGuiLoop() { Wexel::GUI::CGuiLoop::ForCurrentThread().RunOnceCaughtUp(); }

void CHostedEditor::RunQueuedCalls() { Wexel::GUI::CGuiLoop::ForCurrentThread().GetQueue().Pump(); }

}  // namespace WexelExt
