// A user's skin with a plug-in slot in the stereo VST2 module's editor, pumped by effEditIdle as a
// host does: the slot's menu loads a Debian VST2 plug-in through the file dialog, its editor opens
// and is hidden again, its parameters are mapped onto the skin's control, and the module's chunk
// carries the hosted plug-in with its own state into a second instance. While a menu or a dialog
// runs its loop inside an idle call, a second thread plays the user through xdotool.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gui/windowing/FrameWindow.h"
#include "testing/PackageFiles.h"
#include "testing/vst2/VST2TestHost.h"
#include "tests/gui/windowing/x11/X11Fixture.h"
#include "tests/platform/TempTree.h"

// After the test framework: X's macros clash with its names.
#include "tests/adapters/PluginSlotSkin.h"

namespace {

using namespace VST2TestHost;
using Wexel::GUI::Testing::X11Test;

// The value of the guest's parameter 0 in a state's hosted plug-in, or empty.
std::string GuestParam0(const std::string& state) {
  const std::size_t plugin = state.find(" uniqueID=\"");
  const std::size_t at = plugin == std::string::npos ? plugin : state.find(" p0=\"", plugin);
  if (at == std::string::npos) return "";
  return state.substr(at + 5, state.find('"', at + 5) - at - 5);
}

class VST2PluginSlotX11Test : public X11Test {
 protected:
  static void SetUpTestSuite() {
    const std::string home = WexelTest::ProcessHome();
    PluginSlotTesting::WriteUserSkin(home + "/Documents/Qoravel/SOLVARA VOCODER LITO 4/Skins");
    std::string error;
    s_module = CModule::Load(VST2_STEREO_MODULE, error).release();
    ASSERT_NE(s_module, nullptr) << error;
  }
  static void TearDownTestSuite() {
    delete s_module;
    s_module = nullptr;
  }

  static std::string State(CPlugin& plugin) {
    const std::vector<char> chunk = plugin.GetChunk();
    return std::string(chunk.data(), strnlen(chunk.data(), chunk.size()));
  }
  static void SetState(CPlugin& plugin, const std::string& text) {
    plugin.SetChunk(text.c_str(), VstInt32(text.size() + 1));
  }

