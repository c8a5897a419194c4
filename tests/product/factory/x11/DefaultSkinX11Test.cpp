// The default skin over a model with the plug-in's identifiers: it names a control for every
// editor input, the bypass and every level output, it loads with them and the keyboard's
// objects bound, and its controls neither overlap nor leave the window, at 1x and 2x.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "appengine/model/ObjectLookup.h"
#include "appengine/skinui/elements/CustomWidgetElements.h"
#include "appengine/skinui/load/SkinWidget.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureParam.h"
#include "gui/lightwidgets/LightWidget.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "product/filter/Notes.h"
#include "product/filter/ParamTable.h"
#include "product/views/BottomKeyboardView.h"
#include "product/views/ToggleSwitchCustomView.h"
#include "serialization/XmlDataObject.h"
#include "testing/DefaultSkinModel.h"
#include "tests/gui/windowing/x11/X11Fixture.h"
#include "widgets/controls/elements/ControlElements.h"
#include "widgets/controls/text/TextWidgets.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

using namespace Wexel;

using namespace DefaultSkinTesting;

// The zoom list, the keyboard's range list and retrigger switch, and the keyboard itself.
constexpr int kOtherControls = 4;

std::string SkinsFolder() {
  const std::string about = FACTORY_ABOUT;
  return about.substr(0, about.rfind("/About/")) + "/Skins/";
}

struct Box {
  int left, top, right, bottom;
  bool Overlaps(const Box& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
  bool Holds(const Box& o) const {
    return left <= o.left && top <= o.top && o.right <= right && o.bottom <= bottom;
  }
};

// Backgrounds and group frames hold other controls; they are left out.
std::vector<Box> WithoutFrames(const std::vector<Box>& boxes) {
  std::vector<Box> kept;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    bool frame = false;
    for (std::size_t j = 0; j < boxes.size() && !frame; ++j) frame = j != i && boxes[i].Holds(boxes[j]);
    if (!frame) kept.push_back(boxes[i]);
  }
  return kept;
}

// The mouse-sensitive leaves: the controls a musician handles (texts and pictures take no input).
void Controls(GUI::ILightWidget& widget, std::vector<Box>& boxes) {
  std::unique_ptr<GUI::ILightWidgetIterator> children(widget.GetChildren());
  bool leaf = true;
  if (children) {
    for (children->First(); !children->IsDone(); children->Next()) {
      leaf = false;
      Controls(*children->Current(), boxes);
    }
  }
  auto* concrete = dynamic_cast<GUI::CLightWidget*>(&widget);
  if (!leaf || !concrete || !widget.IsMouseSensitive()) return;
  const Core::C2DPoint at = widget.GetPositionInWindow();
  const Core::C2DSize size = concrete->GetSize();
  boxes.push_back({at.x, at.y, at.x + size.width, at.y + size.height});
}

