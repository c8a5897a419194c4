// The stereo module's editor through the life cycles VST2 hosts give it, pumped by effEditIdle
// from the host's idle timer: opened once; closed and opened in a new window of the host; twenty
// such cycles while audio runs; closed and opened again in the same window; closed while the
// About box is open; opened at a display scale of 2, closed and opened again; the host's window
// destroyed before effEditClose. Each ends with the editor used as a musician uses it, through
// real X input (the checks every format's host shares).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testing/vst2/VST2TestHost.h"
#include "testing/vst3/VST3TestWindow.h"
#include "tests/platform/TempTree.h"

// After the test framework: X's macros clash with its names.
#include "tests/adapters/EditorUser.h"

namespace {

using namespace VST2TestHost;
using EditorUse::Control;
using EditorUse::Edits;
using VST3TestHost::CHostWindow;

constexpr VstInt32 kBlock = 256;
// The parameters' indices: the bypass first, then the vocoder's.
constexpr VstInt32 kOutputGain = 1, kKeyboardMode = 10;

class VST2EditorLifeX11Test : public ::testing::Test, public EditorUse::CEditorUser {
 protected:
  static void SetUpTestSuite() { WexelTest::ProcessHome(); }
  void SetUp() override {
    const std::string path = VST2_STEREO_MODULE;
    m_skins = path.substr(0, path.size() - 3) + " data/Skins/";
    if (!std::filesystem::exists(m_skins + "default.xml"))
      GTEST_SKIP() << "no default skin beside the module";
    LoadModule();
  }
  // A module of its own for each test: the module reads the display scale when it opens its
  // connection to the display.
  void LoadModule() {
    std::string error;
    m_module = CModule::Load(VST2_STEREO_MODULE, error);
    ASSERT_NE(m_module, nullptr) << error;
    plugin = CPlugin::Create(*m_module);
    ASSERT_TRUE(plugin);
    plugin->Start(48000.0f, kBlock);
  }
  void TearDown() override {
    audio.Stop();
    Close();
    plugin.reset();
    m_module.reset();
    EditorUse::SetXftDpi(nullptr);
  }

  // The host asks the size, makes a window of it and opens the editor in it.
  void Open() override {
    ERect rect{};
    ASSERT_TRUE(plugin->EditGetRect(rect));
    width = rect.right - rect.left, height = rect.bottom - rect.top;
    ASSERT_GT(width, 0) << "the editor has a size";
    ASSERT_GT(height, 0);
    host = std::make_unique<CHostWindow>(width, height);
    ASSERT_TRUE(host->IsOpen());
    OpenInHost();
  }
  void OpenInHost() {
    ASSERT_TRUE(plugin->EditOpen(host->Id()));
    ASSERT_TRUE(WaitDrawn()) << "the editor paints its window";
  }
  // What a host does when the user closes its plug-in window.
  void Close() override {
    if (!plugin || !host) return;
    RememberPresetsField();
    plugin->EditClose();
    host.reset();
  }
  void StartAudio() override {
    struct Buffers {
      std::vector<std::vector<float>> in, out;
    };
    auto buffers = std::make_shared<Buffers>();
    buffers->in.assign(std::size_t(plugin->Effect()->numInputs), std::vector<float>(kBlock));
    buffers->out.assign(std::size_t(plugin->Effect()->numOutputs), std::vector<float>(kBlock));
    for (auto& channel : buffers->in)
      for (std::size_t i = 0; i < channel.size(); ++i) channel[i] = 0.25f * float(std::sin(double(i) * 0.07));
    audio.Start([this, buffers] { plugin->Process(buffers->in, buffers->out, kBlock); },
                std::chrono::microseconds(1000000LL * kBlock / 48000));
  }

