#include "adapters/vst3/VST3PlugEditor.h"

#include <cmath>
#include <cstring>

#include "adapters/vst3/VST3Iid.h"
#include "adapters/vst3/VST3Plug.h"
#include "gui/graphics/surface/DisplayScale.h"
#include "gui/windowing/GuiLoop.h"

namespace WexelExt::VST3Plugin {

using namespace Steinberg;

namespace {
// With the loop's descriptors watched, its timer descriptor wakes the host when a loop timer is
// due. A round at least this often also takes up events Xlib read outside a round; as a tick of
// the loop it shares the rounds of the loop's other timers instead of a host timer waking the
// host four times a second more.
constexpr int kWatchedSweepPeriodMs = 250;
// A host that watches no descriptor: the editor's timers run at most this late.
constexpr int kPollingPumpPeriodMs = 10;
// The content scales displays have; a factor outside is a host's mistake, never a request.
constexpr float kMinContentScale = 0.5f;
constexpr float kMaxContentScale = 4.0f;
}  // namespace

// The run loop's handler of the GUI loop's descriptors and its timer; the host may keep it
// past the view, which then forgets it.
class CVST3PlugEditor::CLoopHandler final : public Linux::IEventHandler, public Linux::ITimerHandler {
 public:
  explicit CLoopHandler(CVST3PlugEditor& owner) : m_owner(&owner) {}
  tresult PLUGIN_API queryInterface(const TUID iid, void** obj) override {
    if (!obj) return kInvalidArgument;
    if (IidEqual(iid, FUnknown::iid) || IidEqual(iid, Linux::IEventHandler::iid)) {
      *obj = static_cast<Linux::IEventHandler*>(this);
    } else if (IidEqual(iid, Linux::ITimerHandler::iid)) {
      *obj = static_cast<Linux::ITimerHandler*>(this);
    } else {
      *obj = nullptr;
      return kNoInterface;
    }
    addRef();
    return kResultOk;
  }
  uint32 PLUGIN_API addRef() override { return ++m_refCount; }
  uint32 PLUGIN_API release() override {
    const uint32 left = --m_refCount;
    if (left == 0) delete this;
    return left;
  }
  void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override {
    if (m_owner) m_owner->Pump();
  }
  void PLUGIN_API onTimer() override {
    if (m_owner) m_owner->Pump();
  }
  void Forget() noexcept { m_owner = nullptr; }

 private:
  CVST3PlugEditor* m_owner;
  std::atomic<uint32> m_refCount{1};
};

CVST3PlugEditor::CVST3PlugEditor(Wexel::Audio::Plugin::IPluginGUI* gui, CVST3Plug& component,
                                 std::shared_ptr<CVST3UIThread> ui)
    : m_editor(gui), m_component(component), m_ui(std::move(ui)) {
  m_editor.SetSizeListener(&m_sizeCommand);
  m_component.addRef();
}

CVST3PlugEditor::~CVST3PlugEditor() {
  UnregisterFromRunLoop();
  if (m_runLoop) m_runLoop->release();
  m_component.release();
}

tresult PLUGIN_API CVST3PlugEditor::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (IidEqual(iid, FUnknown::iid) || IidEqual(iid, IPlugView::iid)) {
    *obj = static_cast<IPlugView*>(this);
  } else if (IidEqual(iid, IPlugViewContentScaleSupport::iid)) {
    *obj = static_cast<IPlugViewContentScaleSupport*>(this);
  } else {
    *obj = nullptr;
    return kNoInterface;
  }
  addRef();
  return kResultOk;
}

uint32 PLUGIN_API CVST3PlugEditor::release() {
  const uint32 left = --m_refCount;
  if (left == 0) delete this;
  return left;
}

tresult PLUGIN_API CVST3PlugEditor::isPlatformTypeSupported(FIDString type) {
  if (type && std::strcmp(type, kPlatformTypeX11EmbedWindowID) == 0) return kResultTrue;
  return kInvalidArgument;
}

