// The AAX module's editor through the life cycles a host gives its GUI and view container, woken
// by the host's timer: opened once; the GUI released and a new one made in a new window; twenty
// such cycles while audio runs; the view container taken away and given again; closed while the
// About box is open; opened at a display scale of 2, closed and opened again; the host's window
// destroyed before the container goes. Each ends with the editor used as a musician uses it,
// through real X input (the checks every format's host shares).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/aax/AAXEffectGUI.h"
#include "platform/aax/AAXEffectParameters.h"
#include "platform/aax/module/AAXModule.h"
#include "testing/aax/AAXLoadedModule.h"
#include "testing/aax/AAXTestHost.h"
#include "testing/aax/AAXTestViewContainer.h"
#include "testing/vst3/VST3TestWindow.h"
#include "tests/platform/TempTree.h"

// After the test framework: X's macros clash with its names.
#include "tests/adapters/EditorUser.h"

namespace {

using EditorUse::Control;
using EditorUse::Edits;
using VST3TestHost::CHostWindow;

class AAXEditorLifeX11Test : public ::testing::Test, public EditorUse::CEditorUser {
 protected:
  void SetUp() override {
    const std::string path = AAX_MODULE;
    m_skins = path.substr(0, path.size() - 3) + " data/Skins/";
    if (!std::filesystem::exists(m_skins + "default.xml"))
      GTEST_SKIP() << "no default skin beside the module";
    m_home.emplace();
    ASSERT_EQ(m_aax.Load(AAX_MODULE), "");
    const auto& effect = m_aax.Description().descriptors.front();
    instance = static_cast<AAX_CEffectParameters*>(effect.procs.at(0)());
    ASSERT_NE(instance, nullptr);
    ASSERT_EQ(instance->Initialize(&m_controller, nullptr, &m_automation), AAX_SUCCESS);
    for (const Control control : {Control::kGain, Control::kKeyboardMode})
      instance->GetParameterIDFromIndex(control == Control::kGain ? 1 : 10, &m_ids[int(control)]);
  }
  void TearDown() override {
    audio.Stop();
    Close();
    if (instance) {
      EXPECT_EQ(instance->Uninitialize(), AAX_SUCCESS);
      delete instance;
    }
    m_aax.Unload();
    EditorUse::SetXftDpi(nullptr);
  }

  // The host makes the GUI, asks its size, makes a window of it and gives its view container.
  void Open() override {
    gui = static_cast<AAX_CEffectGUI*>(m_aax.Description().descriptors.front().procs.at(1)());
    ASSERT_NE(gui, nullptr);
    ASSERT_EQ(gui->Initialize(instance), AAX_SUCCESS);
    AAX_Point size;
    ASSERT_EQ(gui->GetViewSize(&size), AAX_SUCCESS);
    width = int(size.horz), height = int(size.vert);
    ASSERT_GT(width, 0) << "the editor has a size";
    ASSERT_GT(height, 0);
    host = std::make_unique<CHostWindow>(width, height);
    ASSERT_TRUE(host->IsOpen());
    GiveContainer();
  }
  void GiveContainer() {
    container.emplace(host->Id());
    gui->SetViewContainer(&*container);
    ASSERT_TRUE(WaitDrawn()) << "the editor paints its window";
  }
  // What a host does when the user closes its plug-in window: the container goes, then the GUI.
  void Close() override {
    if (!gui) return;
    if (host) RememberPresetsField();
    gui->SetViewContainer(nullptr);
    delete gui;
    gui = nullptr;
    container.reset();
    host.reset();
  }
  void StartAudio() override {
    const AAX_CProcessProc process = m_aax.Description().descriptors.front().components.front()->process;
    auto block = std::make_shared<Wexel::Testing::CAAXTestBlock>(m_controller, 2, 2, 256);
    for (auto& channel : block->inputs)
      for (std::size_t i = 0; i < channel.size(); ++i) channel[i] = 0.25f * float(std::sin(double(i) * 0.07));
    audio.Start([block, process] { block->Process(256, process); },
                std::chrono::microseconds(1000000LL * 256 / 48000));
  }

  // Each round one tick of the host's timer; the values the GUI asked for are given to the
  // instance, as a host's automation does.
  bool PumpUntil(const std::function<bool()>& done, int rounds = 300) override {
    for (int round = 0; round < rounds; ++round) {
      if (done()) return true;
      const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
      gui->TimerWakeup();
      ApplyRequests();
      std::this_thread::sleep_until(next);
    }
    return done();
  }
  void ApplyRequests() {
    for (; m_applied < m_automation.requests.size(); ++m_applied) {
      const std::string& request = m_automation.requests[m_applied];
      if (request.rfind("set ", 0) != 0) continue;
      const std::size_t space = request.rfind(' ');
      instance->SetParameterNormalizedValue(request.substr(4, space - 4).c_str(),
                                            std::stod(request.substr(space + 1)));
    }
  }
  unsigned long HostWindow() override { return host->Id(); }
  std::vector<std::uint32_t> Pixels() override { return host->Pixels(width, height); }
  std::string SkinFolder() const override { return m_skins; }
  void Automate(Control control, double normalized) override {
    instance->SetParameterNormalizedValue(m_ids[int(control)].c_str(), normalized);
  }
  double Value(Control control) override {
    double value = -1;
    instance->GetParameterNormalizedValue(m_ids[int(control)].c_str(), &value);
    return value;
  }
  // A host's gesture is the outermost touch to its release: each value the GUI sets is touched
  // and released again inside it.
  Edits EditsOf(Control control) override {
    Edits edits;
    int depth = 0;
    const std::string& id = m_ids[int(control)];
    for (const std::string& request : m_automation.requests) {
      // Nested touches of one control are one gesture.
      if (request == "touch " + id && depth++ == 0) edits.Begin();
      if (request == "release " + id && --depth == 0) edits.End();
      if (request.rfind("set " + id + " ", 0) == 0) edits.Perform();
    }
    return edits;
  }
  void ClearEdits() override {
    ApplyRequests();
    m_automation.requests.clear();
    m_applied = 0;
  }

