// A user's skin with a plug-in slot in the bundle's editor, used as a musician uses it: the slot's
// menu loads a Debian VST2 plug-in through the file dialog, its editor opens and is hidden again,
// its parameters are mapped onto the skin's control, and the product's state carries the hosted
// plug-in with its own state into a second instance. While a menu or a dialog runs its loop on
// the host's thread, a second thread plays the user through xdotool.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "testing/PackageFiles.h"
#include "testing/vst3/VST3TestFrame.h"
#include "testing/vst3/VST3TestWindow.h"
#include "tests/adapters/vst3/VST3BundleFixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/adapters/PluginSlotSkin.h"

using namespace VST3BundleTesting;
using X11Testing::CUser;

namespace {

// An instance's editor in a host-style window, drawn.
struct CEditor {
  CEditor(CPlugin& plugin) {
    view = plugin.Controller()->createView(ViewType::kEditor);
    if (!view) return;
    frame = new VST3TestHost::CPlugFrame();
    ViewRect size;
    view->getSize(&size);
    view->setFrame(frame);
    w = size.getWidth();
    h = size.getHeight();
    host = std::make_unique<CHostWindow>(w, h);
    attached = host->IsOpen() && view->attached(reinterpret_cast<void*>(host->Id()),
                                                kPlatformTypeX11EmbedWindowID) == kResultOk;
  }
  ~CEditor() {
    if (view) {
      if (attached) view->removed();
      view->setFrame(nullptr);
      view->release();
    }
    if (frame) frame->release();
  }
  // Whether the skin's backdrop shows in the window.
  bool Drawn() {
    const std::vector<std::uint32_t> pixels = host->Pixels(w, h);
    return !pixels.empty() && pixels[std::size_t(w * (h - 4) + 4)] == PluginSlotTesting::kBackdrop;
  }
  // A click into the editor; the script runs on a thread of its own meanwhile, while this thread
  // serves the editor (and the loops of its menus and dialogs) until it ends.
  void ClickAndPlay(const std::function<void()>& script) {
    std::atomic<bool> done{false};
    std::thread player([&] {
      script();
      done = true;
    });
    // Each click a little further on, so that two in a row are no double click.
    clicks += 1;
    PluginSlotTesting::Xdotool("mousemove --window " + std::to_string(host->Id()) + " " +
                               std::to_string(20 + 20 * clicks) + " 40 click 1");
    frame->PollUntil([&] { return done.load(); }, 3000);
    player.join();
  }

  IPlugView* view = nullptr;
  VST3TestHost::CPlugFrame* frame = nullptr;
  std::unique_ptr<CHostWindow> host;
  int w = 0, h = 0;
  int clicks = 0;
  bool attached = false;
};

class VST3PluginSlotX11Test : public VST3BundleTest {
 protected:
  static void SetUpTestSuite() {
    VST3BundleTest::SetUpTestSuite();
    PluginSlotTesting::WriteUserSkin(s_home + "/Documents/Qoravel/SOLVARA VOCODER LITO 4/Skins");
    // Saved states load plug-ins only from the plug-in folders: the user's own holds the bundle.
    s_bundle = s_home + "/.vst3/Fixture Delay.vst3";
    std::filesystem::create_directories(s_home + "/.vst3");
    std::filesystem::copy(VST3_FIXTURE_BUNDLE, s_bundle, std::filesystem::copy_options::recursive);
  }
  static inline std::string s_bundle;

  static std::string State(CPlugin& plugin) {
    std::vector<char> chunk;
    EXPECT_EQ(plugin.GetState(chunk), kResultOk);
    return chunk.size() > 4 ? std::string(chunk.data() + 4) : std::string();
  }
  static void SetState(CPlugin& plugin, const std::string& text) {
    // The text's length with its NUL, little-endian, then the text.
    const std::uint32_t size = std::uint32_t(text.size() + 1);
    std::vector<char> chunk = {char(size), char(size >> 8), char(size >> 16), char(size >> 24)};
    chunk.insert(chunk.end(), text.begin(), text.end());
    chunk.push_back(0);
    ASSERT_EQ(plugin.SetState(chunk), kResultOk);
  }
};

// The value of the guest's parameter 0 in a state's hosted plug-in, or empty.
std::string GuestParam0(const std::string& state) {
  const std::size_t plugin = state.find(" uniqueID=\"");
  const std::size_t at = plugin == std::string::npos ? plugin : state.find(" p0=\"", plugin);
  if (at == std::string::npos) return "";
  return state.substr(at + 5, state.find('"', at + 5) - at - 5);
}

bool Mapped(const std::string& module) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(module) != std::string::npos) return true;
  return false;
}