tresult PLUGIN_API CVST3PlugEditor::attached(void* parent, FIDString type) {
  if (isPlatformTypeSupported(type) != kResultTrue) return kInvalidArgument;
  if (!m_editor.Open(reinterpret_cast<Wexel::Audio::Plugin::PluginWindowHandle>(parent))) return kResultFalse;
  m_attached = true;
  RegisterWithRunLoop();
  return kResultOk;
}

tresult PLUGIN_API CVST3PlugEditor::removed() {
  UnregisterFromRunLoop();
  m_attached = false;
  m_editor.Close();
  return kResultOk;
}

tresult PLUGIN_API CVST3PlugEditor::getSize(ViewRect* size) {
  if (!size || !m_editor.GetGUI()) return kResultFalse;
  const Wexel::Core::C2DSize editor = m_editor.GetSize();
  *size = ViewRect(0, 0, int32(editor.width), int32(editor.height));
  return kResultOk;
}

tresult PLUGIN_API CVST3PlugEditor::setFrame(IPlugFrame* frame) {
  UnregisterFromRunLoop();
  if (m_runLoop) m_runLoop->release();
  m_runLoop = nullptr;
  m_frame = frame;
  void* loop = nullptr;
  if (frame && frame->queryInterface(Linux::IRunLoop::iid, &loop) == kResultOk && loop)
    m_runLoop = static_cast<Linux::IRunLoop*>(loop);
  if (m_attached) RegisterWithRunLoop();
  return kResultOk;
}

tresult PLUGIN_API CVST3PlugEditor::setContentScaleFactor(ScaleFactor factor) {
  Wexel::Audio::Plugin::IPluginGUI* gui = m_editor.GetGUI();
  if (!gui || !std::isfinite(factor) || factor < kMinContentScale || factor > kMaxContentScale)
    return kResultFalse;
  // Pop-ups and dialogs take the module's display scale; the skin reloads at the editor's.
  Wexel::Graphics::SetHostContentScale(factor);
  m_editor.SetHostScale(factor);
  // The reload is queued on the editor's loop. Unattached, nothing runs that loop before the
  // host's next getSize: run the queued calls now (no input, which could open a menu here).
  if (!m_attached && gui->GetHandle()) CHostedEditor::RunQueuedCalls();
  return kResultTrue;
}

void CVST3PlugEditor::OnSizeChanged() {
  if (!m_frame || !m_editor.GetGUI()) return;
  const Wexel::Core::C2DSize editor = m_editor.GetSize();
  ViewRect rect(0, 0, int32(editor.width), int32(editor.height));
  m_frame->resizeView(this, &rect);
}

void CVST3PlugEditor::Pump() {
  CHostedEditor::PumpGuiLoop();
  m_ui->Serve();
}

void CVST3PlugEditor::RegisterWithRunLoop() {
  if (!m_runLoop || m_handler) return;
  m_handler = new CLoopHandler(*this);
  Wexel::GUI::CGuiLoop& loop = Wexel::GUI::CGuiLoop::ForCurrentThread();
  bool watched = true;
  for (int fd : loop.GetDescriptors())
    if (m_runLoop->registerEventHandler(m_handler, fd) != kResultOk) watched = false;
  m_hostTimer = !watched;
  if (watched)
    loop.AddTick(&m_sweep, kWatchedSweepPeriodMs);
  else
    m_runLoop->registerTimer(m_handler, kPollingPumpPeriodMs);
  m_ui->OfferRunLoop(m_runLoop);
  m_servesUIThread = watched;
  if (watched) m_ui->ServeOnGuiLoop(loop);
}

void CVST3PlugEditor::UnregisterFromRunLoop() {
  if (!m_handler) return;
  if (m_servesUIThread) m_ui->EndServingOnGuiLoop();
  m_servesUIThread = false;
  m_handler->Forget();
  if (Wexel::GUI::CGuiLoop* loop = Wexel::GUI::CGuiLoop::Current()) loop->RemoveTimer(&m_sweep);
  if (m_runLoop) {
    m_runLoop->unregisterEventHandler(m_handler);
    if (m_hostTimer) m_runLoop->unregisterTimer(m_handler);
  }
  m_hostTimer = false;
  m_handler->release();
  m_handler = nullptr;
}

}  // namespace WexelExt::VST3Plugin