  // An instance's editor in a host window of ours, drawn.
  bool OpenEditor(CPlugin& plugin, Wexel::GUI::CFrameWindow& host) {
    ERect rect{};
    if (!plugin.EditGetRect(rect) || !Open(host, {rect.right, rect.bottom}) ||
        !plugin.EditOpen(host.GetHandle()))
      return false;
    width = rect.right;
    height = rect.bottom;
    return IdleUntil(
        plugin, [&] { return Drawn(host); }, 10);
  }
  bool Drawn(Wexel::GUI::CFrameWindow& host) {
    XImage* image = XGetImage(user, Window(host.GetHandle()), 4, height - 4, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return (pixel & 0xFFFFFF) == PluginSlotTesting::kBackdrop;
  }
  // The host's idle calls and our own loop until the condition holds.
  bool IdleUntil(CPlugin& plugin, const std::function<bool()>& done, int seconds) {
    return loop.RunUntil(
        [&] {
          plugin.EditIdle();
          XSync(user, False);
          return done();
        },
        std::int64_t(seconds) * 1'000'000'000);
  }
  // A click into the editor, each a little further on, so that two in a row are no double click;
  // the script runs on a thread of its own meanwhile, while this thread makes the host's idle calls
  // (inside which the menus and dialogs run their loops) until it ends.
  void ClickAndPlay(CPlugin& plugin, Wexel::GUI::CFrameWindow& host, const std::function<void()>& script) {
    std::atomic<bool> done{false};
    std::thread player([&] {
      script();
      done = true;
    });
    clicks += 1;
    PluginSlotTesting::Xdotool("mousemove --window " + std::to_string(host.GetHandle()) + " " +
                               std::to_string(20 + 20 * clicks) + " 40 click 1");
    IdleUntil(
        plugin, [&] { return done.load(); }, 30);
    player.join();
  }
  void Run(CPlugin& plugin, int blocks) {
    std::vector<std::vector<float>> in(2, std::vector<float>(256, 0.1f)), out(2, std::vector<float>(256));
    for (int i = 0; i < blocks; ++i) plugin.Process(in, out, 256);
  }

  int width = 0, height = 0, clicks = 0;
  static inline CModule* s_module = nullptr;
};

TEST_F(VST2PluginSlotX11Test, AUserSkinsSlotHostsADebianPluginWhoseStateTheModulesChunkCarries) {
#if defined(__SANITIZE_ADDRESS__)
  // A Debian guest's module goes, with what it keeps for the process, when the slot unloads it;
  // the leak check can then no longer tell whose those blocks were.
  __lsan_disable();
#endif
  const std::string guest = TestKit::InstalledPackageFile("dpf-plugins-vst", "3BandEQ-vst.so");
  if (guest.empty()) GTEST_SKIP() << "dpf-plugins-vst is not installed";
  auto plugin = CPlugin::Create(*s_module);
  ASSERT_TRUE(plugin);
  plugin->Start(48000.0f, 256);
  SetState(*plugin, PluginSlotTesting::WithUserSkin(State(*plugin)));
  std::string saved;
  {
    Wexel::GUI::CFrameWindow host;
    ASSERT_TRUE(OpenEditor(*plugin, host)) << "the user skin is drawn";
    X11Testing::CUser player;
    PluginSlotTesting::CPlay play;
    ClickAndPlay(*plugin, host, [&] { play.LoadThroughTheMenu(player, guest); });
    ASSERT_TRUE(play.menuShown) << "the slot's button opens its menu";
    ASSERT_TRUE(play.dialogFocused) << "\"Load VST...\" opens the file dialog";
    EXPECT_NE(play.editorName.find("3 Band EQ"), std::string::npos)
        << "the guest's editor: " << play.editorName;
    Run(*plugin, 50);
    ClickAndPlay(*plugin, host, [&] { play.HideEditor(player); });
    EXPECT_TRUE(play.editorClosed) << "\"Hide Editor\" closes the guest's editor";
    ClickAndPlay(*plugin, host, [&] { play.MapAll(player); });
    EXPECT_TRUE(play.mapMenuShown);
    saved = State(*plugin);
    plugin->EditClose();
    host.Destroy();
    Settle();
  }
  EXPECT_NE(saved.find(PluginSlotTesting::kVST2ValueType), std::string::npos) << saved;
  EXPECT_NE(saved.find("path=\"3BandEQ-vst\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("<map mCount=\"1\""), std::string::npos) << saved;
  ASSERT_EQ(GuestParam0(saved), "0.5") << saved;

  std::string changed = saved;
  changed.replace(changed.find(" p0=\"0.5\"", changed.find(" uniqueID=\"")), 9, " p0=\"0.25\"");
  auto second = CPlugin::Create(*s_module);
  ASSERT_TRUE(second);
  second->Start(48000.0f, 256);
  SetState(*second, changed);
  {
    Wexel::GUI::CFrameWindow host;
    ASSERT_TRUE(OpenEditor(*second, host));
    X11Testing::CUser player;
    PluginSlotTesting::CPlay play;
    ClickAndPlay(*second, host, [&] { play.ShowEditor(player); });
    EXPECT_NE(play.editor, 0u) << "the restored slot shows its guest's editor";
    Run(*second, 50);
    const std::string restored = State(*second);
    EXPECT_EQ(GuestParam0(restored), "0.25") << restored;
    EXPECT_NE(restored.find("<map mCount=\"1\""), std::string::npos) << restored;
    ClickAndPlay(*second, host, [&] { play.HideEditor(player); });
    EXPECT_TRUE(play.editorClosed);
    second->EditClose();
    host.Destroy();
    Settle();
  }
  EXPECT_EQ(GuestParam0(State(*plugin)), "0.5") << "the first instance keeps its own";
  second.reset();
  plugin.reset();
}

// A test guest of each format in the slot: it is given the module's rate and block size and
// switched on when the menu loads it, when a second instance restores it from the chunk, and again
// when that instance restarts at 44.1 kHz with blocks of 512. No blocks run through a guest, so
// the slot's Bypass reaches the VST3 guest's processor through the idle flush, and with it the
// guest's saved state.
TEST_F(VST2PluginSlotX11Test, ItsGuestsAreSetUpAfterALoadARestoreAndARestart) {
  const std::string home = WexelTest::ProcessHome();
  std::filesystem::create_directories(home + "/.vst");
  std::filesystem::create_directories(home + "/.vst3");
  const std::string module = home + "/.vst/fixture-gain.so", bundle = home + "/.vst3/Fixture Delay.vst3";
  std::filesystem::copy_file(VST2_FIXTURE_MODULE, module, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy(
      VST3_FIXTURE_BUNDLE, bundle,
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  const std::vector<PluginSlotTesting::CLoggingGuest> guests =
      PluginSlotTesting::LoggingGuests(module, bundle);
  const PluginSlotTesting::CGuestLog log(home + "/guest.log");
  for (const PluginSlotTesting::CLoggingGuest& guest : guests) {
    SCOPED_TRACE(guest.kind);
    const bool vst3 = std::string(guest.kind) == "VST3";
    auto plugin = CPlugin::Create(*s_module);
    ASSERT_TRUE(plugin);
    plugin->Start(48000.0f, 256);
    SetState(*plugin, PluginSlotTesting::WithUserSkin(State(*plugin)));
    std::string saved;
    {
      Wexel::GUI::CFrameWindow host;
      ASSERT_TRUE(OpenEditor(*plugin, host));
      X11Testing::CUser player;
      PluginSlotTesting::CPlay play;
      log.Clear();
      ClickAndPlay(*plugin, host, [&] {
        if (vst3)
          play.LoadBundleThroughTheMenu(player, guest.path);
        else
          play.LoadThroughTheMenu(player, guest.path);
      });
      ASSERT_NE(play.editor, 0u) << "the guest is loaded and its editor shows";
      EXPECT_TRUE(log.HasAll(guest.setUp)) << "after the load:\n" << log.Text();
      if (vst3) {
        ClickAndPlay(*plugin, host, [&] { play.Bypass(player); });
        EXPECT_TRUE(IdleUntil(
            *plugin, [&] { return log.Has("param 3 1.000000"); }, 5))
            << "the bypass reaches the guest's processor:\n"
            << log.Text();
      }
      log.Clear();
      saved = State(*plugin);
      if (vst3) {
        EXPECT_TRUE(log.Has("state 1.000000 0.000000 1.000000")) << "the saved state:\n" << log.Text();
      }
      plugin->EditClose();
      host.Destroy();
      Settle();
    }
    plugin.reset();
    log.Clear();
    auto second = CPlugin::Create(*s_module);
    ASSERT_TRUE(second);
    second->Start(48000.0f, 256);
    SetState(*second, saved);
    {
      Wexel::GUI::CFrameWindow host;
      ASSERT_TRUE(OpenEditor(*second, host));
      EXPECT_TRUE(IdleUntil(
          *second, [&] { return log.HasAll(guest.setUp); }, 5))
          << "after the restore:\n"
          << log.Text();
      log.Clear();
      second->Suspend();
      second->Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
      second->Dispatch(effSetBlockSize, 0, 512);
      second->Resume();
      EXPECT_TRUE(IdleUntil(
          *second, [&] { return log.HasAll(guest.restarted); }, 5))
          << "after the restart:\n"
          << log.Text();
      second->EditClose();
      host.Destroy();
      Settle();
    }
    second.reset();
  }
}

}  // namespace
