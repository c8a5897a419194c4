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
    // The display scale is the module's: the next test's editor starts at 1 again.
    if (view && scaled) {
      IPlugViewContentScaleSupport* scaling = nullptr;
      if (view->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)) ==
          kResultOk) {
        scaling->setContentScaleFactor(1.0f);
        scaling->release();
      }
    }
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
  // The user's script on a thread of its own while this thread serves the editor.
  void Play(const std::function<void()>& script) {
    std::atomic<bool> done{false};
    std::thread player([&] {
      script();
      done = true;
    });
    PumpUntil([&] { return done.load(); }, 3000);
    player.join();
  }
  // The editor at the host's content scale, redrawn in a window of its new size.
  void AtScale(int scale) {
    if (scale == 1) return;
    scaled = true;
    IPlugViewContentScaleSupport* scaling = nullptr;
    ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)),
              kResultOk);
    ASSERT_EQ(scaling->setContentScaleFactor(float(scale)), kResultTrue);
    scaling->release();
    ASSERT_TRUE(PumpUntil([&] { return !frame->Resizes().empty(); }));
    w = frame->Resizes().back().getWidth();
    h = frame->Resizes().back().getHeight();
    host->Resize(w, h);
    const std::string picture = kData + "Skins/images/button_menu_" + std::to_string(scale) + "x.png";
    menuButton = {-1, -1};
    ASSERT_TRUE(PumpUntil([&] {
      const std::vector<std::uint32_t> pixels = host->Pixels(w, h);
      if (!pixels.empty()) menuButton = Find(picture, pixels, w, h);
      return menuButton.first >= 0;
    })) << "the menu button is drawn at "
        << scale << "x";
  }
  // Where the window stands on the screen, and its size.
  struct Box {
    int x = 0, y = 0, w = 0, h = 0;
  };
  Box BoxOf(Window window) {
    const auto [x, y] = user->Origin(window);
    const auto [width, height] = user->Size(window);
    return {x, y, width, height};
  }
  static std::string MoveTo(int x, int y) {
    return "mousemove " + std::to_string(x) + " " + std::to_string(y) + " ";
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
  bool scaled = false;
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
        // "Ok", where the dialog's layout puts it: left of "Cancel" in the bottom right corner.
        Xdotool(at(user->Size(dialog).first - 123, 561) + "click 1");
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

// Chosen with the mouse from the main menu, Global Settings takes the keyboard as it opens: the
// user's Escape closes it at once, with no click into it first and no window manager.
TEST_F(VST3EditorDialogsX11Test, GlobalSettingsChosenWithTheMouseClosesOnEscapeAtOnce) {
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    ASSERT_NO_FATAL_FAILURE(AtScale(scale));
    bool menuShown = false, focused = false, closed = false;
    std::string title;
    ClickAndPlay(menuButton.first + 8 * scale, menuButton.second + 8 * scale, [&] {
      const Window menu = user->NextMapped(true);
      if (!menu) return;
      menuShown = true;
      // From the bottom: the margin, "About", a separator, "Global Settings...".
      const Box box = BoxOf(menu);
      const int margin = 2 * scale, separator = 7 * scale, row = (box.h - 2 * margin - 3 * separator) / 7;
      Xdotool(MoveTo(box.x + box.w / 2, box.y + box.h - margin - row - separator - row / 2) + "click 1");
      const Window dialog = user->NextMapped(false);
      if (!dialog) return;
      title = user->Title(dialog);
      focused = user->Focused(dialog, 3000);
      Shot(scale == 1 ? "global-settings-by-click" : "global-settings-by-click-2x");
      Xdotool("key Escape");
      closed = user->Unmapped(dialog, 3000);
    });
    ASSERT_TRUE(menuShown) << "the button opens the main menu";
    EXPECT_NE(title.find("Global Settings"), std::string::npos) << title;
    EXPECT_TRUE(focused) << "the dialog takes the keyboard as it opens";
    EXPECT_TRUE(closed) << "Escape closes it at once";
  }
}

