// The bundle's editor through the life cycles hosts give its VST3 view: opened once; closed (the
// view released) and a new view opened; twenty such cycles while audio runs; removed and attached
// again; closed while a dialog is open; released while its next frame's paint waits; opened at a display
// scale of 2, closed and opened again; the host's window destroyed before `removed`. Each ends with the
// editor used as a musician uses it, through real X input: a knob dragged and a switch clicked reach the
// host, the presets field shows the current preset and its menu loads one from the factory presets' submenu,
// host automation moves the knob, and the main menu opens; the field marks the preset from a drag until the
// next preset loads.
#include <functional>
#include <string>
#include <vector>

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "testing/vst3/VST3TestFrame.h"
#include "testing/vst3/VST3TestWindow.h"
#include "tests/adapters/vst3/VST3BundleFixture.h"
#include "tests/adapters/vst3/x11/SkinPictures.h"

// After the test framework: X's macros clash with its names.
#include "tests/adapters/EditorUser.h"
#include "tests/adapters/vst3/x11/VST3EditorUser.h"

using namespace VST3BundleTesting;

// Apart from the other files' helpers, which the unity build puts beside these.
namespace EditorLife {

using EditorUse::Control;
using EditorUse::Crop;
using EditorUse::Edits;
using EditorUse::Place;

class VST3EditorLifeX11Test : public VST3BundleTest, public CVST3EditorUser {
 protected:
  void SetUp() override {
    plugin = NewPlugin();
    ASSERT_TRUE(plugin && plugin->Start(kRate, kBlock));
  }
  void TearDown() override {
    audio.Stop();
    Release();
    plugin.reset();
  }

  // A new view and frame, attached to a new host window of the view's size, drawn.
  void OpenView(float scale = 1.0f) {
    view = plugin->Controller()->createView(ViewType::kEditor);
    ASSERT_NE(view, nullptr);
    frame = new VST3TestHost::CPlugFrame();
    // As hosts do for each view: the module keeps the last scale a host gave.
    SetScale(scale);
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    ASSERT_EQ(view->setFrame(frame), kResultOk);
    width = size.getWidth(), height = size.getHeight();
    host = std::make_unique<CHostWindow>(width, height);
    ASSERT_TRUE(host->IsOpen());
    Attach();
  }
  void Attach() {
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(host->Id()), kPlatformTypeX11EmbedWindowID), kResultOk);
    ASSERT_TRUE(WaitDrawn()) << "the editor paints its window";
  }
  void SetScale(float scale) {
    IPlugViewContentScaleSupport* scaling = nullptr;
    ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scaling)),
              kResultOk);
    EXPECT_EQ(scaling->setContentScaleFactor(scale), kResultTrue);
    scaling->release();
  }
  void Open() override { OpenView(openScale); }
  void Close() override { Release(); }
  // What a host does when the user closes its plug-in window.
  void Release() {
    if (host && view) RememberPresetsField();
    ReleaseView();
  }
  void StartAudio() override {
    audio.Start([this, blocks = std::make_shared<Blocks>()] { blocks->Run(*plugin, kBlock); },
                std::chrono::microseconds(1000000LL * kBlock / 48000));
  }

  Window OpenControlSettings(X11Testing::CUser& user);
  void ExpectControlSettingsWork();
  void ExpectSettingsDialogWorks();
  void CyclesWhileAudioRuns(float scale, const char* picture);
  void ExpectModifiedMarkFollowsEdits(const std::string& name);

  float openScale = 1.0f;  // the scale Open gives each new view
  EditorUse::CPacedAudio audio;
};

