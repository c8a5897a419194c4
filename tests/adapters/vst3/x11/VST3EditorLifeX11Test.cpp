// The bundle's editor through the life cycles hosts give its VST3 view: opened once; closed (the
// view released) and a new view opened; twenty such cycles while audio runs; removed and attached
// again; closed while a dialog is open; opened at a display scale of 2, closed and opened again;
// the host's window destroyed before `removed`. Each ends with the editor used as a musician uses
// it, through real X input: a knob dragged and a switch clicked reach the host, the presets field
// shows the current preset and its menu loads one from the factory presets' submenu, host
// automation moves the knob, and the main menu opens; the field marks the preset from a drag until
// the next preset loads.
#include <cairo.h>
#include <poll.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "testing/vst3/VST3TestFrame.h"
#include "testing/vst3/VST3TestWindow.h"
#include "tests/adapters/vst3/VST3BundleFixture.h"
#include "tests/adapters/vst3/x11/SkinPictures.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>

#include "tests/adapters/X11User.h"

using namespace VST3BundleTesting;

// Apart from the other files' helpers, which the unity build puts beside these.
namespace EditorLife {

struct Place {
  int x = -1, y = -1, w = 0, h = 0;
  // Of the picture's opaque pixels looked at, those the window shows otherwise (text over it).
  int differing = 0;
  bool Found() const { return x >= 0; }
  int CenterX() const { return x + w / 2; }
  int CenterY() const { return y + h / 2; }
};

// Where the picture's opaque pixels best match the window's within the rows [top, bottom): the
// place where most of them are the same (text drawn over a field leaves the rest).
// A picture of several frames stacked (a switch's states) is looked for by its first.
Place FindPicture(const std::string& name, const std::vector<std::uint32_t>& pixels, int width, int height,
                  int top = 0, int bottom = -1, double needed = 0.6, int frames = 1, int frame = 0) {
  cairo_surface_t* image = cairo_image_surface_create_from_png(SkinPicture(name).c_str());
  Place best;
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS || pixels.empty()) {
    cairo_surface_destroy(image);
    return best;
  }
  const int w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image) / frames;
  const int stride = cairo_image_surface_get_stride(image) / 4;
  const auto* data = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image)) +
                     std::ptrdiff_t(frame) * h * stride;
  std::vector<std::pair<int, std::uint32_t>> opaque;
  for (int y = 0; y < h; y += 2)
    for (int x = 0; x < w; x += 2)
      if ((data[y * stride + x] >> 24) == 0xFF)
        opaque.emplace_back(y * width + x, data[y * stride + x] & 0xFFFFFF);
  cairo_surface_destroy(image);
  if (bottom < 0) bottom = height;
  std::size_t bestCount = std::size_t(double(opaque.size()) * needed);
  for (int oy = top; oy + h <= bottom; ++oy)
    for (int ox = 0; ox + w <= width; ++ox) {
      std::size_t same = 0, missed = 0;
      // A place that cannot beat the best so far is left at once.
      const std::size_t allowed = opaque.size() - bestCount;
      for (const auto& [at, colour] : opaque) {
        if (pixels[std::size_t(oy * width + ox + at)] == colour) {
          ++same;
        } else if (++missed >= allowed) {
          break;
        }
      }
      if (same > bestCount) bestCount = same, best = {ox, oy, w, h, int(opaque.size() - same)};
    }
  return best;
}

std::vector<std::uint32_t> Crop(const std::vector<std::uint32_t>& pixels, int width, const Place& place) {
  std::vector<std::uint32_t> out;
  if (pixels.empty() || !place.Found()) return out;
  for (int y = place.y; y < place.y + place.h; ++y)
    out.insert(out.end(), pixels.begin() + y * width + place.x,
               pixels.begin() + y * width + place.x + place.w);
  return out;
}

void Shot(const char* name) {
  if (const char* dir = std::getenv("WEXEL_SCREENSHOT_DIR"))
    std::system(("import -window root '" + std::string(dir) + "/" + name + ".png'").c_str());
}

bool Xdotool(const std::string& arguments) {
  return std::system(("xdotool " + arguments + " >/dev/null").c_str()) == 0;
}

using X11Testing::CUser;

