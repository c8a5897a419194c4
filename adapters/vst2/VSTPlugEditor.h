// The effect's editor: the core's GUI object shown in the host's X window. The size is known
// before the host opens it (the editor opens in a hidden window first), size changes of the
// skin go to the host as window size requests, and effEditIdle runs the editor's X events,
// queued calls and timers, since a VST2 host gives no run loop.
#pragma once

#include "adapters/HostedEditor.h"
#include "core/Command.h"
#include "platform/vst2/VSTEffectBase.h"

namespace WexelExt::VSTPlugin {

class VSTPlugEditor final : public Wexel::Vst2::CVstEditorBase {
 public:
  // gui may be null: every size is then (0, 0) and nothing opens.
  VSTPlugEditor(Wexel::Vst2::CVstEffectBase* effect, Wexel::Audio::Plugin::IPluginGUI* gui);
  ~VSTPlugEditor() override;

  bool getRect(Wexel::Vst2::ERect** rect) override;
  bool open(void* parent) override;
  void close() override;
  void idle() override;

  Wexel::Core::C2DSize GetSize();

 private:
  void OnGUISizeChanged();

  CHostedEditor m_editor;
  Wexel::Core::TCommand<VSTPlugEditor> m_sizeListener{this, &VSTPlugEditor::OnGUISizeChanged};
  Wexel::Vst2::ERect m_rect{};
};

}  // namespace WexelExt::VSTPlugin