  // Each round one tick of the host's idle timer: effEditIdle, then the rest of the tick.
  bool PumpUntil(const std::function<bool()>& done, int rounds = 300) override {
    for (int round = 0; round < rounds; ++round) {
      if (done()) return true;
      const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
      plugin->EditIdle();
      std::this_thread::sleep_until(next);
    }
    return done();
  }
  unsigned long HostWindow() override { return host->Id(); }
  std::vector<std::uint32_t> Pixels() override { return host->Pixels(width, height); }
  std::string SkinFolder() const override { return m_skins; }
  static VstInt32 Index(Control control) { return control == Control::kGain ? kOutputGain : kKeyboardMode; }
  void Automate(Control control, double normalized) override {
    plugin->SetParameter(Index(control), float(normalized));
  }
  double Value(Control control) override { return plugin->GetParameter(Index(control)); }
  Edits EditsOf(Control control) override {
    Edits edits;
    for (const HostCall& call : plugin->Host().Calls()) {
      if (call.index != Index(control)) continue;
      if (call.opcode == audioMasterBeginEdit) edits.Begin();
      if (call.opcode == audioMasterAutomate) edits.Perform();
      if (call.opcode == audioMasterEndEdit) edits.End();
    }
    return edits;
  }
  void ClearEdits() override { plugin->Host().ClearCalls(); }

  std::string m_skins;
  std::unique_ptr<CModule> m_module;
  std::unique_ptr<CPlugin> plugin;
  std::unique_ptr<CHostWindow> host;
  EditorUse::CPacedAudio audio;
};

TEST_F(VST2EditorLifeX11Test, OpenedOnce) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ExpectLiveEditor("opened once");
}

TEST_F(VST2EditorLifeX11Test, ClosedAndOpenedInANewWindow) {
  ASSERT_NO_FATAL_FAILURE(Open());
  Close();
  ASSERT_NO_FATAL_FAILURE(Open());
  ExpectLiveEditor("a new window");
}

// Twenty windows opened and closed by the host while the audio runs, each a new one; the last
// one is pictured for looking at.
TEST_F(VST2EditorLifeX11Test, TwentyNewWindowsWhileTheAudioRuns) {
  ASSERT_NO_FATAL_FAILURE(OpenTwentyWhileTheAudioRuns());
  VST3TestHost::WritePng(Pixels(), width, height, "vst2-editor-20th-1x.png");
  ExpectLiveEditor("the twentieth window");
  audio.Stop();
}

TEST_F(VST2EditorLifeX11Test, ClosedAndOpenedAgainInTheSameWindow) {
  ASSERT_NO_FATAL_FAILURE(Open());
  RememberPresetsField();
  plugin->EditClose();
  Serve();
  ASSERT_NO_FATAL_FAILURE(OpenInHost());
  ExpectLiveEditor("opened again in the same window");
}

// The About box is open, modal, when the host destroys its window, then closes the editor: the
// box goes with the editor and the host's idle call returns; the next window opens as the first
// did.
TEST_F(VST2EditorLifeX11Test, ClosedWhileADialogIsOpen) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const auto [opened, closed] = WithDialogOpen("button_about", [&](Window) { host->Destroy(); });
  EXPECT_TRUE(opened) << "the About box opened";
  EXPECT_TRUE(closed) << "it goes with the editor";
  plugin->EditClose();
  host.reset();
  ASSERT_NO_FATAL_FAILURE(Open());
  ExpectLiveEditor("after the dialog went with the window");
}

// The system's display scale is 2 before the module loads (a process of its own, as the suite
// runs each test: the module reads it when it first connects to the display).
class VST2EditorLifeAtScaleTwoX11Test : public VST2EditorLifeX11Test {
 protected:
  void SetUp() override {
    EditorUse::SetXftDpi("192");
    VST2EditorLifeX11Test::SetUp();
  }
};

TEST_F(VST2EditorLifeAtScaleTwoX11Test, OpenedClosedAndOpenedAgain) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(Scale(), 2);
  ExpectLiveEditor("at scale two");
  Close();
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(Scale(), 2);
  ExpectLiveEditor("again at scale two");
}

// The host destroys its window (the editor's goes with it) before effEditClose, with no idle
// call between, and asks the size before it closes (the editor has not heard yet); then the
// user opens the plug-in's window again.
TEST_F(VST2EditorLifeX11Test, TheHostsWindowDestroyedBeforeEffEditClose) {
  ASSERT_NO_FATAL_FAILURE(Open());
  RememberPresetsField();
  host->Destroy();
  ERect rect{};
  ASSERT_TRUE(plugin->EditGetRect(rect));
  EXPECT_EQ(rect.right - rect.left, width) << "the size asked while the editor's window is gone unheard";
  EXPECT_EQ(rect.bottom - rect.top, height);
  plugin->EditClose();
  host.reset();
  ASSERT_NO_FATAL_FAILURE(Open());
  ExpectLiveEditor("after the host's window went");
}

}  // namespace