class VST3EditorLifeX11Test : public VST3BundleTest {
 protected:
  void SetUp() override {
    plugin = NewPlugin();
    ASSERT_TRUE(plugin && plugin->Start(kRate, kBlock));
  }
  void TearDown() override {
    StopAudio();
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
  int Scale() const { return width > 1000 ? 2 : 1; }
  // The menu button drawn: the skin's pictures are in place.
  bool WaitDrawn() {
    return PumpUntil([&] { return Find(Picture("button_menu"), 0.95, 0, height / 8).Found(); }, 1000);
  }
  // What a host does when the user closes its plug-in window.
  void Release() {
    if (host && view) {
      const std::vector<std::uint32_t> pixels = Pixels();
      const Place field = FindPicture(Picture("menu_field"), pixels, width, height, 0, height / 8);
      if (field.Found()) fieldBefore[Scale()] = Crop(pixels, width, field);
    }
    if (view) {
      view->removed();
      view->setFrame(nullptr);
      view->release();
    }
    view = nullptr;
    if (frame) frame->release();
    frame = nullptr;
    host.reset();
  }
  bool PumpUntil(const std::function<bool()>& done, int rounds = 300) {
    return frame->PollUntil(done, rounds);
  }
  void Serve(int rounds = 5) {
    PumpUntil([] { return false; }, rounds);
  }
  std::vector<std::uint32_t> Pixels() { return host->Pixels(width, height); }
  Place Find(const std::string& picture, double needed = 0.6, int top = 0, int bottom = -1, int frames = 1,
             int frame = 0) {
    return FindPicture(picture, Pixels(), width, height, top, bottom, needed, frames, frame);
  }
  std::string Picture(const char* name) const {
    return std::string("images/") + name + "_" + std::to_string(Scale()) + "x.png";
  }
  void Pointer(const std::string& action) {
    ASSERT_TRUE(Xdotool(action)) << action;
    Serve();
  }
  // A click into the editor while the script plays the user on a thread of its own; this thread
  // serves the editor and the loops of its menus meanwhile.
  void ClickAndPlay(int x, int y, const std::function<void()>& script) {
    X11Testing::ClickAndPlay(host->Id(), x, y, script,
                             [&](const std::function<bool()>& done) { return PumpUntil(done, 3000); });
  }
  // The edits the host heard for one parameter since the calls were cleared.
  struct Edits {
    int begins = 0, performs = 0, ends = 0, others = 0;
  };
  Edits EditsOf(ParamID id) {
    Edits edits;
    for (const auto& call : plugin->Handler().Calls()) {
      if (call.kind != CComponentHandler::kBegin && call.kind != CComponentHandler::kPerform &&
          call.kind != CComponentHandler::kEnd)
        continue;
      if (call.id != id) {
        ++edits.others;
        continue;
      }
      edits.begins += call.kind == CComponentHandler::kBegin;
      edits.performs += call.kind == CComponentHandler::kPerform;
      edits.ends += call.kind == CComponentHandler::kEnd;
    }
    return edits;
  }

  // Audio blocks on a thread of their own, paced at real time, until stopped.
  void StartAudio() {
    m_audioOn = true;
    m_audio = std::thread([this] {
      Blocks blocks;
      auto next = std::chrono::steady_clock::now();
      while (m_audioOn) {
        blocks.Run(*plugin, kBlock);
        next += std::chrono::microseconds(1000000LL * kBlock / 48000);
        std::this_thread::sleep_until(next);
      }
    });
  }
  void StopAudio() {
    m_audioOn = false;
    if (m_audio.joinable()) m_audio.join();
  }

  void ExpectLiveEditor(const std::string& cycle);
  void CyclesWhileAudioRuns(float scale, const char* picture);
  Place LocateKnob();
  void ExpectKnobFollowsAndDrags();
  void ExpectSwitchClicks();
  void ExpectMainMenuOpens();
  void ExpectPresetsFieldAndMenu();
  struct Shown {
    bool menu = false, submenu = false;
  };
  Shown ChooseFactoryPreset(const Place& field, bool second, const char* shot = nullptr);
  int MarkPixels(const Place& field);
  void ExpectModifiedMarkFollowsEdits(const std::string& name);

  std::unique_ptr<CPlugin> plugin;
  IPlugView* view = nullptr;
  VST3TestHost::CPlugFrame* frame = nullptr;
  std::unique_ptr<CHostWindow> host;
  int width = 0, height = 0;
  // What the presets field showed when the last window closed, for each scale.
  std::map<int, std::vector<std::uint32_t>> fieldBefore;
  int presetLoads = 0;
  std::map<int, Place> knobs;
  std::thread m_audio;
  std::atomic<bool> m_audioOn{false};
};

// Where the output gain's knob is drawn: what changes between the ends of its parameter, found
// once for each scale before any audio runs (the meters move with it).
Place VST3EditorLifeX11Test::LocateKnob() {
  if (knobs.count(Scale())) return knobs[Scale()];
  IEditController* controller = plugin->Controller();
  const auto automate = [&](ParamValue value, const std::vector<std::uint32_t>& before) {
    controller->setParamNormalized(kOutputGain, value);
    std::vector<std::uint32_t> after;
    PumpUntil([&] {
      after = Pixels();
      return after != before;
    });
    return after;
  };
  // Twice over: what changes once on its own meanwhile (the latency text) is left out.
  const std::vector<std::uint32_t> top = automate(1.0, Pixels());
  const std::vector<std::uint32_t> bottom = automate(0.0, top);
  const std::vector<std::uint32_t> top2 = automate(1.0, bottom);
  const std::vector<std::uint32_t> bottom2 = automate(0.0, top2);
  int left = width, right = -1, upper = height, lower = -1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (const std::size_t at = std::size_t(y * width + x);
          top[at] != bottom[at] && top[at] == top2[at] && bottom[at] == bottom2[at])
        left = std::min(left, x), right = std::max(right, x), upper = std::min(upper, y),
        lower = std::max(lower, y);
  Place knob;
  if (right >= left) knob = {left, upper, right - left + 1, lower - upper + 1};
  return knobs[Scale()] = knob;
}

// Host automation moves the knob, and a drag on it is one edit of the parameter for the host.
void VST3EditorLifeX11Test::ExpectKnobFollowsAndDrags() {
  const Place knob = LocateKnob();
  ASSERT_TRUE(knob.Found()) << "the knob shows its parameter";
  IEditController* controller = plugin->Controller();
  const auto automate = [&](ParamValue value) {
    const std::vector<std::uint32_t> before = Crop(Pixels(), width, knob);
    controller->setParamNormalized(kOutputGain, value);
    return PumpUntil([&] { return Crop(Pixels(), width, knob) != before; });
  };
  EXPECT_TRUE(automate(controller->getParamNormalized(kOutputGain) > 0.5 ? 0.0 : 1.0))
      << "host automation moves the knob";
  ASSERT_TRUE(automate(0.0) || controller->getParamNormalized(kOutputGain) == 0.0);
  // The value text lies under the knob: the upper third of what changed is the knob.
  const int x = knob.CenterX(), y = knob.y + knob.h / 3;
  plugin->Handler().ClearCalls();
  Pointer("mousemove " + std::to_string(x) + " " + std::to_string(y));
  Pointer("mousedown 1");
  for (int step = 1; step <= 2; ++step)
    Pointer("mousemove " + std::to_string(x) + " " + std::to_string(y - 20 * step));
  Pointer("mouseup 1");
  PumpUntil([&] { return EditsOf(kOutputGain).ends > 0; }, 1000);
  const Edits edits = EditsOf(kOutputGain);
  EXPECT_EQ(edits.begins, 1) << "the knob's drag reaches the host";
  EXPECT_GT(edits.performs, 0);
  EXPECT_EQ(edits.ends, 1);
  EXPECT_GT(controller->getParamNormalized(kOutputGain), 0.0) << "dragged up from its bottom";
}

// The keyboard's mode switch, clicked, changes its parameter for the host.
void VST3EditorLifeX11Test::ExpectSwitchClicks() {
  // Off or on, whichever the preset has.
  Place button = Find(Picture("switch"), 0.95, 0, height / 2, 2, 0);
  if (!button.Found()) button = Find(Picture("switch"), 0.95, 0, height / 2, 2, 1);
  ASSERT_TRUE(button.Found()) << "the switch is drawn";
  const ParamValue before = plugin->Controller()->getParamNormalized(kKeyboardMode);
  plugin->Handler().ClearCalls();
  Pointer("mousemove " + std::to_string(button.CenterX()) + " " + std::to_string(button.CenterY()));
  Pointer("click 1");
  PumpUntil([&] { return EditsOf(kKeyboardMode).performs > 0; });
  EXPECT_GT(EditsOf(kKeyboardMode).performs, 0) << "the switch's click reaches the host";
  EXPECT_NE(plugin->Controller()->getParamNormalized(kKeyboardMode), before);
  // Back as it was: the keyboard plays the carrier again.
  Pointer("click 1");
  PumpUntil([&] { return plugin->Controller()->getParamNormalized(kKeyboardMode) == before; });
}

void VST3EditorLifeX11Test::ExpectMainMenuOpens() {
  const Place button = Find(Picture("button_menu"), 0.95, 0, height / 8);
  ASSERT_TRUE(button.Found());
  CUser user;
  bool shown = false, closed = false;
  ClickAndPlay(button.CenterX(), button.CenterY(), [&] {
    const Window menu = user.NextMapped(true);
    shown = menu != 0;
    if (!shown) return;
    Xdotool("key Escape");
    closed = user.Unmapped(menu);
  });
  EXPECT_TRUE(shown) << "the button opens the main menu";
  EXPECT_TRUE(closed);
}

// The presets field clicked, its first row (the factory presets' own submenu) opened by keys and
// the first or the second of its presets chosen; what showed of the menus.
VST3EditorLifeX11Test::Shown VST3EditorLifeX11Test::ChooseFactoryPreset(const Place& field, bool second,
                                                                        const char* shot) {
  CUser user;
  Shown shown;
  ClickAndPlay(field.CenterX(), field.CenterY(), [&] {
    const Window menu = user.NextMapped(true);
    shown.menu = menu != 0;
    if (!shown.menu) return;
    Xdotool("key Down Right");
    // Keys go to the newest pop-up once it is there.
    shown.submenu = user.NextMapped(true) != 0;
    if (shown.submenu && shot) Shot(shot);
    Xdotool(!shown.submenu ? "key Escape" : second ? "key Down Return" : "key Return");
    user.Unmapped(menu);
  });
  return shown;
}

// The accent's pixels where the presets field marks a modified preset: left of its arrow.
int VST3EditorLifeX11Test::MarkPixels(const Place& field) {
  const std::vector<std::uint32_t> pixels = Pixels();
  const int scale = Scale();
  int count = 0;
  for (int y = field.y; y < field.y + field.h; ++y)
    for (int x = field.x + 118 * scale; x < field.x + 143 * scale; ++x) {
      const std::uint32_t c = pixels[std::size_t(y * width + x)];
      const int r = int(c >> 16) & 0xFF, g = int(c >> 8) & 0xFF, b = int(c) & 0xFF;
      count += r > 120 && r > b + 60 && g > b + 20;
    }
  return count;
}

// The presets field shows what the first editor showed, and its menu loads another preset,
// whose name the field then shows.
void VST3EditorLifeX11Test::ExpectPresetsFieldAndMenu() {
  const Place field = Find(Picture("menu_field"), 0.6, 0, height / 8);
  ASSERT_TRUE(field.Found()) << "the presets field is drawn";
  const std::vector<std::uint32_t> shown = Crop(Pixels(), width, field);
  if (fieldBefore.count(Scale())) {
    EXPECT_EQ(shown, fieldBefore[Scale()])
        << "the presets field shows what it showed before the window closed";
  }
  EXPECT_GT(field.differing, 20) << "a name shows in the presets field";
  const Shown menus = ChooseFactoryPreset(field, ++presetLoads % 2 == 1);
  ASSERT_TRUE(menus.menu) << "the presets field opens its menu";
  ASSERT_TRUE(menus.submenu) << "the factory presets keep to a submenu";
  EXPECT_TRUE(PumpUntil([&] { return Crop(Pixels(), width, field) != shown; }))
      << "the chosen preset's name shows in the field";
}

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

void VST3EditorLifeX11Test::ExpectLiveEditor(const std::string& cycle) {
  SCOPED_TRACE(cycle);
  // Away from the controls: nothing shows a hover.
  Pointer("mousemove --window " + std::to_string(host->Id()) + " " + std::to_string(width - 2) + " " +
          std::to_string(height - 2));
  ASSERT_NO_FATAL_FAILURE(ExpectPresetsFieldAndMenu());
  ASSERT_NO_FATAL_FAILURE(ExpectKnobFollowsAndDrags());
  ASSERT_NO_FATAL_FAILURE(ExpectSwitchClicks());
  ASSERT_NO_FATAL_FAILURE(ExpectMainMenuOpens());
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
  ASSERT_NO_FATAL_FAILURE(OpenView(scale));
  LocateKnob();
  Release();
  StartAudio();
  for (int cycle = 0; cycle < 20; ++cycle) {
    SCOPED_TRACE(cycle);
    ASSERT_NO_FATAL_FAILURE(OpenView(scale));
    if (cycle < 19) Release();
  }
  Pointer("mousemove --window " + std::to_string(host->Id()) + " " + std::to_string(width - 2) + " " +
          std::to_string(height - 2));
  WritePng(Pixels(), width, height, picture);
  ExpectLiveEditor("the twentieth view");
  StopAudio();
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

// The host destroys its window (the editor's goes with it) before it tells the view; then the
// user opens the plug-in's window again.
TEST_F(VST3EditorLifeX11Test, TheHostsWindowDestroyedBeforeRemoved) {
  ASSERT_NO_FATAL_FAILURE(OpenView());
  host->Destroy();
  Serve(20);
  Release();
  ASSERT_NO_FATAL_FAILURE(OpenView());
  ExpectLiveEditor("after the host's window went");
}

// The About box is open, modal, when the host closes its window: the box goes with the editor
// and the host's thread is given back; the next window opens as the first did.
TEST_F(VST3EditorLifeX11Test, ClosedWhileADialogIsOpen) {
  ASSERT_NO_FATAL_FAILURE(OpenView());
  const Place about = Find(Picture("button_about"), 0.95, 0, height / 8);
  ASSERT_TRUE(about.Found());
  CUser user;
  bool opened = false, closed = false;
  ClickAndPlay(about.CenterX(), about.CenterY(), [&] {
    const Window box = user.NextMapped(false);
    opened = box != 0;
    if (!opened) return;
    host->Destroy();
    closed = user.Unmapped(box);
  });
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
