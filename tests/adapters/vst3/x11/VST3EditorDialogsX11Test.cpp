// The bundle's editor in a host-style X window, used as a musician uses it: the main menu
// opened from its button, the preset settings dialog chosen there, a MIDI assignment typed
// and learnt from a controller the host sends, and the dialog confirmed. While a menu or a
// dialog runs its loop on the host's thread, a second thread plays the user through xdotool.
#include <cairo.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "testing/vst3/VST3TestFrame.h"
#include "testing/vst3/VST3TestWindow.h"
#include "tests/adapters/vst3/VST3BundleFixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/adapters/X11User.h"

using namespace VST3BundleTesting;
using X11Testing::CUser;

namespace {

const std::string kData = std::string(VST3_TEST_BUNDLE) + "/Contents/x86_64-linux/SOLVARA VOCODER LITO data/";

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

bool Xdotool(const std::string& arguments) { return std::system(("xdotool " + arguments).c_str()) == 0; }

// Where the picture's opaque pixels stand in the host's pixels, or {-1, -1}.
std::pair<int, int> Find(const std::string& picture, const std::vector<std::uint32_t>& pixels, int width,
                         int height) {
  cairo_surface_t* image = cairo_image_surface_create_from_png(picture.c_str());
  std::pair<int, int> found{-1, -1};
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) return found;
  const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
  const int stride = cairo_image_surface_get_stride(image) / 4;
  const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image));
  std::vector<std::pair<int, std::uint32_t>> opaque;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((data[y * stride + x] >> 24) == 0xFF)
        opaque.emplace_back(y * width + x, data[y * stride + x] & 0xFFFFFF);
  cairo_surface_destroy(image);
  for (int oy = 0; oy + h <= height && found.first < 0; ++oy)
    for (int ox = 0; ox + w <= width && found.first < 0; ++ox) {
      bool all = !opaque.empty();
      for (const auto& [at, colour] : opaque)
        if (pixels[std::size_t(oy * width + ox + at)] != colour) {
          all = false;
          break;
        }
      if (all) found = {ox, oy};
    }
  return found;
}

class VST3EditorDialogsX11Test : public VST3BundleTest {
 protected:
  // An instance processing, its editor in the host's window, drawn.
  void SetUp() override {
    plugin = NewPlugin();
    ASSERT_TRUE(plugin && plugin->Start(kRate, kBlock));
    view = plugin->Controller()->createView(ViewType::kEditor);
    ASSERT_NE(view, nullptr);
    frame = new VST3TestHost::CPlugFrame();
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    ASSERT_EQ(view->setFrame(frame), kResultOk);
    w = size.getWidth();
    h = size.getHeight();
    host = std::make_unique<CHostWindow>(w, h);
    ASSERT_TRUE(host->IsOpen());
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(host->Id()), kPlatformTypeX11EmbedWindowID), kResultOk);
    PumpUntil([&] {
      const std::vector<std::uint32_t> pixels = host->Pixels(w, h);
      if (!pixels.empty()) menuButton = Find(kData + "Skins/images/button_menu_1x.png", pixels, w, h);
      return menuButton.first >= 0;
    });
    ASSERT_GE(menuButton.first, 0) << "the menu button is drawn";
    user = std::make_unique<CUser>();
  }
  void TearDown() override {
    if (view) {
      view->removed();
      view->setFrame(nullptr);
      view->release();
    }
    if (frame) frame->release();
    plugin.reset();
    host.reset();
  }
  bool PumpUntil(const std::function<bool()>& done, int rounds = 300) {
    return frame->PollUntil(done, rounds);
  }
  static void Shot(const char* name) {
    if (const char* dir = std::getenv("WEXEL_SCREENSHOT_DIR"))
      Output("import -window root '" + std::string(dir) + "/" + name + ".png'");
  }
  // A click into the editor; the script runs on a thread of its own meanwhile, while this
  // thread serves the editor (and the loops of its menus and dialogs) until it ends.
  void ClickAndPlay(int x, int y, const std::function<void()>& script) {
    X11Testing::ClickAndPlay(host->Id(), x, y, script,
                             [&](const std::function<bool()>& done) { return PumpUntil(done, 3000); });
  }
  std::string State() {
    std::vector<char> chunk;
    EXPECT_EQ(plugin->GetState(chunk), kResultOk);
    return chunk.size() > 4 ? std::string(chunk.data() + 4) : std::string();
  }
  // The attributes of one element of the state ("<setting1 ...").
  static std::string Element(const std::string& state, const char* start) {
    const std::size_t at = state.find(start);
    return at == std::string::npos ? std::string() : state.substr(at, state.find('>', at) - at);
  }
  // Controller number on a 0-based channel, as the host's MIDI mapping numbers it.
  static ParamID Controller(int channel, int number) {
    return ParamID(kInputs + kOutputs + 17 + channel * 130 + number);
  }

  std::unique_ptr<CPlugin> plugin;
  IPlugView* view = nullptr;
  VST3TestHost::CPlugFrame* frame = nullptr;
  std::unique_ptr<CHostWindow> host;
  int w = 0, h = 0;
  std::pair<int, int> menuButton{-1, -1};
  // Made once the editor is drawn: it hears only the windows that come after.
  std::unique_ptr<CUser> user;
};