// A control's setup dialog chosen with the mouse from the control's menu opens over the editor,
// inside the screen, with the keyboard: Escape closes it at once, and the editor has the
// keyboard again.
TEST_F(VST3EditorDialogsX11Test, AControlsSetupDialogChosenWithTheMouseOpensOverTheEditorAndClosesOnEscape) {
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    ASSERT_NO_FATAL_FAILURE(AtScale(scale));
    bool menuShown = false, focused = false, closed = false, editorFocused = false;
    Box placed;
    // "OUTPUT GAIN", where the default skin's fixed layout puts it.
    ClickAndPlay(444 * scale, 233 * scale, [&] {
      const Window menu = user->NextMapped(true);
      if (!menu) return;
      menuShown = true;
      // "MIDI Learn", "MIDI Unlearn", "Enable Automation", "Control Settings...", "All Controls
      // Settings...": the fourth row.
      const Box box = BoxOf(menu);
      const int margin = 2 * scale, row = (box.h - 2 * margin) / 5;
      Xdotool(MoveTo(box.x + box.w / 2, box.y + margin + 3 * row + row / 2) + "click 1");
      const Window dialog = user->NextMapped(false);
      if (!dialog) return;
      placed = BoxOf(dialog);
      focused = user->Focused(dialog, 3000);
      Shot(scale == 1 ? "control-setup-by-click" : "control-setup-by-click-2x");
      Xdotool("key Escape");
      closed = user->Unmapped(dialog, 3000);
      editorFocused = closed && user->Focused(host->Id(), 3000);
    });
    ASSERT_TRUE(menuShown) << "the name opens the control's menu";
    EXPECT_TRUE(focused) << "the dialog takes the keyboard as it opens";
    EXPECT_TRUE(closed) << "Escape closes it at once";
    EXPECT_TRUE(editorFocused) << "the editor has the keyboard again";
    const Box editor = BoxOf(host->Id());
    EXPECT_GE(placed.x, editor.x);
    EXPECT_GE(placed.y, editor.y);
    EXPECT_LE(placed.x + placed.w, editor.x + editor.w) << "the dialog does not run past the editor";
    EXPECT_LE(placed.y + placed.h, editor.y + editor.h);
  }
}

// A value typed into the knob's fine-edit dialog and Enter: the dialog goes, and the next key
// (an arrow) reaches the knob without a click into the editor first.
TEST_F(VST3EditorDialogsX11Test, AfterTheFineEditDialogTheNextKeyReachesTheKnob) {
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    ASSERT_NO_FATAL_FAILURE(AtScale(scale));
    IEditController* controller = plugin->Controller();
    const double before = controller->getParamNormalized(kOutputGain);
    bool opened = false, typed = false;
    Play([&] {
      // A double click on the output gain's knob, above its name.
      Xdotool("mousemove --window " + std::to_string(host->Id()) + " " + std::to_string(444 * scale) + " " +
              std::to_string(268 * scale) + " click --repeat 2 --delay 60 1");
      const Window dialog = user->NextMapped(false);
      if (!dialog) return;
      opened = user->Focused(dialog, 3000);
      Shot(scale == 1 ? "fine-edit" : "fine-edit-2x");
      Xdotool(std::string("type -- ") + (scale == 1 ? "-12" : "-3"));
      Xdotool("key Return");
      typed = user->Unmapped(dialog, 3000);
    });
    ASSERT_TRUE(opened) << "a double click opens the fine-edit dialog with the keyboard";
    ASSERT_TRUE(typed) << "Enter closes it";
    ASSERT_TRUE(PumpUntil([&] { return controller->getParamNormalized(kOutputGain) != before; }))
        << "the typed value is set";
    const double typedValue = controller->getParamNormalized(kOutputGain);
    Xdotool("key Up");
    EXPECT_TRUE(PumpUntil([&] { return controller->getParamNormalized(kOutputGain) > typedValue; }))
        << "the arrow key reaches the knob";
  }
}

// The header's Undo and Redo icons show whether there is anything to undo or redo: dimmed in a
// new editor, Undo whole once an edit was made (its picture then shows as drawn).
TEST_F(VST3EditorDialogsX11Test, TheUndoAndRedoIconsShowWhetherThereIsAnythingToTakeBack) {
  const auto shown = [&](const char* picture) {
    return Find(kData + "Skins/images/" + picture + "_1x.png", host->Pixels(w, h), w, h).first >= 0;
  };
  EXPECT_FALSE(shown("button_undo")) << "nothing to undo: dimmed";
  EXPECT_FALSE(shown("button_redo")) << "nothing to redo: dimmed";
  Shot("undo-redo-dimmed");
  // An edit through the knob's keys: a click gives it the keyboard, the arrow steps it.
  Xdotool("mousemove --window " + std::to_string(host->Id()) + " 444 268 click 1");
  PumpUntil([] { return false; }, 20);
  Xdotool("key Up");
  EXPECT_TRUE(PumpUntil([&] { return shown("button_undo"); }, 1000)) << "an edit to undo: whole";
  EXPECT_FALSE(shown("button_redo"));
  Shot("undo-lit");
}