class DefaultSkinX11 : public GUI::Testing::X11Test {
 protected:
  void TearDown() override {
    if (host) XDestroyWindow(user, host);
    std::filesystem::remove(path);
    X11Test::TearDown();
  }
  // The skin opened at the scale with the product's views and a counting menu per name.
  bool Open(AppEngine::CGUISkinWidget& skin, double scale) {
    std::string text = WithModel(Read(SkinsFolder() + "default.xml"), SkinsFolder(), scale);
    if (cutoff) {
      // The plug-in's own cutoff instead of the stand-in: its range, unit and off text.
      const std::string standIn = "<PARAM id=\"dsp.input9\" max=\"1\"/>";
      text.erase(text.find(standIn), standIn.size());
      skin.GetSkinData().GetModel().AddParam("dsp.input9", cutoff, nullptr, 0);
    }
    std::ofstream(path) << text;
    skin.SetShowMessages(false);
    DefaultSkinTesting::AllowSkinsFolder(skin, SkinsFolder());
    DataModel::GUIWidgets::AddControlElements(skin.GetFactory().GetHandler());
    Wexel::AppEngine::AddCustomWidgetFactory(
        skin.GetFactory().GetHandler(), "SOLVARAVOCODER_BOTTOMKEYBOARD_VIEW",
        new SOLVARAVOCODER::CSOLVARAVOCODERBottomKeyboardViewFactory(), 1);
    Wexel::AppEngine::AddCustomWidgetFactory(skin.GetFactory().GetHandler(), "CUSTOM_TOGGLE_SWITCH",
                                             new Mirel::ToggleSwitchCustomViewFactory(), 1);
    AppEngine::ISkinModel& model = skin.GetSkinData().GetModel();
    for (const char* action : kActions)
      model.AddAction(action, new DataModel::Objects::CAction(), nullptr, 1);
    for (int i = 0; i < kInputs; ++i) {
      opened.push_back(std::make_unique<GUI::CFunctionCommand>([this, i] { ++menus[std::size_t(i)]; }));
      model.AddAction(SetupAction(i).c_str(), new DataModel::Objects::CAction(opened.back().get()), nullptr,
                      1);
    }
    return skin.LoadSkin(path.c_str()) && skin.OpenSkin(path.c_str(), scale, true);
  }
  // In a plain window at the screen's corner, as in a host's. Black, so that a white pixel
  // read back is the skin's paint and not the screen's pattern showing through.
  bool Show(AppEngine::CGUISkinWidget& skin) {
    const Core::C2DSize size = skin.GetSize();
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(user, DefaultScreen(user));
    host = XCreateWindow(user, DefaultRootWindow(user), 0, 0, size.width, size.height, 0, CopyFromParent,
                         InputOutput, CopyFromParent, CWBackPixel, &attributes);
    XMapWindow(user, host);
    XSync(user, False);
    // Clicks from the other connection reach the skin only once the server has mapped it.
    return skin.CreateInParent(host) && Pump([&] { return GUI::IsNativeWindowVisible(skin.GetHandle()); });
  }
  void Hide(AppEngine::CGUISkinWidget& skin) {
    skin.Destroy();
    XDestroyWindow(user, host);
    host = 0;
  }
  template <class I>
  static I* Find(AppEngine::CGUISkinWidget& skin, const char* id) {
    return AppEngine::FindObjectOrReport<I>(skin.GetSkinData().GetModel().GetObjectsDictionary(), id, false);
  }
  static std::vector<Box> ControlBoxes(AppEngine::CGUISkinWidget& skin) {
    std::vector<Box> all;
    Controls(*skin.GetLightRoot(), all);
    return WithoutFrames(all);
  }

  const std::filesystem::path path =
      std::filesystem::path(testing::TempDir()) / ("default_skin_" + std::to_string(::getpid()) + ".xml");
  std::vector<int> menus = std::vector<int>(kInputs, 0);
  std::vector<std::unique_ptr<GUI::CFunctionCommand>> opened;
  Window host = 0;
  DataModel::ICaptureParam* cutoff = nullptr;
};

// The texts a musician sees of the parameter named so.
void ShownTextsOf(GUI::ILightWidget& widget, const std::string& name, std::vector<std::string>& texts) {
  if (!widget.IsVisible()) return;
  if (auto* text = dynamic_cast<DataModel::GUIWidgets::CGUIParamTextWidget*>(&widget)) {
    const DataModel::IConstCaptureParam* param = text->GetViewer().GetCaptureObject();
    if (param && name == param->GetInfo().GetName()) texts.emplace_back(text->GetViewer().GetValue());
  }
  std::unique_ptr<GUI::ILightWidgetIterator> children(widget.GetChildren());
  if (!children) return;
  for (children->First(); !children->IsDone(); children->Next())
    ShownTextsOf(*children->Current(), name, texts);
}

TEST(DefaultSkin, NamesAControlForEveryInputAndLevel) {
  const std::string skin = Read(SkinsFolder() + "default.xml");
  for (const char* action : kActions)
    EXPECT_NE(skin.find(std::string("action_id=\"") + action + "\""), std::string::npos) << action;
  for (int i = 0; i < kInputs; ++i)
    EXPECT_NE(skin.find("param_id=\"dsp.input" + std::to_string(i) + "\""), std::string::npos) << i;
  for (int i = 0; i < kInputs; ++i)
    EXPECT_NE(skin.find("right_click_action_id=\"" + SetupAction(i) + "\""), std::string::npos) << i;
  for (int i = 0; i < kLevels; ++i)
    EXPECT_NE(skin.find("param_id=\"dsp.private_output" + std::to_string(i) + "\""), std::string::npos) << i;
}