TEST_F(VST3EditorDialogsX11Test, MenuToPresetSettingsWhereTypedAndLearntAssignmentsReachTheState) {
  std::string properties;
  bool menuShown = false, closed = false, dialogFocused = false, inputPageShown = false;
  ClickAndPlay(menuButton.first + 8, menuButton.second + 8, [&] {
    const Window menu = user->NextMapped(true);
    if (menu) {
      menuShown = true;
      Shot("editor-main-menu");
      // From the bottom: "About", "Global Settings...", "Preset Settings...".
      Xdotool("key Up Up Up Return");
      const Window dialog = user->NextMapped(false);
      if (dialog) {
        properties =
            Output("xprop -id " + std::to_string(dialog) + " WM_TRANSIENT_FOR _NET_WM_STATE WM_NAME");
        Shot("editor-settings-general");
        const auto [x, y] = user->Origin(dialog);
        const auto at = [&](int cx, int cy) {
          return "mousemove " + std::to_string(x + cx) + " " + std::to_string(y + cy) + " ";
        };
        // The first tab's header, then the next page by its arrow key once the dialog has the
        // keyboard; its controls are clicked once that page shows.
        Xdotool(at(20, 12) + "click 1");
        dialogFocused = user->Focused(dialog);
        const std::string general = user->Grab(x + 10, y + 30, 600, 400);
        Xdotool("key Right");
        inputPageShown = user->Changed(x + 10, y + 30, 600, 400, general);
        // The page's controls where the default font puts them: "Use global setting" off,
        // then in the "OUTPUT GAIN" row MIDI on and channel 3.
        Xdotool(at(31, 41) + "click 1 " + at(196, 219) + "click 1 " + at(256, 220) +
                "click 1 key End BackSpace BackSpace 3 Return");
        // "Learn" in "MIX VOICE LEVEL", and the host's controller 20 on channel 5 until the
        // row's controller box shows a number other than the one it had and than "0" (the
        // "All Parameters" channel box beside shows that).
        Xdotool(at(376, 280) + "click 1");
        const auto box = [&](int cx, int cy) { return user->Grab(x + cx, y + cy, 26, 16); };
        const std::string before = box(302, 272), zero = box(244, 143);
        Blocks blocks;
        const ParamID controller = Controller(4, 20);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (std::string now = before;
             (now == before || now == zero) && std::chrono::steady_clock::now() < until;
             now = box(302, 272)) {
          CParameterChanges changes;
          changes.Add(controller, 0, 0.5);
          blocks.Run(*plugin, kBlock, &changes);
          user->Wait(5);
        }
        Shot("editor-settings-input");
        // "Ok", where the dialog's fixed layout puts it.
        Xdotool(at(595, 561) + "click 1");
        closed = user->Unmapped(dialog);
      }
    }
  });
  ASSERT_TRUE(menuShown) << "the button opens the main menu";
  // Over the window the editor lives in, modal, titled for the preset.
  char hostId[32];
  std::snprintf(hostId, sizeof hostId, "0x%lx", host->Id());
  EXPECT_NE(properties.find(std::string("WM_TRANSIENT_FOR(WINDOW): window id # ") + hostId),
            std::string::npos)
      << properties;
  EXPECT_NE(properties.find("_NET_WM_STATE(ATOM) = _NET_WM_STATE_MODAL"), std::string::npos) << properties;
  EXPECT_NE(properties.find("SOLVARA VOCODER LITO Current Preset Settings"), std::string::npos) << properties;

  EXPECT_TRUE(dialogFocused) << "the dialog takes the keyboard";
  EXPECT_TRUE(inputPageShown) << "the arrow key shows the next page";
  EXPECT_TRUE(closed) << "\"Ok\" closes the dialog";

  // The preset now has its own input assignments: OUTPUT GAIN on controller 1 of channel 3,
  // MIX VOICE LEVEL on what the host sent.
  const std::string state = State();
  EXPECT_NE(state.find("MIDIInputDefault=\"0\""), std::string::npos) << state;
  const std::string gain = Element(state, "<setting1 ");
  EXPECT_NE(gain.find("channel=\"3\""), std::string::npos) << gain;
  EXPECT_NE(gain.find("midiEnabled=\"1\""), std::string::npos) << gain;
  const std::string voice = Element(state, "<setting3 ");
  EXPECT_NE(voice.find("channel=\"5\""), std::string::npos) << voice;
  EXPECT_NE(voice.find("number=\"20\""), std::string::npos) << voice;

  // And the host's controller 1 on that channel moves the parameter.
  Blocks blocks;
  const ParamID cc = Controller(2, 1);
  EXPECT_TRUE(PumpUntil(
      [&] {
        CParameterChanges changes;
        changes.Add(cc, 0, 1.0);
        blocks.Run(*plugin, kBlock, &changes);
        return plugin->Controller()->getParamNormalized(kOutputGain) == 1.0;
      },
      500));
}

