/*
 * Turns editor calls into GUI calls, recasting the untyped parent pointer as an integer window id.
 */
#include "plugin/PluginEditor.h"

namespace Wexel::Audio::Plugin {

Core::C2DSize CPluginEditor::GetSize() {
  Core::C2DSize size{0, 0};
  m_gui->GetSize(&size);
  return size;
}

bool CPluginEditor::Open(void* parent) {
  const bool attached = m_gui->Open(reinterpret_cast<PluginWindowHandle>(parent));
  // Runs whether or not the attach succeeded; the caller gets only Open's result.
  m_gui->Show(true);
  return attached;
}

bool CPluginEditor::SetScaleFactor(double scale) {
  m_gui->SetScaleFactor(scale);
  return true;
}

}  // namespace Wexel::Audio::Plugin