TEST_F(DefaultSkinX11, ControlsNeitherOverlapNorLeaveTheWindow) {
  if (user == nullptr) GTEST_SKIP() << "no X display";
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    AppEngine::CGUISkinWidget skin;
    ASSERT_TRUE(Open(skin, scale)) << "every identifier binds";
    const Core::C2DSize window = skin.GetSize();
    EXPECT_EQ(window.width, int(720 * scale));
    EXPECT_EQ(window.height, int(480 * scale));
    const std::vector<Box> boxes = ControlBoxes(skin);
    EXPECT_EQ(int(boxes.size()), kInputs + kButtons + kOtherControls + kInputs)
        << "a control per input, a button per action, the zoom, the keyboard's and the names' menus";
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const Box& b = boxes[i];
      EXPECT_TRUE(b.left >= 0 && b.top >= 0 && b.right <= window.width && b.bottom <= window.height)
          << "control " << i << " at " << b.left << "," << b.top << " leaves the window";
      for (std::size_t j = i + 1; j < boxes.size(); ++j)
        EXPECT_FALSE(b.Overlaps(boxes[j])) << "controls " << i << " and " << j << " overlap";
    }
    // Names side by side read on one line: the bypass's, the three upper groups' and the output's.
    std::set<int> nameTops;
    for (const Box& b : boxes)
      if (b.bottom - b.top == int(14 * scale)) nameTops.insert(b.top);
    EXPECT_EQ(nameTops.size(), 3u);
    // The keyboard, the widest control, paints its keys once shown in a host's window.
    const Box keys = *std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
      return a.right - a.left < b.right - b.left;
    });
    EXPECT_EQ(keys.right - keys.left, int(617 * scale));
    ASSERT_TRUE(Show(skin));
    // A white key below the black ones.
    const auto white = [&] { return (PixelAt(host, keys.left + 10, keys.top + 70) >> 16) > 0xC0; };
    EXPECT_TRUE(Pump(white)) << std::hex << PixelAt(host, keys.left + 10, keys.top + 70);
    Settle();
    if (scale == 2.0) {
      // The 2x key pictures: along a row below the black keys an octave shows only the keys'
      // face, their edge and the panel between them, never a blend of two.
      std::set<unsigned long> colours;
      for (int x = 2 * (7 + 203); x < 2 * (7 + 2 * 203); ++x)
        colours.insert(PixelAt(host, keys.left + x, keys.top + 2 * 67));
      EXPECT_EQ(colours.size(), 3u);
    }
    SaveScreenshot(
        (std::string(SCREENSHOT_FOLDER) + "/default-skin-" + std::to_string(int(scale)) + "x.png").c_str());
    if (scale == 1.0) {
      // A click on each name, the left button on one and the right on the next, opens each
      // control's own menu once.
      unsigned button = 1;
      for (const Box& b : boxes) {
        // The names' height, the bypass's included.
        if (b.bottom - b.top != 14) continue;
        ClickAt((b.left + b.right) / 2, (b.top + b.bottom) / 2, button);
        button = button == 1 ? 3 : 1;
        Settle();
      }
      EXPECT_TRUE(Pump([&] { return menus == std::vector<int>(kInputs, 1); })) << "one menu per name";
    }
    Hide(skin);
  }
}

