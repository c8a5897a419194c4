// What the VST3 editor tests that play a musician share: the instance, its view in a frame and
// a host window, and the editor user's reads of them through the host's calls.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "testing/vst3/VST3TestFrame.h"
#include "testing/vst3/VST3TestHost.h"
#include "testing/vst3/VST3TestWindow.h"
#include "tests/adapters/EditorUser.h"
#include "tests/adapters/vst3/VST3BundleFixture.h"
#include "tests/adapters/vst3/x11/SkinPictures.h"

namespace VST3BundleTesting {

// The host's edit calls of one parameter, in their order.
inline EditorUse::Edits EditsOfParam(const CComponentHandler& handler, ParamID id) {
  EditorUse::Edits edits;
  for (const auto& call : handler.Calls()) {
    if (call.id != id) continue;
    if (call.kind == CComponentHandler::kBegin) edits.Begin();
    if (call.kind == CComponentHandler::kPerform) edits.Perform();
    if (call.kind == CComponentHandler::kEnd) edits.End();
  }
  return edits;
}

class CVST3EditorUser : public EditorUse::CEditorUser {
 protected:
  using Control = EditorUse::Control;

  // The view released as a host does when the user closes its window.
  void ReleaseView() {
    if (view) {
      view->removed();
      view->setFrame(nullptr);
      view->release();
    }
    view = nullptr;
    if (frame) frame->release();
    frame = nullptr;
    host.reset();
  }
  bool PumpUntil(const std::function<bool()>& done, int rounds = 300) override {
    return frame->PollUntil(done, rounds);
  }
  unsigned long HostWindow() override { return host->Id(); }
  std::vector<std::uint32_t> Pixels() override { return host->Pixels(width, height); }
  std::string SkinFolder() const override { return SkinPicture(""); }
  ParamID Id(Control control) const { return control == Control::kGain ? knobParam : kKeyboardMode; }
  void Automate(Control control, double normalized) override {
    plugin->Controller()->setParamNormalized(Id(control), normalized);
  }
  double Value(Control control) override { return plugin->Controller()->getParamNormalized(Id(control)); }
  EditorUse::Edits EditsOf(Control control) override { return EditsOfParam(plugin->Handler(), Id(control)); }
  void ClearEdits() override { plugin->Handler().ClearCalls(); }

  ParamID knobParam = kOutputGain;  // the parameter of the musician's knob
  std::unique_ptr<CPlugin> plugin;
  IPlugView* view = nullptr;
  VST3TestHost::CPlugFrame* frame = nullptr;
  std::unique_ptr<CHostWindow> host;
};

}  // namespace VST3BundleTesting