// The name under a knob opens that control's menu; its "Control Settings..." opens the
// control's setup dialog, a tool window over the host's, whose Learn takes the controller
// the host sends. The dialog stays open: it goes with the editor.
TEST_F(VST3EditorDialogsX11Test, AControlsSetupDialogLearnsTheControllerTheHostSends) {
  std::string properties;
  bool menuShown = false;
  // "OUTPUT GAIN", where the default skin's fixed layout puts it.
  ClickAndPlay(444, 233, [&] {
    if (!user->NextMapped(true)) return;
    menuShown = true;
    Shot("editor-control-menu");
    // "MIDI Learn", "MIDI Unlearn", the greyed "Enable Automation", "Control Settings...".
    Xdotool("key Down Down Down Down Return");
    const Window dialog = user->NextMapped(false);
    if (!dialog) return;
    properties = Output("xprop -id " + std::to_string(dialog) +
                        " WM_TRANSIENT_FOR _NET_WM_WINDOW_TYPE _NET_WM_STATE WM_NAME");
    const auto [x, y] = user->Origin(dialog);
    const auto at = [&](int cx, int cy) {
      return "mousemove " + std::to_string(x + cx) + " " + std::to_string(y + cy) + " ";
    };
    // "Learn", where the default font puts it, and the host's controller 20 on channel 5 until
    // the controller box shows a number other than the one it had and than "0" (the channel
    // box beside shows that).
    Xdotool(at(210, 61) + "click 1");
    const auto box = [&](int cx) { return user->Grab(x + cx, y + 53, 24, 14); };
    const std::string before = box(136), zero = box(78);
    Blocks blocks;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (std::string now = before; (now == before || now == zero) && std::chrono::steady_clock::now() < until;
         now = box(136)) {
      CParameterChanges changes;
      changes.Add(Controller(4, 20), 0, 0.5);
      blocks.Run(*plugin, kBlock, &changes);
      user->Wait(5);
    }
    Shot("editor-control-setup");
  });
  ASSERT_TRUE(menuShown) << "the name opens the control's menu";
  char hostId[32];
  std::snprintf(hostId, sizeof hostId, "0x%lx", host->Id());
  for (const std::string& line :
       {std::string("WM_TRANSIENT_FOR(WINDOW): window id # ") + hostId,
        std::string("_NET_WM_WINDOW_TYPE(ATOM) = _NET_WM_WINDOW_TYPE_UTILITY"),
        std::string("_NET_WM_STATE_SKIP_TASKBAR"), std::string("_NET_WM_STATE_ABOVE"),
        std::string("\"OUTPUT GAIN\" - MIDI & Automation Input Settings")})
    EXPECT_NE(properties.find(line), std::string::npos) << line << " in " << properties;
  // The control's assignment is what the host sent, and the preset has its own now.
  const std::string state = State();
  EXPECT_NE(state.find("MIDIInputDefault=\"0\""), std::string::npos) << state;
  const std::string gain = Element(state, "<setting1 ");
  EXPECT_NE(gain.find("channel=\"5\""), std::string::npos) << gain;
  EXPECT_NE(gain.find("number=\"20\""), std::string::npos) << gain;
}