TEST_F(VST3PluginSlotX11Test, AUserSkinsSlotHostsADebianPluginWhoseStateTheProductsStateCarries) {
#if defined(__SANITIZE_ADDRESS__)
  // A Debian guest's module goes, with what it keeps for the process, when the slot unloads it;
  // the leak check can then no longer tell whose those blocks were.
  __lsan_disable();
#endif
  const std::string guest = TestKit::InstalledPackageFile("dpf-plugins-vst", "3BandEQ-vst.so");
  if (guest.empty()) GTEST_SKIP() << "dpf-plugins-vst is not installed";
  auto plugin = NewPlugin();
  ASSERT_TRUE(plugin && plugin->Start(kRate, kBlock));
  SetState(*plugin, PluginSlotTesting::WithUserSkin(State(*plugin)));
  Blocks blocks;
  std::string saved;
  {
    CEditor editor(*plugin);
    ASSERT_TRUE(editor.attached);
    ASSERT_TRUE(editor.frame->PollUntil([&] { return editor.Drawn(); })) << "the user skin is drawn";
    PluginSlotTesting::Shot("slot-skin");
    CUser user;
    PluginSlotTesting::CPlay play;
    editor.ClickAndPlay([&] { play.LoadThroughTheMenu(user, guest); });
    ASSERT_TRUE(play.menuShown) << "the slot's button opens its menu";
    ASSERT_TRUE(play.dialogFocused) << "\"Load VST...\" opens the file dialog";
    EXPECT_NE(play.editorName.find("3 Band EQ"), std::string::npos)
        << "the guest's editor: " << play.editorName;
    for (int i = 0; i < 50; ++i) ASSERT_EQ(blocks.Run(*plugin, kBlock), kResultOk);
    editor.ClickAndPlay([&] { play.HideEditor(user); });
    EXPECT_TRUE(play.editorClosed) << "\"Hide Editor\" closes the guest's editor";
    // Through the keyboard: the VST2 module's test clicks the rows.
    editor.ClickAndPlay([&] { play.MapAllByKeys(user); });
    EXPECT_TRUE(play.mapMenuShown);
    EXPECT_TRUE(play.menusGone) << "Enter on a submenu's row ends the whole menu";
    EXPECT_TRUE(play.menuAgain) << "a double click on the slot's button, after a pop-up took the pointer";
    EXPECT_FALSE(play.menusStacked) << "the double click's release runs the slot's action inside its menu";
    EXPECT_FALSE(play.menuBack) << "the menu shows again once it is closed";
    PluginSlotTesting::Shot("slot-mapped");
    saved = State(*plugin);
  }
  // The product's state holds the slot's plug-in with its own state and the mapping of its first
  // parameter onto the skin's one control.
  EXPECT_NE(saved.find(PluginSlotTesting::kVST2ValueType), std::string::npos) << saved;
  EXPECT_NE(saved.find("path=\"3BandEQ-vst\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("<map mCount=\"1\""), std::string::npos) << saved;
  ASSERT_EQ(GuestParam0(saved), "0.5") << saved;

  // A second instance restores that state with the guest's parameter changed in it: the guest
  // loads with it, while the first instance keeps its own.
  std::string changed = saved;
  changed.replace(changed.find(" p0=\"0.5\"", changed.find(" uniqueID=\"")), 9, " p0=\"0.25\"");
  auto second = NewPlugin();
  ASSERT_TRUE(second && second->Start(kRate, kBlock));
  SetState(*second, changed);
  {
    CEditor editor(*second);
    ASSERT_TRUE(editor.attached);
    ASSERT_TRUE(editor.frame->PollUntil([&] { return editor.Drawn(); }));
    CUser user;
    PluginSlotTesting::CPlay play;
    editor.ClickAndPlay([&] { play.ShowEditor(user); });
    EXPECT_NE(play.editor, 0u) << "the restored slot shows its guest's editor";
    PluginSlotTesting::Shot("slot-restored");
    for (int i = 0; i < 50; ++i) ASSERT_EQ(blocks.Run(*second, kBlock), kResultOk);
    const std::string restored = State(*second);
    EXPECT_EQ(GuestParam0(restored), "0.25") << restored;
    EXPECT_NE(restored.find("<map mCount=\"1\""), std::string::npos) << restored;
    editor.ClickAndPlay([&] { play.HideEditor(user); });
    EXPECT_TRUE(play.editorClosed);
  }
  EXPECT_EQ(GuestParam0(State(*plugin)), "0.5");
  second.reset();
  plugin.reset();
  EXPECT_FALSE(Mapped("3BandEQ-vst.so")) << "the guest's module is unloaded with the last instance";
}

// The slot's value element of a state: the hosted plug-in with its own state.
std::string SlotValue(const std::string& state) {
  const std::size_t at = state.find("<p0 name=\"slot\">");
  return at == std::string::npos ? std::string() : state.substr(at, state.find("</p0>", at) - at);
}