// A frequency is shown with its unit; the filter switched off reads "OFF" alone.
TEST_F(DefaultSkinX11, TheCutoffShowsItsUnitExceptWhenTheFilterIsOff) {
  if (user == nullptr) GTEST_SKIP() << "no X display";
  DataModel::Objects::CCaptureParam param;
  param.GetInfoObject().CopyFrom(
      SOLVARAVOCODER::GetInputParamInfos().GetAt(SOLVARAVOCODER::kFilterCutoffFreq));
  cutoff = &param;
  AppEngine::CGUISkinWidget skin;
  ASSERT_TRUE(Open(skin, 1.0));
  ASSERT_TRUE(Show(skin));
  const struct {
    double value;
    const char* shown;
  } cases[] = {
      {1000, "1000.00 Hz"}, {21999.5, "21999.50 Hz"}, {22000, "OFF"}, {22050, "OFF"}, {20, "20.00 Hz"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    param.SetValue(c.value);
    std::vector<std::string> texts;
    ShownTextsOf(*skin.GetLightRoot(), "FILTER CUTOFF FREQ", texts);
    EXPECT_EQ(texts, std::vector<std::string>{c.shown});
  }
  Hide(skin);
}

// The window as the server shows it, one word a pixel.
std::vector<unsigned long> WindowPixels(Display* display, Window window, int width, int height) {
  XImage* image = XGetImage(display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  std::vector<unsigned long> pixels;
  if (image == nullptr) return pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(XGetPixel(image, x, y));
  XDestroyImage(image);
  return pixels;
}

// Turning knobs and moving meters repaint small parts of the editor over its background and
// panels: what those repaints leave is what a repaint of the whole window shows, at 1x and 2x.
TEST_F(DefaultSkinX11, WhatTheKnobsAndMetersRepaintIsWhatAWholeRepaintShows) {
  if (user == nullptr) GTEST_SKIP() << "no X display";
  for (const double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    AppEngine::CGUISkinWidget skin;
    ASSERT_TRUE(Open(skin, scale));
    ASSERT_TRUE(Show(skin));
    const Core::C2DSize size = skin.GetSize();
    int rounds = 0;
    Pump([&] { return ++rounds > 50; });
    Settle();
    const std::vector<unsigned long> first = WindowPixels(user, host, size.width, size.height);
    for (const double share : {0.3, 0.75, 0.55}) {
      for (int i = 0; i < 3; ++i)
        if (auto* meter =
                Find<DataModel::ICaptureParam>(skin, ("dsp.private_output" + std::to_string(i)).c_str()))
          meter->SetValue(meter->GetInfo().GetMin() +
                          share * (meter->GetInfo().GetMax() - meter->GetInfo().GetMin()));
      for (int i = 1; i <= 11; ++i)
        if (auto* knob = Find<DataModel::ICaptureParam>(skin, ("dsp.input" + std::to_string(i)).c_str())) {
          const DataModel::IConstParamInfo& info = knob->GetInfo();
          knob->SetValue(info.GetMin() + (1 - share) * (info.GetMax() - info.GetMin()));
        }
      rounds = 0;
      Pump([&] { return ++rounds > 20; });
    }
    Settle();
    const std::vector<unsigned long> repainted = WindowPixels(user, host, size.width, size.height);
    skin.GetLightRoot()->InvalidateAll();
    rounds = 0;
    Pump([&] { return ++rounds > 20; });
    Settle();
    const std::vector<unsigned long> whole = WindowPixels(user, host, size.width, size.height);
    ASSERT_EQ(repainted.size(), whole.size());
    EXPECT_NE(repainted, first) << "the knobs and meters moved";
    int differing = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) differing += repainted[i] != whole[i];
    EXPECT_EQ(differing, 0);
    EXPECT_NE(std::count(whole.begin(), whole.end(), BlackPixel(user, DefaultScreen(user))),
              long(whole.size()));
    Hide(skin);
  }
}

// The KEYS range a musician chose is part of the skin's state: a new editor given the state
// shows the same range.
TEST_F(DefaultSkinX11, TheKeyboardsRangeIsKeptInTheSkinsState) {
  if (user == nullptr) GTEST_SKIP() << "no X display";
  Serialization::CXmlDataObject state("GUI");
  {
    AppEngine::CGUISkinWidget skin;
    ASSERT_TRUE(Open(skin, 1.0));
    ASSERT_TRUE(Show(skin));
    auto* keys = Find<DataModel::ICaptureParam>(skin, "oskScrollOffset");
    ASSERT_NE(keys, nullptr);
    keys->BeginCapture();
    keys->SetValue(0);  // "C1 to B3"
    keys->EndCapture();
    ASSERT_TRUE(skin.SerializeTo(state));
    Hide(skin);
  }
  AppEngine::CGUISkinWidget again;
  ASSERT_TRUE(Open(again, 1.0));
  ASSERT_TRUE(again.DeSerializeFrom(state));
  ASSERT_TRUE(Show(again));
  auto* keys = Find<DataModel::ICaptureParam>(again, "oskScrollOffset");
  ASSERT_NE(keys, nullptr);
  EXPECT_EQ(keys->GetValue(), 0);
  std::vector<std::string> texts;
  ShownTextsOf(*again.GetLightRoot(), keys->GetInfo().GetName(), texts);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "C1 to B3"), texts.end()) << "the KEYS field shows it";
  Hide(again);
}