// A preset chosen, the host's automation, a knob dragged, another preset chosen: the field marks
// the preset from the drag (the musician's edit, not the host's) until the next preset loads.
void VST3EditorLifeX11Test::ExpectModifiedMarkFollowsEdits(const std::string& name) {
  const Place field = Find(Picture("menu_field"), 0.6, 0, height / 8);
  ASSERT_TRUE(field.Found()) << "the presets field is drawn";
  const std::vector<std::uint32_t> before = Crop(Pixels(), width, field);
  ASSERT_TRUE(ChooseFactoryPreset(field, true, (name + "-presets-menu").c_str()).submenu)
      << "the factory presets keep to a submenu";
  ASSERT_TRUE(PumpUntil([&] { return Crop(Pixels(), width, field) != before; })) << "the preset loads";
  EXPECT_EQ(MarkPixels(field), 0) << "just loaded";
  WritePng(Pixels(), width, height, name + "-loaded.png");
  LocateKnob();
  Serve(20);
  EXPECT_EQ(MarkPixels(field), 0) << "the host's automation is no edit of the preset";
  ASSERT_NO_FATAL_FAILURE(ExpectKnobFollowsAndDrags());
  EXPECT_TRUE(PumpUntil([&] { return MarkPixels(field) > 4; })) << "the drag marks the preset";
  WritePng(Pixels(), width, height, name + "-modified.png");
  ASSERT_TRUE(ChooseFactoryPreset(field, false).submenu);
  EXPECT_TRUE(PumpUntil([&] { return MarkPixels(field) == 0; })) << "a preset chosen clears the mark";
}

TEST_F(VST3EditorLifeX11Test, OpenedOnce) {
  ASSERT_NO_FATAL_FAILURE(OpenView());
  ExpectLiveEditor("opened once");
}

TEST_F(VST3EditorLifeX11Test, ANewViewAfterTheOldOneIsReleased) {
  ASSERT_NO_FATAL_FAILURE(OpenView());
  Release();
  ASSERT_NO_FATAL_FAILURE(OpenView());
  ExpectLiveEditor("a new view");
}

// The host releases the view just after a paint, while the host's automation and the moving
// meters wait for the next frame's: the view leaves the host none of its descriptors or timers,
// and a new view paints and works.
TEST_F(VST3EditorLifeX11Test, ANewViewAfterOneReleasedWhileItsNextFrameWaited) {
  ASSERT_NO_FATAL_FAILURE(OpenView());
  LocateKnob();
  StartAudio();
  Serve(10);
  std::vector<std::uint32_t> before = Pixels();
  Automate(Control::kGain, 1.0);
  ASSERT_TRUE(PumpUntil([&] { return Pixels() != before; })) << "the knob follows the host";
  Automate(Control::kGain, 0.0);
  EXPECT_EQ(frame->TimerCount(), 0u) << "the view's work and the module's run on the loop's descriptors";
  ASSERT_EQ(view->removed(), kResultOk);
  // Our descriptors, the loop timer's among them, are no longer watched; at most the module's own
  // timer for its calls to the host comes back, with the run loop it was given.
  EXPECT_EQ(frame->HandlerCount(), 0u);
  view->setFrame(nullptr);
  view->release();
  view = nullptr;
  EXPECT_EQ(frame->HandlerCount(), 0u);
  EXPECT_LE(frame->TimerCount(), 1u);
  Release();
  ASSERT_NO_FATAL_FAILURE(OpenView());
  ExpectLiveEditor("a new view after one released with a frame waiting");
}

TEST_F(VST3EditorLifeX11Test, ThePresetsFieldMarksAnEditUntilAPresetLoads) {
  ASSERT_NO_FATAL_FAILURE(OpenView());
  ExpectModifiedMarkFollowsEdits("editor-preset-1x");
}

TEST_F(VST3EditorLifeX11Test, AtScaleTwoThePresetsFieldMarksAnEditUntilAPresetLoads) {
  ASSERT_NO_FATAL_FAILURE(OpenView(2.0f));
  ASSERT_EQ(Scale(), 2);
  ExpectModifiedMarkFollowsEdits("editor-preset-2x");
}

// Twenty windows opened and closed by the host while the audio runs, each a new view; the
// last one is pictured for looking at.
void VST3EditorLifeX11Test::CyclesWhileAudioRuns(float scale, const char* picture) {
  openScale = scale;
  ASSERT_NO_FATAL_FAILURE(OpenTwentyWhileTheAudioRuns());
  WritePng(Pixels(), width, height, picture);
  ExpectLiveEditor("the twentieth view");
  audio.Stop();
}

TEST_F(VST3EditorLifeX11Test, TwentyNewViewsWhileTheAudioRuns) {
  CyclesWhileAudioRuns(1.0f, "editor-20th-1x.png");
}

TEST_F(VST3EditorLifeX11Test, TwentyNewViewsAtScaleTwoWhileTheAudioRuns) {
  CyclesWhileAudioRuns(2.0f, "editor-20th-2x.png");
}

