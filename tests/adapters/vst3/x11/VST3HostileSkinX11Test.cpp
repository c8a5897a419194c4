// A host's state that names a user skin whose scripts never end: their budgets stop them, the
// skin loads without their results and says so in its warning box, the view attaches and the
// host's window keeps answering; a new view after the first was released opens the same way.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/vst3/VST3TestFrame.h"
#include "testing/vst3/VST3TestWindow.h"
#include "tests/adapters/vst3/VST3BundleFixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>

#include "tests/adapters/X11User.h"

using namespace VST3BundleTesting;

namespace {

// A build-time script, a model script's global and a model script run as an action, none of
// which ends by itself, over a plain backdrop.
constexpr char kEndlessSkin[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<SKIN width="300" height="100">
  <VARIABLE id="never" script="while (true) {} return &quot;&quot;;"/>
  <MODEL>
    <SCRIPT script="int forever() { while (true) {} return 0; } int stuck = forever();"/>
    <SCRIPT script="string grow() { string s = &quot;x&quot;; while (true) s += s; return s; } string big = grow();"/>
  </MODEL>
  <LAYER_STACK>
    <svg width="300" height="100" viewBox="0 0 300 100"><rect x="0" y="0" width="300" height="100" fill="#304020"/></svg>
  </LAYER_STACK>
</SKIN>
)";

class VST3HostileSkinX11Test : public VST3BundleTest {
 protected:
  static void SetUpTestSuite() {
    VST3BundleTest::SetUpTestSuite();
    const std::string folder = s_home + "/Documents/Qoravel/SOLVARA VOCODER LITO 4/Skins";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/endless.xml") << kEndlessSkin;
  }
  // The plug-in's state with the endless user skin chosen.
  static void ChooseEndlessSkin(CPlugin& plugin) {
    std::vector<char> chunk;
    ASSERT_EQ(plugin.GetState(chunk), kResultOk);
    std::string state(chunk.data() + 4);
    const std::string from = "<GUI version=\"1\" useDefault=\"1\"";
    const std::size_t at = state.find(from);
    ASSERT_NE(at, std::string::npos) << state;
    state.replace(at, from.size(),
                  "<GUI version=\"1\" useDefault=\"0\" skinFile=\"%USER_SKINS_PATH%/endless.xml\"");
    const auto size = std::uint32_t(state.size() + 1);
    std::vector<char> bytes = {char(size), char(size >> 8), char(size >> 16), char(size >> 24)};
    bytes.insert(bytes.end(), state.begin(), state.end());
    bytes.push_back(0);
    ASSERT_EQ(plugin.SetState(bytes), kResultOk);
  }
};

// The user closes each box that opens while the host waits in getSize with Return, until the
// call is back; the titles of what opened, in order.
std::vector<std::string> AnswerBoxes(X11Testing::CUser& user, const std::atomic<bool>& back) {
  std::vector<std::string> titles;
  while (!back.load() && titles.size() < 4) {
    const Window box = user.NextMapped(false, 200);
    if (!box) continue;
    // Focused once it is whole, its title set.
    const bool focused = user.Focused(box);
    titles.push_back(user.Title(box));
    if (!focused) break;
    if (std::system("xdotool key Return") != 0) break;
    user.Unmapped(box);
  }
  return titles;
}

TEST_F(VST3HostileSkinX11Test, AUserSkinWhoseScriptsNeverEndLoadsWithoutTheirResults) {
  auto plugin = NewPlugin();
  ASSERT_TRUE(plugin && plugin->Start(kRate, kBlock));
  ASSERT_NO_FATAL_FAILURE(ChooseEndlessSkin(*plugin));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first view" : "a new view after the first was released");
    X11Testing::CUser user;
    std::atomic<bool> back{false};
    std::vector<std::string> titles;
    std::thread player([&] { titles = AnswerBoxes(user, back); });
    IPlugView* view = plugin->Controller()->createView(ViewType::kEditor);
    ASSERT_NE(view, nullptr);
    auto* frame = new VST3TestHost::CPlugFrame();
    ViewRect size;
    // Before the budgets, the skin's load never returned from here.
    const tresult sized = view->getSize(&size);
    back.store(true);
    player.join();
    ASSERT_EQ(sized, kResultOk);
    // The skin's own report (one for each of its two passes), and no fallback: no error box,
    // no file dialog. The new view reuses the loaded skin.
    if (round == 0) {
      EXPECT_EQ(titles, std::vector<std::string>(2, "WEXML Warning"));
    } else {
      EXPECT_TRUE(titles.empty());
    }
    ASSERT_EQ(view->setFrame(frame), kResultOk);
    const int w = size.getWidth(), h = size.getHeight();
    EXPECT_EQ(w, 300) << "the user skin's size";
    EXPECT_EQ(h, 100);
    CHostWindow host(w, h);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(host.Id()), kPlatformTypeX11EmbedWindowID), kResultOk);
    const auto drawn = [&] {
      const std::vector<std::uint32_t> pixels = host.Pixels(w, h);
      return !pixels.empty() && (pixels[std::size_t(w * (h - 2) + 2)] & 0xFFFFFF) == 0x304020;
    };
    EXPECT_TRUE(frame->PollUntil(drawn)) << "the user skin is drawn in the host's window";
    // The window goes on answering: more rounds of its loop are served and it stays drawn.
    int served = 0;
    EXPECT_TRUE(frame->PollUntil([&] { return ++served >= 20; }));
    EXPECT_TRUE(drawn());
    ASSERT_EQ(view->removed(), kResultOk);
    view->setFrame(nullptr);
    view->release();
    frame->release();
  }
}

}  // namespace