// A VST3 bundle in the slot: "Load VST3..." chooses the bundle folder in the file dialog, its
// editor opens, and a second instance restored from the state holds the same plug-in and state.
TEST_F(VST3PluginSlotX11Test, AUserSkinsSlotHostsAVST3BundleWhoseStateTheProductsStateCarries) {
  auto plugin = NewPlugin();
  ASSERT_TRUE(plugin && plugin->Start(kRate, kBlock));
  SetState(*plugin, PluginSlotTesting::WithUserSkin(State(*plugin)));
  Blocks blocks;
  std::string saved;
  {
    CEditor editor(*plugin);
    ASSERT_TRUE(editor.attached);
    ASSERT_TRUE(editor.frame->PollUntil([&] { return editor.Drawn(); }));
    CUser user;
    PluginSlotTesting::CPlay play;
    editor.ClickAndPlay([&] { play.LoadBundleThroughTheMenu(user, s_bundle); });
    ASSERT_TRUE(play.dialogFocused) << "\"Load VST3...\" opens the file dialog";
    EXPECT_NE(play.editor, 0u) << "the bundle is chosen, not opened as a folder, and its editor shows";
    for (int i = 0; i < 50; ++i) ASSERT_EQ(blocks.Run(*plugin, kBlock), kResultOk);
    editor.ClickAndPlay([&] { play.HideEditor(user); });
    EXPECT_TRUE(play.editorClosed);
    saved = State(*plugin);
  }
  EXPECT_NE(saved.find(PluginSlotTesting::kVST3ValueType), std::string::npos) << saved;
  ASSERT_FALSE(SlotValue(saved).empty()) << saved;
  auto second = NewPlugin();
  ASSERT_TRUE(second && second->Start(kRate, kBlock));
  SetState(*second, saved);
  {
    CEditor editor(*second);
    ASSERT_TRUE(editor.attached);
    ASSERT_TRUE(editor.frame->PollUntil([&] { return editor.Drawn(); }));
    CUser user;
    PluginSlotTesting::CPlay play;
    editor.ClickAndPlay([&] { play.ShowEditor(user); });
    EXPECT_NE(play.editor, 0u) << "the restored slot shows its guest's editor";
    EXPECT_EQ(SlotValue(State(*second)), SlotValue(saved));
    editor.ClickAndPlay([&] { play.HideEditor(user); });
  }
  second.reset();
  plugin.reset();
}

// A test guest of each format in the slot: it is given the product's rate and block size and
// switched on when the menu loads it, when a second instance restores it from the state, and
// again when that instance restarts at 44.1 kHz with blocks of 512. No blocks run through a guest,
// so the slot's Bypass reaches the VST3 guest's processor through the idle flush, and with it the
// guest's saved state.
TEST_F(VST3PluginSlotX11Test, ItsGuestsAreSetUpAfterALoadARestoreAndARestart) {
  std::filesystem::create_directories(s_home + "/.vst");
  const std::string module = s_home + "/.vst/fixture-gain.so";
  std::filesystem::copy_file(VST2_FIXTURE_MODULE, module, std::filesystem::copy_options::overwrite_existing);
  const std::vector<PluginSlotTesting::CLoggingGuest> guests =
      PluginSlotTesting::LoggingGuests(module, s_bundle);
  const PluginSlotTesting::CGuestLog log(s_home + "/guest.log");
  for (const PluginSlotTesting::CLoggingGuest& guest : guests) {
    SCOPED_TRACE(guest.kind);
    const bool vst3 = std::string(guest.kind) == "VST3";
    auto plugin = NewPlugin();
    ASSERT_TRUE(plugin && plugin->Start(kRate, kBlock));
    SetState(*plugin, PluginSlotTesting::WithUserSkin(State(*plugin)));
    std::string saved;
    {
      CEditor editor(*plugin);
      ASSERT_TRUE(editor.attached);
      ASSERT_TRUE(editor.frame->PollUntil([&] { return editor.Drawn(); }));
      CUser user;
      PluginSlotTesting::CPlay play;
      log.Clear();
      editor.ClickAndPlay([&] {
        if (vst3)
          play.LoadBundleThroughTheMenu(user, guest.path);
        else
          play.LoadThroughTheMenu(user, guest.path);
      });
      ASSERT_NE(play.editor, 0u) << "the guest is loaded and its editor shows";
      EXPECT_TRUE(log.HasAll(guest.setUp)) << "after the load:\n" << log.Text();
      if (vst3) {
        editor.ClickAndPlay([&] { play.Bypass(user); });
        EXPECT_TRUE(editor.frame->PollUntil([&] { return log.Has("param 3 1.000000"); }, 5000))
            << "the bypass reaches the guest's processor:\n"
            << log.Text();
      }
      log.Clear();
      saved = State(*plugin);
      if (vst3) {
        EXPECT_TRUE(log.Has("state 1.000000 0.000000 1.000000")) << "the saved state:\n" << log.Text();
      }
    }
    plugin.reset();
    log.Clear();
    auto second = NewPlugin();
    ASSERT_TRUE(second && second->Start(kRate, kBlock));
    SetState(*second, saved);
    {
      CEditor editor(*second);
      ASSERT_TRUE(editor.attached);
      EXPECT_TRUE(editor.frame->PollUntil([&] { return log.HasAll(guest.setUp); }, 5000))
          << "after the restore:\n"
          << log.Text();
      log.Clear();
      second->Stop();
      ASSERT_TRUE(second->Start(44100.0, 512));
      EXPECT_TRUE(editor.frame->PollUntil([&] { return log.HasAll(guest.restarted); }, 5000))
          << "after the restart:\n"
          << log.Text();
    }
    second.reset();
  }
}

}  // namespace
