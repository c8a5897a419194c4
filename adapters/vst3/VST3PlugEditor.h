// The plug-in's VST3 view: opens the core's editor in the X window a host gives (after a hidden
// window of its own when the host asks for the size first), tells the frame when the editor's
// size changes, and drives the editor's X events, queued calls and timers from the frame's run
// loop while attached. The host's content scale sizes the editor, before it is attached as after.
#pragma once

#include <atomic>
#include <memory>

#include "adapters/HostedEditor.h"
#include "adapters/vst3/VST3UIThread.h"
#include "core/Command.h"
#include "plugin/PluginGUI.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

namespace WexelExt::VST3Plugin {

class CVST3Plug;

class CVST3PlugEditor final : public Steinberg::IPlugView, public Steinberg::IPlugViewContentScaleSupport {
 public:
  // gui may be null (no editor); one reference on the component for the view's life.
  CVST3PlugEditor(Wexel::Audio::Plugin::IPluginGUI* gui, CVST3Plug& component,
                  std::shared_ptr<CVST3UIThread> ui);
  CVST3PlugEditor(const CVST3PlugEditor&) = delete;
  CVST3PlugEditor& operator=(const CVST3PlugEditor&) = delete;

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return ++m_refCount; }
  Steinberg::uint32 PLUGIN_API release() override;

  Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
  Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
  Steinberg::tresult PLUGIN_API removed() override;
  Steinberg::tresult PLUGIN_API onWheel(float) override { return Steinberg::kNotImplemented; }
  Steinberg::tresult PLUGIN_API onKeyDown(Steinberg::char16, Steinberg::int16, Steinberg::int16) override {
    return Steinberg::kNotImplemented;
  }
  Steinberg::tresult PLUGIN_API onKeyUp(Steinberg::char16, Steinberg::int16, Steinberg::int16) override {
    return Steinberg::kNotImplemented;
  }
  Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
  Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect*) override { return Steinberg::kNotImplemented; }
  Steinberg::tresult PLUGIN_API onFocus(Steinberg::TBool) override { return Steinberg::kNotImplemented; }
  Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* frame) override;
  Steinberg::tresult PLUGIN_API canResize() override { return Steinberg::kNotImplemented; }
  Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect*) override {
    return Steinberg::kNotImplemented;
  }

  // kResultFalse, changing nothing, for a factor no display has (not a number, <= 0, huge).
  Steinberg::tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) override;

 private:
  class CLoopHandler;
  ~CVST3PlugEditor();
  void OnSizeChanged();
  // One round of the thread's GUI loop and the user-interface service, from the run loop.
  void Pump();
  // Nothing of its own: the round on the GUI loop that runs it is the work.
  void Sweep() {}
  void RegisterWithRunLoop();
  void UnregisterFromRunLoop();

  std::atomic<Steinberg::uint32> m_refCount{1};
  Wexel::Core::TCommand<CVST3PlugEditor> m_sizeCommand{this, &CVST3PlugEditor::OnSizeChanged};
  CHostedEditor m_editor;
  CVST3Plug& m_component;
  std::shared_ptr<CVST3UIThread> m_ui;
  Steinberg::IPlugFrame* m_frame = nullptr;
  Steinberg::Linux::IRunLoop* m_runLoop = nullptr;
  CLoopHandler* m_handler = nullptr;
  // The UI-thread service runs on the GUI loop while the host watches the loop's descriptors.
  bool m_servesUIThread = false;
  // A host that watches no descriptor drives the loop from a timer of its own.
  bool m_hostTimer = false;
  Wexel::Core::TCommand<CVST3PlugEditor> m_sweep{this, &CVST3PlugEditor::Sweep};
  bool m_attached = false;
};

}  // namespace WexelExt::VST3Plugin
