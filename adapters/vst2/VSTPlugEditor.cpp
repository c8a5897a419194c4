/*
 * Passes the host's editor calls on to the hosted GUI object and returns the GUI's size changes to
 * the host through a listener set in the constructor. Opening runs the base class first and the
 * GUI second, and closing reverses that order. Pumping the GUI loop and requesting a new window
 * size happen only while isOpen holds.
 */
#include "adapters/vst2/VSTPlugEditor.h"

#include <algorithm>

namespace WexelExt::VSTPlugin {

using namespace Wexel::Vst2;

namespace {
// The rectangle's fields are 16 bits wide, so 40000 becomes 32767 instead of wrapping to a
// negative size.
VstInt16 Clamp16(int value) { return VstInt16(std::clamp(value, 0, 32767)); }
}  // namespace

VSTPlugEditor::VSTPlugEditor(CVstEffectBase* effect, Wexel::Audio::Plugin::IPluginGUI* gui)
    : CVstEditorBase(effect), m_editor(gui) {
  m_editor.SetSizeListener(&m_sizeListener);
}

VSTPlugEditor::~VSTPlugEditor() = default;

Wexel::Core::C2DSize VSTPlugEditor::GetSize() { return m_editor.GetSize(); }

bool VSTPlugEditor::getRect(ERect** rect) {
  const Wexel::Core::C2DSize size = GetSize();
  m_rect.top = 0;
  m_rect.left = 0;
  m_rect.right = Clamp16(size.width);
  m_rect.bottom = Clamp16(size.height);
  *rect = &m_rect;
  return true;
}

bool VSTPlugEditor::open(void* parent) {
  CVstEditorBase::open(parent);
  if (m_editor.Open(reinterpret_cast<Wexel::Audio::Plugin::PluginWindowHandle>(parent))) return true;
  m_systemWindow = nullptr;
  return false;
}

void VSTPlugEditor::close() {
  m_editor.Close();
  CVstEditorBase::close();
}

void VSTPlugEditor::idle() {
  if (isOpen()) CHostedEditor::PumpGuiLoop();
}

void VSTPlugEditor::OnGUISizeChanged() {
  if (!isOpen() || !m_editor.GetGUI()) return;
  const Wexel::Core::C2DSize size = GetSize();
  m_effect->sizeWindow(size.width, size.height);
}

}  // namespace WexelExt::VSTPlugin