TEST_F(VST3EditorLifeX11Test, RemovedAndAttachedAgainInTheSameView) {
  ASSERT_NO_FATAL_FAILURE(OpenView());
  ASSERT_EQ(view->removed(), kResultOk);
  Attach();
  ExpectLiveEditor("attached again");
}

TEST_F(VST3EditorLifeX11Test, OpenedAtScaleTwoClosedAndOpenedAgain) {
  ASSERT_NO_FATAL_FAILURE(OpenView(2.0f));
  ASSERT_EQ(Scale(), 2);
  ExpectLiveEditor("at scale two");
  Release();
  ASSERT_NO_FATAL_FAILURE(OpenView(2.0f));
  ASSERT_EQ(Scale(), 2);
  ExpectLiveEditor("again at scale two");
}

// The host destroys its window (the editor's goes with it) before it tells the view, and asks
// the size before the editor heard; then the user opens the plug-in's window again.
TEST_F(VST3EditorLifeX11Test, TheHostsWindowDestroyedBeforeRemoved) {
  ASSERT_NO_FATAL_FAILURE(OpenView());
  host->Destroy();
  ViewRect size;
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_EQ(size.getWidth(), width) << "the size asked while the editor's window is gone unheard";
  EXPECT_EQ(size.getHeight(), height);
  Serve(20);
  Release();
  ASSERT_NO_FATAL_FAILURE(OpenView());
  ExpectLiveEditor("after the host's window went");
}

// The About box is open, modal, when the host closes its window: the box goes with the editor
// and the host's thread is given back; the next window opens as the first did.
TEST_F(VST3EditorLifeX11Test, ClosedWhileADialogIsOpen) {
  ASSERT_NO_FATAL_FAILURE(OpenView());
  const auto [opened, closed] = WithDialogOpen("button_about", [&](Window) { host->Destroy(); });
  EXPECT_TRUE(opened) << "the About box opened";
  EXPECT_TRUE(closed) << "it goes with the editor";
  Release();
  ASSERT_NO_FATAL_FAILURE(OpenView());
  ExpectLiveEditor("after the dialog went with the window");
}

// Twelve round trips of the host's display scale to 2 and back, each a reload of the skin, and
// the editor still works as the first did.
TEST_F(VST3EditorLifeX11Test, TwelveScaleRoundTrips) {
  ASSERT_NO_FATAL_FAILURE(OpenView());
  const int oneWidth = width, oneHeight = height;
  for (int trip = 0; trip < 12; ++trip) {
    SCOPED_TRACE(trip);
    for (const float scale : {2.0f, 1.0f}) {
      const std::size_t asked = frame->Resizes().size();
      SetScale(scale);
      // A reload takes a while on a loaded machine.
      ASSERT_TRUE(PumpUntil([&] { return frame->Resizes().size() > asked; }, 2000)) << "the frame is asked";
      width = frame->Resizes().back().getWidth(), height = frame->Resizes().back().getHeight();
      host->Resize(width, height);
      ASSERT_TRUE(WaitDrawn());
    }
  }
  EXPECT_EQ(width, oneWidth);
  EXPECT_EQ(height, oneHeight);
  ExpectLiveEditor("after twelve scale round trips");
}

}  // namespace EditorLife

