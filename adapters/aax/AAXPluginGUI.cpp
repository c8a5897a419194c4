/*
 * Puts the core's editor into the host's window container. The size query, opening, closing and
 * resizing first get the current GUI object from the effect parameters and wrap it in one shared
 * editor, so a size can be told before a container exists. Opening attaches the size listener and
 * then the window; closing detaches the listener before the window goes.
 */
#include "adapters/aax/AAXPluginGUI.h"

#include <cstring>

#include "adapters/aax/AAXPluginParameters.h"

namespace WexelExt::AAXPlugin {

CAAXPluginGUI::~CAAXPluginGUI() {
  // The base releases the container afterwards without telling us: the editor leaves it first.
  if (GetViewContainer()) DeleteViewContainer();
  // m_sizeListener is declared after m_editor and so is destroyed first; without this the editor
  // would hold a dangling listener while it is torn down.
  if (m_editor) m_editor->SetSizeListener(nullptr);
}

Wexel::Audio::Plugin::IPluginGUI* CAAXPluginGUI::GetPluginGUIObject() const {
  const AAX_CEffectParameters* parameters = GetEffectParameters();
  if (!parameters) return nullptr;
  void* gui = nullptr;
  std::uint32_t written = 0;
  // A block the parameters don't know answers success with 0 bytes written, so the written length
  // has to be checked as well as the result.
  if (parameters->GetCustomData(kGUICustomDataBlock, sizeof(gui), &gui, &written) != AAX_SUCCESS ||
      written != sizeof(gui))
    return nullptr;
  return static_cast<Wexel::Audio::Plugin::IPluginGUI*>(gui);
}

CHostedEditor* CAAXPluginGUI::Editor() const {
  auto* gui = GetPluginGUIObject();
  if (!gui) return nullptr;
  if (!m_editor || m_editor->GetGUI() != gui) m_editor = std::make_unique<CHostedEditor>(gui);
  return m_editor.get();
}

AAX_Result CAAXPluginGUI::GetViewSize(AAX_Point* size) const {
  if (!size) return AAX_ERROR_NULL_OBJECT;
  *size = AAX_Point{};
  if (auto* editor = Editor()) {
    const Wexel::Core::C2DSize editorSize = editor->GetSize();
    size->vert = float(editorSize.height);
    size->horz = float(editorSize.width);
  }
  return AAX_SUCCESS;
}

AAX_Result CAAXPluginGUI::TimerWakeup() {
  if (m_editor && m_editor->IsOpenInHost()) CHostedEditor::PumpGuiLoop();
  return AAX_SUCCESS;
}

void CAAXPluginGUI::CreateViewContainer() {
  auto* editor = Editor();
  AAX_IViewContainer* container = GetViewContainer();
  if (!editor || !container || container->GetType() != AAX_eViewContainer_Type_HWND) return;
  // The assignment below destroys the previous command, so the editor must let go of it first.
  editor->SetSizeListener(nullptr);
  m_sizeListener =
      std::make_unique<Wexel::Core::TCommand<CAAXPluginGUI>>(this, &CAAXPluginGUI::OnSizeChanged);
  editor->SetSizeListener(m_sizeListener.get());
  editor->Open(reinterpret_cast<Wexel::Audio::Plugin::PluginWindowHandle>(container->GetPtr()));
}

void CAAXPluginGUI::DeleteViewContainer() {
  auto* editor = Editor();
  if (!editor) return;
  editor->SetSizeListener(nullptr);
  m_sizeListener.reset();
  editor->Close();
}

void CAAXPluginGUI::OnSizeChanged() {
  auto* editor = Editor();
  AAX_IViewContainer* container = GetViewContainer();
  if (!editor || !container) return;
  const Wexel::Core::C2DSize editorSize = editor->GetSize();
  // AAX_Point takes the height first: an editor 800 wide and 600 high becomes {600, 800}.
  AAX_Point size{float(editorSize.height), float(editorSize.width)};
  container->SetViewSize(size);
}

}  // namespace WexelExt::AAXPlugin