// The keyboard shows C3 to B5 at first (middle C in its middle octave); a click on a key latches it as one
// user edit, and the retrigger switch is down while held.
TEST_F(DefaultSkinX11, TheKeyboardLatchesAClickedKeyAndTheRetriggerSwitchFollowsTheButton) {
  if (user == nullptr) GTEST_SKIP() << "no X display";
  AppEngine::CGUISkinWidget skin;
  ASSERT_TRUE(Open(skin, 1.0));
  auto* begin = Find<DataModel::IConstCaptureParam>(skin, "midiNotesViewRangeBegin_param");
  auto* end = Find<DataModel::IConstCaptureParam>(skin, "midiNotesViewRangeEnd_param");
  auto* retrigger = Find<DataModel::IConstCaptureParam>(skin, "retriggerActiveKeys");
  auto* notes = Find<DataModel::IConstCaptureCustomProperty>(skin, "dsp.input_property0");
  ASSERT_TRUE(begin && end && retrigger && notes);
  EXPECT_EQ(begin->GetValue(), 48.0);
  EXPECT_EQ(end->GetValue(), 83.0);
  ASSERT_TRUE(Show(skin));
  const std::vector<Box> boxes = ControlBoxes(skin);
  const Box keys = *std::max_element(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
    return a.right - a.left < b.right - b.left;
  });
  int edits = 0;
  GUI::CFunctionCommand onEdit([&] { ++edits; });
  skin.GetSkinData().GetBeginCaptureEvents().AddListener(&onEdit);
  // The D of the first octave, below the black keys.
  ClickAt(keys.left + 7 + 40, keys.top + 7 + 70);
  const auto latched = [&] {
    const auto* value = static_cast<const SOLVARAVOCODER::CSOLVARAVOCODERPersistentNotes*>(
        notes->GetValue().GetConstInterface(SOLVARAVOCODER::CSOLVARAVOCODERPersistentNotes::ClassId));
    return value && value->notes == std::vector<std::int32_t>{50};
  };
  EXPECT_TRUE(Pump(latched)) << "D3 is held";
  EXPECT_EQ(edits, 1);
  skin.GetSkinData().GetBeginCaptureEvents().RemoveListener(&onEdit);

  // What the filter reports back: D3 sounds and is held.
  auto* sounding = Find<DataModel::ICaptureCustomProperty>(skin, "dsp.output_property0");
  ASSERT_NE(sounding, nullptr);
  SOLVARAVOCODER::CSOLVARAVOCODERNotes reported;
  reported.notes = reported.startedNotes = {50};
  sounding->SetValue(reported);
  EXPECT_EQ(Find<DataModel::IConstCaptureParam>(skin, "activeMidiNotes_param")->GetValue(), 1.0)
      << "the count of sounding notes";
  const Box* held = nullptr;
  for (const Box& b : boxes)
    if (b.right - b.left == 22 && b.bottom - b.top == 22) held = &b;
  ASSERT_NE(held, nullptr) << "the retrigger switch";
  XTestFakeMotionEvent(user, -1, (held->left + held->right) / 2, (held->top + held->bottom) / 2, CurrentTime);
  XTestFakeButtonEvent(user, 1, True, CurrentTime);
  XSync(user, False);
  EXPECT_TRUE(Pump([&] { return retrigger->GetValue() == 1.0; })) << "down while held";
  const auto* struck = static_cast<const SOLVARAVOCODER::CSOLVARAVOCODERPersistentNotes*>(
      notes->GetValue().GetConstInterface(SOLVARAVOCODER::CSOLVARAVOCODERPersistentNotes::ClassId));
  ASSERT_NE(struck, nullptr);
  EXPECT_EQ(struck->stoppedNotes, std::vector<std::int32_t>{50}) << "the held key is struck again";
  EXPECT_EQ(struck->startedNotes, std::vector<std::int32_t>{50});
  XTestFakeButtonEvent(user, 1, False, CurrentTime);
  XSync(user, False);
  EXPECT_TRUE(Pump([&] { return retrigger->GetValue() == 0.0; })) << "up on release";
  Hide(skin);
}

}  // namespace