// Enter on the focused "Main menu" button, with the pointer far outside the editor, opens the
// menu at the button; a click opens it at the pointer.
TEST_F(VST3EditorDialogsX11Test, EnterOnTheMainMenuButtonOpensTheMenuAtTheButton) {
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    ASSERT_NO_FATAL_FAILURE(AtScale(scale));
    cairo_surface_t* image = cairo_image_surface_create_from_png(
        (kData + "Skins/images/button_menu_" + std::to_string(scale) + "x.png").c_str());
    const int middleX = menuButton.first + cairo_image_surface_get_width(image) / 2;
    const int middleY = menuButton.second + cairo_image_surface_get_height(image) / 2;
    cairo_surface_destroy(image);
    const Box editor = BoxOf(host->Id());
    std::pair<int, int> clicked{-1, -1}, entered{-1, -1};
    // The click gives the button the keyboard; its menu opens at the pointer.
    ClickAndPlay(menuButton.first + 3 * scale, menuButton.second + 3 * scale, [&] {
      const Window menu = user->NextMapped(true);
      if (!menu) return;
      clicked = user->Origin(menu);
      Xdotool("key Escape");
      user->Unmapped(menu);
      Xdotool(MoveTo(editor.x + editor.w + 100, editor.y + editor.h + 100) + "key Return");
      const Window again = user->NextMapped(true);
      if (!again) return;
      entered = user->Origin(again);
      Shot(scale == 1 ? "main-menu-by-enter" : "main-menu-by-enter-2x");
      Xdotool("key Escape");
      user->Unmapped(again);
    });
    EXPECT_EQ(clicked, std::make_pair(editor.x + menuButton.first + 3 * scale,
                                      editor.y + menuButton.second + 3 * scale))
        << "a click's menu opens at the pointer";
    EXPECT_EQ(entered, std::make_pair(editor.x + middleX, editor.y + middleY))
        << "Enter's menu opens at the button";
  }
}

// A factory preset chosen from the presets field: the host hears an edit of each parameter the
// preset changes, begun with its change, and nothing of those it leaves as they were (Bypass
// among them).
TEST_F(VST3EditorDialogsX11Test, APresetLoadIsAnEditOnlyOfTheParametersItChanges) {
  IEditController* controller = plugin->Controller();
  std::vector<ParamValue> before;
  for (ParamID id = 0; id < ParamID(kInputs); ++id) before.push_back(controller->getParamNormalized(id));
  plugin->Handler().ClearCalls();
  bool shown = false;
  // The presets field, where the default skin's fixed layout puts it.
  ClickAndPlay(300, 28, [&] {
    const Window menu = user->NextMapped(true);
    if (!menu) return;
    // The factory presets' submenu, its second preset.
    Xdotool("key Down Right");
    shown = user->NextMapped(true) != 0;
    Xdotool(shown ? "key Down Return" : "key Escape");
    user->Unmapped(menu);
  });
  ASSERT_TRUE(shown) << "the factory presets' submenu opens";
  PumpUntil([] { return false; }, 20);
  int changed = 0;
  for (ParamID id = 0; id < ParamID(kInputs); ++id) {
    SCOPED_TRACE(id);
    // The parameter's calls as the host saw them: "b" a begin, "p" a perform, "e" an end.
    std::string calls;
    for (const auto& call : plugin->Handler().Calls())
      if (call.id == id && call.kind <= VST3TestHost::CComponentHandler::kEnd)
        calls += call.kind == VST3TestHost::CComponentHandler::kBegin     ? "b"
                 : call.kind == VST3TestHost::CComponentHandler::kPerform ? "p"
                                                                          : "e";
    const bool moved = controller->getParamNormalized(id) != before[std::size_t(id)];
    changed += moved;
    if (moved)
      EXPECT_TRUE(calls.empty() || calls == "bpe") << "one edit with its change: " << calls;
    else
      EXPECT_EQ(calls, "") << "a parameter the preset leaves as it was reaches the host not at all";
  }
  EXPECT_GT(changed, 0) << "the preset changes something";
}

}  // namespace
