#include "adapters/HostedEditor.h"

#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/Window.h"

namespace WexelExt {

CHostedEditor::CHostedEditor(Wexel::Audio::Plugin::IPluginGUI* gui) : m_gui(gui) {}

CHostedEditor::~CHostedEditor() {
  SetSizeListener(nullptr);
  if (m_gui) m_gui->Close();
  if (m_hidden && m_hidden->IsCreated()) m_hidden->Destroy();
}

Wexel::Core::C2DSize CHostedEditor::GetSize() {
  Wexel::Core::C2DSize size;
  if (!m_gui) return size;
  if (!m_gui->GetHandle()) {
    // The editor needs a window to take its size; this one is never mapped.
    if (!m_hidden) m_hidden = std::make_unique<Wexel::GUI::CNullWindow>();
    if (!m_hidden->IsCreated()) m_hidden->Create(0);
    if (m_hidden->IsCreated()) m_gui->Open(m_hidden->GetHandle());
  }
  m_gui->GetSize(&size);
  return size;
}

bool CHostedEditor::Open(Wexel::Audio::Plugin::PluginWindowHandle parent) {
  if (!m_gui || !parent || !m_gui->Open(parent)) return false;
  m_gui->Show(true);
  m_inHost = true;
  return true;
}

void CHostedEditor::Close() {
  m_inHost = false;
  if (m_gui) m_gui->Close();
}

void CHostedEditor::SetSizeListener(Wexel::Core::ICommand* listener) {
  if (!m_gui) return;
  if (m_sizeListener) m_gui->GetSizeChangedEvents().RemoveListener(m_sizeListener);
  m_sizeListener = listener;
  if (m_sizeListener) m_gui->GetSizeChangedEvents().AddListener(m_sizeListener);
}

void CHostedEditor::PumpGuiLoop() { Wexel::GUI::CGuiLoop::ForCurrentThread().RunOnce(0); }

}  // namespace WexelExt