  std::string m_skins;
  std::optional<WexelTest::TempHome> m_home;  // the instance's settings and caches
  Wexel::Testing::CAAXLoadedModule m_aax;
  Wexel::Testing::CAAXTestController m_controller;
  Wexel::Testing::CAAXTestAutomation m_automation;
  std::size_t m_applied = 0;
  std::string m_ids[2];
  AAX_CEffectParameters* instance = nullptr;
  AAX_CEffectGUI* gui = nullptr;
  std::optional<Wexel::Testing::CAAXTestViewContainer> container;
  std::unique_ptr<CHostWindow> host;
  EditorUse::CPacedAudio audio;
};

TEST_F(AAXEditorLifeX11Test, OpenedOnce) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ExpectLiveEditor("opened once");
}

TEST_F(AAXEditorLifeX11Test, ANewGUIAfterTheOldOneIsReleased) {
  ASSERT_NO_FATAL_FAILURE(Open());
  Close();
  ASSERT_NO_FATAL_FAILURE(Open());
  ExpectLiveEditor("a new GUI");
}

// Twenty GUIs made and released by the host while the audio runs, each in a new window; the last
// one is pictured for looking at.
TEST_F(AAXEditorLifeX11Test, TwentyNewGUIsWhileTheAudioRuns) {
  ASSERT_NO_FATAL_FAILURE(OpenTwentyWhileTheAudioRuns());
  VST3TestHost::WritePng(Pixels(), width, height, "aax-editor-20th-1x.png");
  ExpectLiveEditor("the twentieth GUI");
  audio.Stop();
}

TEST_F(AAXEditorLifeX11Test, TheViewContainerTakenAwayAndGivenAgain) {
  ASSERT_NO_FATAL_FAILURE(Open());
  RememberPresetsField();
  gui->SetViewContainer(nullptr);
  Serve();
  ASSERT_NO_FATAL_FAILURE(GiveContainer());
  ExpectLiveEditor("the container given again");
}

// The About box is open, modal, when the host destroys its window, then releases the GUI: the box
// goes with the editor and the host's timer call returns; the next GUI opens as the first did.
TEST_F(AAXEditorLifeX11Test, ClosedWhileADialogIsOpen) {
  ASSERT_NO_FATAL_FAILURE(Open());
  const auto [opened, closed] = WithDialogOpen("button_about", [&](Window) { host->Destroy(); });
  EXPECT_TRUE(opened) << "the About box opened";
  EXPECT_TRUE(closed) << "it goes with the editor";
  Close();
  ASSERT_NO_FATAL_FAILURE(Open());
  ExpectLiveEditor("after the dialog went with the window");
}

// The host destroys its window (the editor's goes with it) before it takes the container away,
// with no timer call between, and asks the size before the editor heard; then the user opens
// the plug-in's window again.
TEST_F(AAXEditorLifeX11Test, TheHostsWindowDestroyedBeforeTheContainerGoes) {
  ASSERT_NO_FATAL_FAILURE(Open());
  RememberPresetsField();
  host->Destroy();
  AAX_Point size;
  ASSERT_EQ(gui->GetViewSize(&size), AAX_SUCCESS);
  EXPECT_EQ(int(size.horz), width) << "the size asked while the editor's window is gone unheard";
  EXPECT_EQ(int(size.vert), height);
  Close();
  ASSERT_NO_FATAL_FAILURE(Open());
  ExpectLiveEditor("after the host's window went");
}

// The system's display scale is 2 before the module loads (a process of its own, as the suite
// runs each test: the module reads it when it first connects to the display).
class AAXEditorLifeAtScaleTwoX11Test : public AAXEditorLifeX11Test {
 protected:
  void SetUp() override {
    EditorUse::SetXftDpi("192");
    AAXEditorLifeX11Test::SetUp();
  }
};

TEST_F(AAXEditorLifeAtScaleTwoX11Test, OpenedClosedAndOpenedAgain) {
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(Scale(), 2);
  ExpectLiveEditor("at scale two");
  Close();
  ASSERT_NO_FATAL_FAILURE(Open());
  ASSERT_EQ(Scale(), 2);
  ExpectLiveEditor("again at scale two");
}

}  // namespace
