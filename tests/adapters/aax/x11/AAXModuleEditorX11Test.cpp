// The AAX module's editor as a host shows it: the module loaded with dlopen, an instance and
// its GUI made by the registered procedures, the size asked before a view container, and the
// editor drawn in a container that is a host-style X window, woken by the host's timer.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "gui/windowing/FrameWindow.h"
#include "platform/aax/AAXEffectGUI.h"
#include "platform/aax/AAXEffectParameters.h"
#include "platform/aax/module/AAXModule.h"
#include "testing/aax/AAXLoadedModule.h"
#include "testing/aax/AAXTestHost.h"
#include "testing/aax/AAXTestViewContainer.h"
#include "tests/gui/windowing/x11/X11Fixture.h"
#include "tests/platform/TempTree.h"

namespace {

using Wexel::GUI::Testing::X11Test;

class AAXModuleEditorX11Test : public X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    if (IsSkipped()) return;
    const std::string path = AAX_MODULE;
    const std::string skin = path.substr(0, path.size() - 3) + " data/Skins/default.xml";
    if (!std::filesystem::exists(skin)) GTEST_SKIP() << "no default skin beside the module: " << skin;
    m_home.emplace();
    ASSERT_EQ(m_aax.Load(AAX_MODULE), "");
  }
  void TearDown() override {
    m_aax.Unload();
    X11Test::TearDown();
  }

  // The host's timer and our own loop until the condition holds (at most 5 s of rounds).
  bool WakeUntil(AAX_CEffectGUI& gui, const std::function<bool()>& done) {
    return loop.RunUntil(
        [&] {
          gui.TimerWakeup();
          XSync(user, False);
          return done();
        },
        5'000'000'000);
  }

  std::optional<WexelTest::TempHome> m_home;  // the instance's settings and caches
  Wexel::Testing::CAAXLoadedModule m_aax;
};

TEST_F(AAXModuleEditorX11Test, TheEditorIsSizedFirstThenDrawnInTheHostsViewContainer) {
  const auto& procs = m_aax.Description().descriptors.front().procs;
  ASSERT_EQ(procs.count(0), 1u);
  ASSERT_EQ(procs.count(1), 1u);
  auto* instance = static_cast<AAX_CEffectParameters*>(procs.at(0)());
  ASSERT_NE(instance, nullptr);
  Wexel::Testing::CAAXTestController controller;
  Wexel::Testing::CAAXTestAutomation automation;
  ASSERT_EQ(instance->Initialize(&controller, nullptr, &automation), AAX_SUCCESS);
  auto* gui = static_cast<AAX_CEffectGUI*>(procs.at(1)());
  ASSERT_NE(gui, nullptr);
  ASSERT_EQ(gui->Initialize(instance), AAX_SUCCESS);

  AAX_Point size;
  ASSERT_EQ(gui->GetViewSize(&size), AAX_SUCCESS);
  ASSERT_GT(size.horz, 100.0f);
  ASSERT_GT(size.vert, 20.0f);
  const int width = int(size.horz), height = int(size.vert);
  Wexel::GUI::CFrameWindow host;
  ASSERT_TRUE(Open(host, {width, height}));
  const unsigned long empty = PixelAt(host.GetHandle(), 2, height - 2);
  Wexel::Testing::CAAXTestViewContainer container(host.GetHandle());
  gui->SetViewContainer(&container);
  EXPECT_TRUE(WakeUntil(*gui, [&] { return PixelAt(host.GetHandle(), 2, height - 2) != empty; }))
      << "the skin's panel drawn in the container's window";
  const std::string shot = std::string(AAX_SCREENSHOT_DIR) + "/aax-editor.png";
  SaveScreenshot(shot.c_str());

  gui->SetViewContainer(nullptr);
  EXPECT_EQ(container.releases, 1);
  delete gui;
  EXPECT_EQ(instance->Uninitialize(), AAX_SUCCESS);
  delete instance;
  host.Destroy();
  Settle();
}

// The host releases the GUI with its view container and makes a new one, in a new window, as it
// does each time its plug-in window opens: the new editor works as the first did, a knob dragged
// through X input reaching the host as touch, values and release.
TEST_F(AAXModuleEditorX11Test, ANewGUIAfterTheOldOneIsReleasedWorksAsTheFirst) {
  const auto& procs = m_aax.Description().descriptors.front().procs;
  auto* instance = static_cast<AAX_CEffectParameters*>(procs.at(0)());
  ASSERT_NE(instance, nullptr);
  Wexel::Testing::CAAXTestController controller;
  Wexel::Testing::CAAXTestAutomation automation;
  ASSERT_EQ(instance->Initialize(&controller, nullptr, &automation), AAX_SUCCESS);
  for (int opening = 0; opening < 3; ++opening) {
    SCOPED_TRACE(opening);
    auto* gui = static_cast<AAX_CEffectGUI*>(procs.at(1)());
    ASSERT_NE(gui, nullptr);
    ASSERT_EQ(gui->Initialize(instance), AAX_SUCCESS);
    AAX_Point size;
    ASSERT_EQ(gui->GetViewSize(&size), AAX_SUCCESS);
    const int width = int(size.horz), height = int(size.vert);
    Wexel::GUI::CFrameWindow host;
    ASSERT_TRUE(Open(host, {width, height}));
    const unsigned long empty = PixelAt(host.GetHandle(), 2, height - 2);
    Wexel::Testing::CAAXTestViewContainer container(host.GetHandle());
    gui->SetViewContainer(&container);
    ASSERT_TRUE(WakeUntil(*gui, [&] { return PixelAt(host.GetHandle(), 2, height - 2) != empty; }));
    int rounds = 0;
    WakeUntil(*gui, [&] { return ++rounds > 200; });
    automation.requests.clear();
    // The output gain's knob, dragged upwards; the host window sits at the screen's corner.
    ASSERT_EQ(std::system("xdotool mousemove 444 272 mousedown 1 mousemove 444 266 mousemove 444 258 "
                          "mousemove 444 248 mouseup 1"),
              0);
    const auto has = [&](const std::string& start) {
      for (const std::string& request : automation.requests)
        if (request.rfind(start, 0) == 0) return true;
      return false;
    };
    EXPECT_TRUE(WakeUntil(*gui, [&] { return has("release "); })) << "the drag reaches the host";
    EXPECT_TRUE(has("touch "));
    EXPECT_TRUE(has("set "));
    gui->SetViewContainer(nullptr);
    delete gui;
    host.Destroy();
    Settle();
  }
  EXPECT_EQ(instance->Uninitialize(), AAX_SUCCESS);
  delete instance;
}

}  // namespace
