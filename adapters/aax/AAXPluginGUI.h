// An AAX instance's GUI: the core's editor, which the effect parameters hand out as custom
// data, shown in the host's view container. The size is known before a container comes (the
// editor opens in a hidden window first), and the editor's size changes resize the container.
#pragma once

#include <memory>

#include "adapters/HostedEditor.h"
#include "core/Command.h"
#include "platform/aax/AAXEffectGUI.h"

namespace WexelExt::AAXPlugin {

class CAAXPluginGUI final : public AAX_CEffectGUI {
 public:
  CAAXPluginGUI() = default;
  ~CAAXPluginGUI() override;

  AAX_Result GetViewSize(AAX_Point* size) const override;
  // Runs the editor's X events, queued calls and timers: the host gives no run loop of its own.
  AAX_Result TimerWakeup() override;
  // The editor is made with the core.
  void CreateViewContents() override {}
  void CreateViewContainer() override;
  void DeleteViewContainer() override;

 private:
  // The core's editor, asked of the effect parameters every time; null when they give none.
  Wexel::Audio::Plugin::IPluginGUI* GetPluginGUIObject() const;
  // The shared editor over the current GUI object, made anew when that object changes.
  CHostedEditor* Editor() const;
  void OnSizeChanged();

  mutable std::unique_ptr<CHostedEditor> m_editor;
  std::unique_ptr<Wexel::Core::TCommand<CAAXPluginGUI>> m_sizeListener;
};

}  // namespace WexelExt::AAXPlugin