namespace EditorLife {

// OUTPUT GAIN's settings window, opened from the menu its name opens: a window of its own the
// host's loop serves, open until closed. Its window, 0 when it did not open.
Window VST3EditorLifeX11Test::OpenControlSettings(X11Testing::CUser& user) {
  Window window = 0;
  // "OUTPUT GAIN", where the default skin's fixed layout puts it.
  ClickAndPlay(444 * Scale(), 233 * Scale(), [&] {
    if (!user.NextMapped(true)) return;
    // "MIDI Learn", "MIDI Unlearn", the greyed "Enable Automation", "Control Settings...".
    EditorUse::Xdotool("key Down Down Down Down Return");
    window = user.NextMapped(false);
  });
  return window;
}

// The window opens, takes the keyboard once clicked, and Escape closes it.
void VST3EditorLifeX11Test::ExpectControlSettingsWork() {
  X11Testing::CUser user;
  const Window window = OpenControlSettings(user);
  ASSERT_NE(window, 0u) << "the control's settings window opens";
  // Into its margin, as a user gives a window the keyboard.
  const auto [x, y] = user.Origin(window);
  EditorUse::Xdotool("mousemove " + std::to_string(x + 4) + " " + std::to_string(y + 4) + " click 1");
  ASSERT_TRUE(PumpUntil([&] { return user.Focused(window, 10); }, 100)) << "it takes the keyboard";
  EditorUse::Xdotool("key Escape");
  EXPECT_TRUE(PumpUntil([&] { return user.Unmapped(window, 10); }, 1000)) << "Escape closes it";
}

// The settings button opens the settings dialog, which takes the keyboard once clicked, and
// Escape closes it (else it is destroyed, so that the test goes on).
void VST3EditorLifeX11Test::ExpectSettingsDialogWorks() {
  X11Testing::CUser user;
  bool focused = false, escaped = false;
  const auto [opened, closed] = WithDialogOpen("button_settings", [&](Window dialog) {
    const auto [x, y] = user.Origin(dialog);
    // The first tab's header.
    EditorUse::Xdotool("mousemove " + std::to_string(x + 20 * Scale()) + " " +
                       std::to_string(y + 12 * Scale()) + " click 1");
    focused = user.Focused(dialog);
    EditorUse::Xdotool("key Escape");
    escaped = user.Unmapped(dialog);
    if (!escaped) EditorUse::Xdotool("windowclose " + std::to_string(dialog));
  });
  EXPECT_TRUE(opened) << "the settings button opens the dialog";
  EXPECT_TRUE(focused) << "it takes the keyboard";
  EXPECT_TRUE(escaped) << "Escape closes it";
  EXPECT_TRUE(closed);
}

// The settings dialog is open, modal, when the host destroys its window: it goes with the
// editor, and the next view's settings dialog and editor work as the first did.
TEST_F(VST3EditorLifeX11Test, TheHostsWindowDestroyedWhileTheSettingsDialogIsOpen) {
  ASSERT_NO_FATAL_FAILURE(OpenView());
  const auto [opened, closed] = WithDialogOpen("button_settings", [&](Window) { host->Destroy(); });
  EXPECT_TRUE(opened) << "the settings dialog opened";
  EXPECT_TRUE(closed) << "it goes with the editor";
  Release();
  ASSERT_NO_FATAL_FAILURE(OpenView());
  ASSERT_NO_FATAL_FAILURE(ExpectSettingsDialogWorks());
  ExpectLiveEditor("after the settings dialog went with the window");
}

// A control's settings window stays open beside the editor: the host releasing the view, or
// destroying its window first, takes it away; in the next view it opens and works again.
TEST_F(VST3EditorLifeX11Test, TheViewReleasedWhileAControlsSettingsWindowIsOpen) {
  for (const bool destroyedFirst : {false, true}) {
    SCOPED_TRACE(destroyedFirst ? "the host's window destroyed first" : "the view released");
    ASSERT_NO_FATAL_FAILURE(OpenView());
    X11Testing::CUser user;
    const Window window = OpenControlSettings(user);
    ASSERT_NE(window, 0u) << "the control's settings window opens";
    if (destroyedFirst) {
      host->Destroy();
      Serve(20);
    }
    Release();
    EXPECT_TRUE(user.Unmapped(window)) << "it goes with the editor";
    ASSERT_NO_FATAL_FAILURE(OpenView());
    ASSERT_NO_FATAL_FAILURE(ExpectControlSettingsWork());
    ExpectLiveEditor("after the control's settings window went with the view");
    Release();
  }
}

// What a window manager sends when the user clicks a window's close box.
void SendDeleteWindow(Window window) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XCloseDisplay(display);
}

// After a control's settings window closes, by Escape or by its close box, one click on the
// settings button opens the settings dialog.
TEST_F(VST3EditorLifeX11Test, AfterAControlsSettingsWindowClosesOneClickOpensTheSettings) {
  ASSERT_NO_FATAL_FAILURE(OpenView());
  ASSERT_NO_FATAL_FAILURE(ExpectControlSettingsWork());
  ASSERT_NO_FATAL_FAILURE(ExpectSettingsDialogWorks());
  X11Testing::CUser user;
  const Window window = OpenControlSettings(user);
  ASSERT_NE(window, 0u) << "the control's settings window opens";
  SendDeleteWindow(window);
  ASSERT_TRUE(PumpUntil([&] { return user.Unmapped(window, 10); }, 1000)) << "the close box closes it";
  ExpectSettingsDialogWorks();
}

}  // namespace EditorLife