// At the host's content scale 2 the editor's main menu opens twice as large, and the pointer
// over its first row where that row is at twice the scale opens the presets' submenu beside it.
TEST_F(VST3EditorDialogsX11Test, AtTheHostsScaleTwoTheMainMenuIsTwiceAsLargeAndItsRowsWhereTheyShow) {
  std::pair<int, int> one{0, 0};
  ClickAndPlay(menuButton.first + 8, menuButton.second + 8, [&] {
    const Window menu = user->NextMapped(true);
    if (!menu) return;
    one = user->Size(menu);
    Xdotool("key Escape");
    user->Unmapped(menu);
  });
  ASSERT_GT(one.second, 0) << "the button opens the main menu";

  IPlugViewContentScaleSupport* scaling = nullptr;
  ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)),
            kResultOk);
  ASSERT_EQ(scaling->setContentScaleFactor(2.0f), kResultTrue);
  ASSERT_TRUE(PumpUntil([&] { return !frame->Resizes().empty(); }));
  w = frame->Resizes().back().getWidth();
  h = frame->Resizes().back().getHeight();
  host->Resize(w, h);
  std::pair<int, int> button{-1, -1};
  ASSERT_TRUE(PumpUntil([&] {
    const std::vector<std::uint32_t> pixels = host->Pixels(w, h);
    if (!pixels.empty()) button = Find(kData + "Skins/images/button_menu_2x.png", pixels, w, h);
    return button.first >= 0;
  })) << "the menu button is drawn at 2x";

  std::pair<int, int> two{0, 0};
  int submenuTop = -1000;
  ClickAndPlay(button.first + 16, button.second + 16, [&] {
    const Window menu = user->NextMapped(true);
    if (!menu) return;
    two = user->Size(menu);
    const auto [x, y] = user->Origin(menu);
    // The first row's middle at twice the scale: below the margin, half of a row 44 high.
    Xdotool("mousemove " + std::to_string(x + 60) + " " + std::to_string(y + 4 + 22));
    if (const Window submenu = user->NextMapped(true)) {
      submenuTop = user->Origin(submenu).second - y;
      user->Wait(200);
      Shot("editor-main-menu-2x");
    }
    Xdotool("key Escape Escape");
    user->Unmapped(menu);
  });
  // Hinted text is a few pixels off an exact double.
  EXPECT_NEAR(two.first, 2 * one.first, 0.05 * 2 * one.first);
  EXPECT_NEAR(two.second, 2 * one.second, 0.05 * 2 * one.second);
  // A submenu opens level with its row, a margin above: the first row's at the top.
  EXPECT_EQ(submenuTop, 0) << "the pointer is over the first row";
  scaling->setContentScaleFactor(1.0f);
  scaling->release();
}

}  // namespace
