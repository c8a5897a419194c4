// One of each control as a light-widget tree in a real window, over generated images
// (each frame of a strip a distinct colour), driven by xdotool: drags, wheel notches,
// clicks and a menu choice read back as frames, and the fine-edit dialog opened by a
// double click, typed into and closed. WEXEL_SCREENSHOT_DIR takes the screenshots.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datamodel/CaptureString.h"
#include "datamodel/ParamValueToText.h"
#include "gui/dialogs/Menu.h"
#include "gui/graphics/surface/DisplayScale.h"
#include "gui/graphics/surface/DrawingRoutines.h"
#include "gui/lightwidgets/LightWidgetAdapter.h"
#include "gui/windowing/GuiSystemFunctions.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "tests/gui/controls/x11/ControlsFixture.h"
#include "tests/gui/graphics/GraphicsTestSupport.h"
#include "tests/widgets/controls/ControlTestSupport.h"
#include "widgets/controls/images/ImageJoystick.h"
#include "widgets/controls/images/ImageMeters.h"
#include "widgets/controls/images/ImageParamMenuButton.h"
#include "widgets/controls/images/ImageSlider.h"
#include "widgets/controls/images/InvisibleControls.h"
#include "widgets/controls/images/ScratchPad.h"
#include "widgets/controls/text/TextWidgets.h"

namespace Wexel::DataModel::GUIWidgets {
namespace {

using ControlTest::Recorder;
using GUI::NativeHandle;
using Objects::CCaptureParam;

// Frame k of a control's strip: an opaque colour no other frame or control has.
std::uint32_t FrameColour(int control, int k) {
  return 0x000040u * std::uint32_t(control + 1) | std::uint32_t(k * 22) << 16 | 0x2000u;
}

std::unique_ptr<Graphics::CSharedBitmap> Strip(int control, int frames, int side = 20) {
  std::vector<std::uint32_t> pixels;
  for (int y = 0; y < side * frames; ++y)
    for (int x = 0; x < side; ++x) pixels.push_back(0xFF000000u | FrameColour(control, y / side));
  return Graphics::Test::MakeBitmap(side, side * frames, pixels);
}

class CWhite : public Graphics::C2DGraphicsBase {
 public:
  void Draw(Graphics::IDrawSurface& surface) override {
    Graphics::SetSourceColor(surface, {255, 255, 255}, 1.0);
    Graphics::FillRectangle(surface, {0, 0, GetCurrentSize().width, GetCurrentSize().height});
  }
  bool IsOpaque(const Core::C2DPoint&) override { return true; }
  bool IsTransparent() override { return false; }
};

class CRoot : public GUI::CLightWidget {
 public:
  explicit CRoot(Core::C2DSize size = {300, 120}) {
    m_background.SetSize(size);
    ConnectGraphics();
  }
  ~CRoot() override { DisconnectGraphics(); }
  Graphics::I2DGraphics* GetContentGraphics() override { return &m_background; }

 private:
  CWhite m_background;
};

void Describe(CCaptureParam& p, int type, double max, double value) {
  p.GetInfoObject().SetType(type);
  p.GetInfoObject().SetMax(max);
  p.GetInfoObject().SetDefaultValue(0);
  p.SetValue(value);
}

enum { kKnob, kButton, kSwitch, kAction, kMenu };

// The controls at (20 + 40 i, 20) of the tree, the tree at (40, 40) of the window; the
// text control and the field below them.
class ControlsWindowX11 : public GUI::Testing::ControlsX11 {
 protected:
  void SetUp() override {
    ControlsX11::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Describe(knobParam, kInteger, 10, 0);
    Describe(buttonParam, kInteger, 3, 0);
    Describe(switchParam, kBoolean, 1, 0);
    Describe(menuParam, kInteger, 2, 1);
    menuParam.GetInfoObject().SetValueToText(new Objects::CEnumToText("Off;Low;High", 0), 1);
    Describe(textParam, kReal, 100, 25);
    BuildTree();
    host->SetPosition({40, 40});
    host->SetSize({300, 120});
    ASSERT_TRUE(host->CreateOwnedByWidget(Host()));
    ASSERT_TRUE(Pump([&] { return Pixel(ControlX(kKnob), 70) == FrameColour(kKnob, 0); }));
  }
  void TearDown() override {
    host.reset();
    Graphics::SetHostContentScale(0);
    ControlsX11::TearDown();
  }
  // Double-clicks the knob and waits until its dialog holds the focus.
  CGUISysParamFineEditDialog* OpenKnobDialog(const std::string& knobOnScreen) {
    Xdo("mousemove " + knobOnScreen + " click --repeat 2 --delay 60 1");
    CGUISysParamFineEditDialog* dialog = nullptr;
    const bool open = Pump([&] {
      dialog = knob->GetMouseControl().GetFineEditDialog();
      return dialog != nullptr && dialog->GetHandle() != 0 &&
             GUI::IsNativeWindowVisible(dialog->GetHandle()) && dialog->GetEditBox().HasFocus();
    });
    return open ? dialog : nullptr;
  }
  void BuildTree();
  int ControlX(int i) const { return 40 + 20 + 40 * i + 10; }
  // Screen coordinates of a window point, for xdotool.
  std::string At(int x, int y) {
    const Core::C2DPoint origin = GUI::GetNativeClientOrigin(WindowHandle());
    return std::to_string(origin.x + x) + " " + std::to_string(origin.y + y);
  }
  void Xdo(const std::string& args) {
    ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
    Settle();
  }
  static std::string Xprop(NativeHandle window, const char* property) {
    std::string out;
    const std::string command = "xprop -id " + std::to_string(window) + " " + property;
    if (FILE* p = popen(command.c_str(), "r")) {
      char buffer[512];
      while (fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
      pclose(p);
    }
    return out;
  }

  // "E" down and up straight to the control's handler (as when they come before its dialog has
  // the keys), the keys typed into the fine-edit dialog that opens, then Enter; back once the
  // dialog has closed, each change of the value logged in the recorder as "change".
  template <class Control>
  void TypeAfterTheEKey(Control& control, CCaptureParam& param, Recorder& rec,
                        const std::vector<std::string>& keys) {
    rec.Take();
    ControlTest::FnCommand changed{[&] { rec.log.push_back("change"); }};
    param.GetValueChangedEvents().AddListener(&changed);
    control.GetKeyboardHandler()->OnKeyDown(ControlTest::Char('E'));
    control.GetKeyboardHandler()->OnKeyUp(ControlTest::Char('E'));
    CGUISysParamFineEditDialog* dialog = nullptr;
    const bool opened = Pump([&] {
      dialog = control.GetKeyboardControl().GetFineEditDialog();
      return dialog != nullptr && dialog->GetHandle() != 0 && dialog->GetEditBox().HasFocus();
    });
    bool closed = false;
    if (opened) {
      const NativeHandle typed = dialog->GetHandle();
      Focus(typed);
      for (const std::string& key : keys) Xdo(key);
      Xdo("key Return");
      closed = Pump([&] { return !GUI::IsNativeWindow(typed); });
    }
    param.GetValueChangedEvents().RemoveListener(&changed);
    ASSERT_TRUE(opened) << "the dialog opens with the keys";
    ASSERT_TRUE(closed) << "Enter closes it";
  }

  CCaptureParam knobParam, buttonParam, switchParam, menuParam, textParam;
  Objects::CCaptureString fieldString{"text"};
  Recorder knobRec{knobParam}, buttonRec{buttonParam}, switchRec{switchParam}, menuRec{menuParam};
  int actionRuns = 0;
  ControlTest::FnCommand runAction{[this] { ++actionRuns; }};
  Objects::CAction action{&runAction};
  std::unique_ptr<Graphics::CSharedBitmap> strips[5] = {
      Strip(kKnob, 11), Strip(kButton, 4), Strip(kSwitch, 1), Strip(kAction, 1), Strip(kMenu, 1)};
  std::unique_ptr<Graphics::CSharedBitmap> pushed = Strip(kSwitch, 2);
  CGUIImageParamKnob* knob = nullptr;
  CGUIImageParamButton* button = nullptr;
  CGUIImageParamToggleSwitch* toggle = nullptr;
  CGUIImageActionButton* actionButton = nullptr;
  CGUIImageParamDropDownList* menu = nullptr;
  CGUIParamTextControl* text = nullptr;
  CGUIStringEditableViewer* field = nullptr;
  std::unique_ptr<GUI::CLightWidgetAdapter> host;
};

void ControlsWindowX11::BuildTree() {
  auto* root = new CRoot();
  knob = new CGUIImageParamKnob(&knobParam);
  knob->GetKnobGraphics().SetImagesCount(11);
  button = new CGUIImageParamButton(&buttonParam);
  button->GetKnobGraphics().SetImagesCount(4);
  for (int s = 0; s < 5; ++s) {
    knob->GetKnobGraphics().SetImage(s, *strips[kKnob], nullptr);
    button->GetKnobGraphics().SetImage(s, *strips[kButton], nullptr);
  }
  knob->GetKnobGraphics().UpdateSize();
  button->GetKnobGraphics().UpdateSize();
  toggle = new CGUIImageParamToggleSwitch(&switchParam);
  actionButton = new CGUIImageActionButton(&action);
  menu = new CGUIImageParamDropDownList(&menuParam);
  menu->GetBinding().SetPositionsCount(3);
  for (int s = 0; s < 5; ++s) {
    // The switch's pushed image is the second frame of its strip's colours.
    toggle->GetImageGraphics().SetImage(
        s, s == PushableWidget::kPushed ? *Strip(kSwitch + 5, 1) : *strips[kSwitch], nullptr);
    actionButton->GetImageGraphics().SetImage(s, *strips[kAction], nullptr);
    menu->GetImageGraphics().SetImage(s, *strips[kMenu], nullptr);
  }
  toggle->GetImageGraphics().UpdateSize();
  actionButton->GetImageGraphics().UpdateSize();
  menu->GetImageGraphics().UpdateSize();
  GUI::ILightWidget* row[] = {knob, button, toggle, actionButton, menu};
  for (int i = 0; i < 5; ++i) {
    root->AddChild(row[i], 1, nullptr);
    row[i]->SetPosition({20 + 40 * i, 20});
  }
  text = new CGUIParamTextControl(&textParam, nullptr, false, false);
  text->GetTextGraphics().SetSize({60, 20});
  root->AddChild(text, 1, nullptr);
  text->SetPosition({20, 70});
  field = new CGUIStringEditableViewer(&fieldString, false, false);
  field->GetTextDrawer().SetBackgroundColor({255, 255, 200});
  field->GetTextDrawer().SetTextColor({0, 0, 0});
  field->GetTextDrawer().SetSize({80, 20});
  root->AddChild(field, 1, nullptr);
  field->SetPosition({100, 70});
  host = std::make_unique<GUI::CLightWidgetAdapter>(root, 1);
}

TEST_F(ControlsWindowX11, DragWheelClicksAndAMenuChoiceShowTheirFrames) {
  const int y = 70;  // the row's middle in the window
  // The knob: 30 px up of the 60 px range over 0..10.
  const int kx = ControlX(kKnob);
  Xdo("mousemove " + At(kx, y) + " mousedown 1 mousemove " + At(kx, y - 10) + " mousemove " + At(kx, y - 30) +
      " mouseup 1");
  ASSERT_TRUE(Pump([&] { return knobParam.GetValue() == 5; })) << knobParam.GetValue();
  EXPECT_EQ(knobRec.Take(), "begin end");
  EXPECT_TRUE(Pump([&] { return Pixel(kx, y) == FrameColour(kKnob, 5); }));
  Xdo("mousemove " + At(kx, y) + " click 4");
  ASSERT_TRUE(Pump([&] { return knobParam.GetValue() == 6; }));
  EXPECT_EQ(knobRec.Take(), "begin end") << "no timers here: each notch is a whole edit";
  EXPECT_TRUE(Pump([&] { return Pixel(kx, y) == FrameColour(kKnob, 6); }));

  // The stepping button, then the momentary switch held and let go.
  const int bx = ControlX(kButton);
  Xdo("mousemove " + At(bx, y) + " click 1");
  ASSERT_TRUE(Pump([&] { return buttonParam.GetValue() == 1; }));
  EXPECT_TRUE(Pump([&] { return Pixel(bx, y) == FrameColour(kButton, 1); }));
  EXPECT_EQ(buttonRec.Take(), "begin end");
  const int sx = ControlX(kSwitch);
  Xdo("mousemove " + At(sx, y) + " mousedown 1");
  ASSERT_TRUE(Pump([&] { return switchParam.GetValue() == 1; }));
  EXPECT_TRUE(Pump([&] { return Pixel(sx, y) == FrameColour(kSwitch + 5, 0); })) << "the pushed image";
  Shot("controls-pushed-switch");
  Xdo("mouseup 1");
  ASSERT_TRUE(Pump([&] { return switchParam.GetValue() == 0; }));
  EXPECT_TRUE(Pump([&] { return Pixel(sx, y) != FrameColour(kSwitch + 5, 0); }));
  EXPECT_EQ(switchRec.Take(), "begin end");
  Xdo("mousemove " + At(ControlX(kAction), y) + " click 1");
  EXPECT_TRUE(Pump([&] { return actionRuns == 1; }));

  // The menu: opened by a click, "High" (the third item) chosen by another.
  bool chosen = false;
  int ticks = 0;
  GUI::CFunctionCommand driver([&] {
    const std::vector<NativeHandle> open = GUI::GetOpenMenuWindows();
    if (chosen || open.empty() || !GUI::IsNativeWindowVisible(open[0])) return;
    // A few rounds of the menu's loop first, so that the screenshot shows it painted.
    if (++ticks < 10) return;
    chosen = true;
    loop.RemoveTimer(&driver);
    const Core::C2DPoint origin = GUI::GetNativeClientOrigin(open[0]);
    const std::string item = std::to_string(origin.x + 30) + " " + std::to_string(origin.y + 2 + 22 * 2 + 11);
    ScreenShot("controls-menu-open");
    Xdo("mousemove " + item + " click 1");
  });
  loop.AddTimer(&driver, 5);
  Xdo("mousemove " + At(ControlX(kMenu), y) + " click 1");
  ASSERT_TRUE(Pump([&] { return menuParam.GetValue() == 2; }));
  loop.RemoveTimer(&driver);
  EXPECT_TRUE(chosen);
  EXPECT_EQ(menuRec.Take(), "begin end");
  Shot("controls");
}

TEST_F(ControlsWindowX11, FineEditDialogOpensOnADoubleClickTakesTextAndCloses) {
  const int kx = ControlX(kKnob), y = 70;
  CGUISysParamFineEditDialog* dialog = OpenKnobDialog(At(kx, y));
  ASSERT_NE(dialog, nullptr);
  const NativeHandle window = dialog->GetHandle();
  const std::string transient = Xprop(window, "WM_TRANSIENT_FOR");
  char frame[32];
  std::snprintf(frame, sizeof frame, "0x%lx", static_cast<unsigned long>(WindowHandle()));
  EXPECT_NE(transient.find(frame), std::string::npos) << transient << " " << frame;
  EXPECT_NE(Xprop(window, "_NET_WM_STATE").find("_NET_WM_STATE_ABOVE"), std::string::npos);
  EXPECT_STREQ(dialog->GetEditBox().GetText(), "0.00") << "the current value, selected";
  EXPECT_EQ(dialog->GetEditBox().GetSelectionStart(), 0u);
  EXPECT_EQ(dialog->GetEditBox().GetSelectionEnd(), 4u);
  Xdo("type 7");
  ScreenShot("fine-edit-dialog");
  Xdo("key Return");
  ASSERT_TRUE(Pump([&] { return !GUI::IsNativeWindow(window); }));
  EXPECT_EQ(knobParam.GetValue(), 7);
  EXPECT_TRUE(Pump([&] { return Pixel(kx, y) == FrameColour(kKnob, 7); })) << std::hex << Pixel(kx, y);
  const std::string gestures = knobRec.Take();
  EXPECT_EQ(gestures.substr(0, 6), "begin ") << gestures;
  EXPECT_EQ(gestures.substr(gestures.size() - 4), " end") << gestures;

  // "E" opens it at the knob; clicking the editor's window closes it, committing the text.
  Xdo("mousemove " + At(kx, y) + " click 1");
  Xdo("key E");
  ASSERT_TRUE(Pump([&] {
    dialog = knob->GetKeyboardControl().GetFineEditDialog();
    return dialog != nullptr && dialog->GetHandle() != 0 && dialog->GetEditBox().HasFocus();
  }));
  const NativeHandle second = dialog->GetHandle();
  Xdo("type 3");
  // A click elsewhere, and the focus that a window manager gives the clicked window.
  Xdo("mousemove " + At(300, 250) + " click 1");
  Focus(WindowHandle());
  ASSERT_TRUE(Pump([&] { return !GUI::IsNativeWindow(second); }));
  EXPECT_EQ(knobParam.GetValue(), 3);

  // The release of "E" reaching the knob (straight to its handler, as before the dialog has
  // the keys) leaves the dialog's edit open: the typed value is one edit.
  ASSERT_NO_FATAL_FAILURE(TypeAfterTheEKey(*knob, knobParam, knobRec, {"type 5"}));
  EXPECT_EQ(knobParam.GetValue(), 5);
  EXPECT_EQ(knobRec.Take(), "begin change end");
}

TEST_F(ControlsWindowX11, AtScaleTwoTheDialogDoublesAndEscapeClosesItUnchanged) {
  Graphics::SetHostContentScale(2);
  CGUISysParamFineEditDialog* dialog = OpenKnobDialog(At(ControlX(kKnob), 70));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetSize(), (Core::C2DSize{2 * 116, 2 * 29}));
  Xdo("type 9");
  ScreenShot("fine-edit-dialog-2x");
  const NativeHandle window = dialog->GetHandle();
  Xdo("key Escape");
  ASSERT_TRUE(Pump([&] { return !GUI::IsNativeWindow(window); }));
  EXPECT_EQ(knobParam.GetValue(), 0) << "Escape drops the typed text";
  EXPECT_EQ(knobRec.Take(), "begin end begin end") << "the first click's press and release, then the dialog";
}

// The tree inside a plain window of another client, as a host gives one.
TEST_F(ControlsWindowX11, InsideAHostsWindowTheControlsTakeInputAndTheDialogIsItsTransient) {
  host.reset();
  XSetWindowAttributes attributes{};
  attributes.background_pixel = 0x808080;
  const Window parent = XCreateWindow(user, DefaultRootWindow(user), 0, 0, 360, 200, 0, CopyFromParent,
                                      InputOutput, CopyFromParent, CWBackPixel, &attributes);
  XMapRaised(user, parent);
  XSync(user, False);
  BuildTree();
  host->SetPosition({20, 20});
  host->SetSize({300, 120});
  ASSERT_TRUE(host->CreateChildWindow(parent, true, true, 0));
  // The knob's middle: 20 (editor) + 20 (in the tree) + 10, on a parent at the screen's corner.
  ASSERT_TRUE(Pump([&] { return PixelAt(parent, 50, 50) == FrameColour(kKnob, 0); }));
  Xdo("mousemove 50 50 mousedown 1 mousemove 50 40 mousemove 50 20 mouseup 1");
  ASSERT_TRUE(Pump([&] { return knobParam.GetValue() == 5; }));
  EXPECT_TRUE(Pump([&] { return PixelAt(parent, 50, 50) == FrameColour(kKnob, 5); }));
  EXPECT_EQ(PixelAt(parent, 5, 5), 0x808080u) << "the host's own background around the editor";
  ScreenShot("controls-in-host");
  CGUISysParamFineEditDialog* dialog = OpenKnobDialog("50 50");
  ASSERT_NE(dialog, nullptr) << "a double click on the editor's top window";
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(parent));
  const std::string transient = Xprop(dialog->GetHandle(), "WM_TRANSIENT_FOR");
  EXPECT_NE(transient.find(id), std::string::npos) << transient;
  const NativeHandle window = dialog->GetHandle();
  Xdo("key Escape");
  ASSERT_TRUE(Pump([&] { return !GUI::IsNativeWindow(window); }));
  host.reset();
  XDestroyWindow(user, parent);
  XSync(user, False);
}

TEST_F(ControlsWindowX11, StringFieldEditsInItsDialogAndTheTextControlShowsTheValue) {
  Xdo("mousemove " + At(40 + 100 + 10, 40 + 70 + 10) + " click 1");
  CGUISysStringFineEditDialog* first = nullptr;
  ASSERT_TRUE(Pump([&] {
    first = field->GetDialog();
    return first != nullptr && first->GetHandle() != 0 && first->GetEditBox().HasFocus();
  }));
  // A second click on the field (beside the dialog, which opened at the first one) replaces
  // the editor: one dialog, one window.
  const NativeHandle firstWindow = first->GetHandle();
  Xdo("mousemove " + At(40 + 100 + 5, 40 + 70 + 5) + " click 1");
  ASSERT_TRUE(Pump([&] {
    first = field->GetDialog();
    return first != nullptr && first->GetHandle() != 0 && first->GetHandle() != firstWindow &&
           first->GetEditBox().HasFocus();
  }));
  EXPECT_FALSE(GUI::IsNativeWindow(firstWindow));
  Xdo("type hello");
  Xdo("key Return");
  ASSERT_TRUE(Pump([&] { return first->GetHandle() == 0; }));
  EXPECT_STREQ(fieldString.GetValue(), "hello");
  EXPECT_STREQ(field->GetControl().GetValue(), "hello");
  EXPECT_STREQ(text->GetViewer().GetValue(), "25.00");
  EXPECT_GT(CountDark({60, 110, 60, 20}), 0) << "the text control's text is drawn";
  Shot("controls-texts");
}

// A slider, and an invisible knob laid over a meter that shows the same parameter: the
// look comes from the meter, the gestures from the invisible control.
TEST_F(ControlsWindowX11, SliderAndAnInvisibleKnobOverAMeter) {
  host.reset();
  CCaptureParam sliderParam, overlayParam;
  Describe(sliderParam, kReal, 1, 0);
  Describe(overlayParam, kInteger, 10, 0);
  auto* root = new CRoot();
  auto* slider = new CSkinLinearParamSlider(&sliderParam);
  slider->GetBinding().SetPositionsCount(-1);
  slider->SetHorizontal(true);
  const auto off = Strip(kButton, 1), on = Strip(kSwitch, 1), thumb = Strip(kMenu, 1);
  auto wide = [](const Graphics::CSharedBitmap& source, int width) {
    std::vector<std::uint32_t> pixels(std::size_t(width * 8),
                                      *reinterpret_cast<std::uint32_t*>(source.GetHandle()->Row(0)));
    return Graphics::Test::MakeBitmap(width, 8, pixels);
  };
  const auto offTrack = wide(*off, 110), onTrack = wide(*on, 110);
  CSkinParamLinearSliderGraphics& g = slider->GetSliderGraphics();
  for (int s = 0; s < 4; ++s) {
    g.GetTrack().GetUnselectedCatalog().SetImage(s, *offTrack, nullptr);
    g.GetTrack().GetSelectedCatalog().SetImage(s, *onTrack, nullptr);
    g.GetThumb().GetCatalog().SetImage(s, *thumb, nullptr);
  }
  g.GetTrack().SetMarginBefore(5);
  g.GetTrack().SetMarginAfter(5);
  g.GetTrack().FitToImages();
  g.GetThumb().FitToImages();
  g.SetSize(g.ComputeExtent());
  root->AddChild(slider, 1, nullptr);
  slider->SetPosition({20, 20});
  auto* meter = new CGUIImageParamMeter(&overlayParam);
  meter->GetMeterGraphics().SetImagesCount(11);
  meter->GetMeterGraphics().GetCatalog().SetImage(1, *strips[kKnob], nullptr);
  meter->GetMeterGraphics().UpdateSize();
  root->AddChild(meter, 1, nullptr);
  meter->SetPosition({180, 20});
  auto* overlay = new CGUIInvisibleParamKnob(&overlayParam);
  overlay->GetEmptyGraphics().SetSize({20, 20});
  root->AddChild(overlay, 1, nullptr);
  overlay->SetPosition({180, 20});
  host = std::make_unique<GUI::CLightWidgetAdapter>(root, 1);
  host->SetPosition({40, 40});
  host->SetSize({300, 120});
  ASSERT_TRUE(host->CreateOwnedByWidget(Host()));
  // The slider at x = 60 of the window; its 20-pixel thumb's centre (9) beyond the margin (5)
  // puts the track 4 pixels further: a press 64 pixels in jumps to 0.55.
  ASSERT_EQ(g.GetTrackOffset(), (Core::C2DPoint{4, 6}));
  Xdo("mousemove " + At(60 + 64, 66) + " click 1");
  ASSERT_TRUE(Pump([&] { return std::abs(sliderParam.GetValue() - 0.55) < 1e-9; })) << sliderParam.GetValue();
  EXPECT_TRUE(Pump([&] { return Pixel(60 + 20, 66) == FrameColour(kSwitch, 0); }))
      << "selected up to the thumb";
  EXPECT_EQ(Pixel(60 + 100, 66), FrameColour(kButton, 0)) << "unselected beyond it";
  // The invisible knob: 30 px up of 60 over 0..10; the meter below shows frame 5.
  Xdo("mousemove " + At(230, 70) + " mousedown 1 mousemove " + At(230, 55) + " mousemove " + At(230, 40) +
      " mouseup 1");
  ASSERT_TRUE(Pump([&] { return overlayParam.GetValue() == 5; })) << overlayParam.GetValue();
  EXPECT_TRUE(Pump([&] { return Pixel(230, 70) == FrameColour(kKnob, 5); }));
  Shot("slider-and-invisible-knob");
  host.reset();
}

// A joystick, and a click pad laid over a meter of the pad's x, at a display scale: the
// thumb follows a drag pixel for pixel, the pad's centre click shows in the meter, a wheel
// notch edits z, and "E" opens (then replaces) z's dialog centred on the pad.
class StickAndPadX11 : public ControlsWindowX11 {
 protected:
  void SetUp() override {
    ControlsWindowX11::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    host.reset();
    for (CCaptureParam* p : {&stickX, &stickY, &padY, &padZ}) {
      Describe(*p, kReal, 1, 0.5);
      p->GetInfoObject().SetDefaultValue(0.5);
    }
    Describe(padX, kInteger, 10, 0);
  }
  void TearDown() override {
    stick = nullptr;
    pad = nullptr;
    ControlsWindowX11::TearDown();
  }
  int Px(int layout) const { return layout * scale; }
  // Layout: the joystick at (10, 10), 80 x 60, margins 10, a 20 x 20 thumb; the pad at
  // (100, 10), 60 x 60, over a meter at (120, 30); the tree 170 x 80.
  std::unique_ptr<GUI::CLightWidgetAdapter> BuildStickAndPad() {
    auto* root = new CRoot({Px(170), Px(80)});
    stick = new CGUIImageParamJoystick(&stickX, &stickY, nullptr);
    stick->GetX().SetPositionsCount(-1);
    stick->GetY().SetPositionsCount(-1);
    thumb = Strip(kMenu, 1, Px(20));
    for (int s = 0; s < 5; ++s) stick->GetJoystickGraphics().SetImage(s, *thumb, nullptr);
    stick->GetJoystickGraphics().SetHorizontalMargin(Px(10));
    stick->GetJoystickGraphics().SetVerticalMargin(Px(10));
    stick->GetJoystickGraphics().SetSize({Px(80), Px(60)});
    root->AddChild(stick, 1, nullptr);
    stick->SetPosition({Px(10), Px(10)});
    meterStrip = Strip(kKnob, 11, Px(20));
    auto* meter = new CGUIImageParamMeter(&padX);
    meter->GetMeterGraphics().SetImagesCount(11);
    meter->GetMeterGraphics().GetCatalog().SetImage(1, *meterStrip, nullptr);
    meter->GetMeterGraphics().UpdateSize();
    root->AddChild(meter, 1, nullptr);
    meter->SetPosition({Px(120), Px(30)});
    pad = new CGUIInvisibleParamPad(&padX, &padY, &padZ);
    pad->GetZ().SetPositionsCount(-1);
    pad->GetEmptyGraphics().SetSize({Px(60), Px(60)});
    root->AddChild(pad, 1, nullptr);
    pad->SetPosition({Px(100), Px(10)});
    return std::make_unique<GUI::CLightWidgetAdapter>(root, 1);
  }
  // Drives the tree whose top-left corner is at window point (left, top) of the window
  // read by pixel, xdotool's screen points given by at.
  void DriveStickAndPad(const std::function<std::uint32_t(int, int)>& pixel,
                        const std::function<std::string(int, int)>& at, const char* shot) {
    const std::uint32_t thumbColour = FrameColour(kMenu, 0);
    // The thumb box at (30, 20) of the joystick: its middle at (50, 40) of the tree.
    ASSERT_TRUE(Pump([&] { return pixel(Px(50), Px(40)) == thumbColour; }))
        << std::hex << pixel(Px(50), Px(40));
    Xdo("mousemove " + at(Px(50), Px(40)) + " mousedown 1 mousemove " + at(Px(60), Px(40)) + " mousemove " +
        at(Px(70), Px(35)) + " mouseup 1");
    ASSERT_TRUE(Pump([&] { return std::abs(stickX.GetValue() - (0.5 + 20.0 / 60)) < 1e-9; }))
        << stickX.GetValue();
    EXPECT_NEAR(stickY.GetValue(), 0.5 + 5.0 / 40, 1e-9);
    EXPECT_TRUE(Pump([&] { return pixel(Px(70), Px(35)) == thumbColour; })) << "the thumb under the pointer";
    EXPECT_EQ(pixel(Px(45), Px(40)), 0xFFFFFFu) << "and gone from where it was";
    // A press beside the thumb is not the joystick's.
    Xdo("mousemove " + at(Px(20), Px(60)) + " click 1");
    EXPECT_NEAR(stickX.GetValue(), 0.5 + 20.0 / 60, 1e-9);

    Recorder zRec{padZ};
    Xdo("mousemove " + at(Px(130), Px(40)) + " click 1");
    ASSERT_TRUE(Pump([&] { return padX.GetValue() == 5; })) << padX.GetValue();
    EXPECT_NEAR(padY.GetValue(), 0.5, 1e-9);
    EXPECT_TRUE(Pump([&] { return pixel(Px(130), Px(40)) == FrameColour(kKnob, 5); })) << "the meter below";
    Xdo("click 4");
    ASSERT_TRUE(Pump([&] { return std::abs(padZ.GetValue() - (0.5 + 1.0 / 40)) < 1e-9; })) << padZ.GetValue();
    EXPECT_EQ(zRec.Take(), "begin end");
    Shot(shot);

    Xdo("key E");
    CGUISysParamFineEditDialog* dialog = nullptr;
    ASSERT_TRUE(Pump([&] {
      dialog = pad->GetKeyboardControl().GetFineEditDialog();
      return dialog != nullptr && dialog->GetHandle() != 0 && GUI::IsNativeWindowVisible(dialog->GetHandle());
    }));
    const NativeHandle first = dialog->GetHandle();
    EXPECT_EQ(dialog->GetPosition(), GUI::ConvertClientToScreen(*host, {Px(130), Px(40)}))
        << "at the pad's centre";
    // The dialog holds the keys now: the second request comes straight to the handler.
    pad->GetKeyboardHandler()->OnKeyDown(ControlTest::Char('E'));
    ASSERT_TRUE(Pump([&] {
      dialog = pad->GetKeyboardControl().GetFineEditDialog();
      return dialog != nullptr && dialog->GetHandle() != 0 && dialog->GetHandle() != first &&
             dialog->GetEditBox().HasFocus();
    }));
    EXPECT_FALSE(GUI::IsNativeWindow(first)) << "the second replaces the first";
    const NativeHandle second = dialog->GetHandle();
    Focus(second);
    Xdo("key Escape");
    ASSERT_TRUE(Pump([&] { return !GUI::IsNativeWindow(second); }));

    // A value typed in the dialog "E" opens is one edit of z: neither the key's release (here
    // straight to the handler, as when it comes before the dialog has the keys) nor the focus
    // the dialog takes ends the edit it began.
    ASSERT_NO_FATAL_FAILURE(TypeAfterTheEKey(*pad, padZ, zRec, {"key ctrl+a", "type 0.9"}));
    EXPECT_NEAR(padZ.GetValue(), 0.9, 1e-9);
    EXPECT_EQ(zRec.Take(), "begin change end");
  }

  int scale = 1;
  CCaptureParam stickX, stickY, padX, padY, padZ;
  std::unique_ptr<Graphics::CSharedBitmap> thumb, meterStrip;
  CGUIImageParamJoystick* stick = nullptr;
  CGUIInvisibleParamPad* pad = nullptr;
};

TEST_F(StickAndPadX11, AtScaleOne) {
  host = BuildStickAndPad();
  host->SetPosition({20, 20});
  host->SetSize({170, 80});
  ASSERT_TRUE(host->CreateOwnedByWidget(Host()));
  DriveStickAndPad([&](int x, int y) { return Pixel(20 + x, 20 + y); },
                   [&](int x, int y) { return At(20 + x, 20 + y); }, "joystick-pad-1x");
}

TEST_F(StickAndPadX11, AtScaleTwo) {
  Graphics::SetHostContentScale(2);
  scale = 2;
  host = BuildStickAndPad();
  host->SetPosition({20, 20});
  host->SetSize({340, 160});
  ASSERT_TRUE(host->CreateOwnedByWidget(Host()));
  DriveStickAndPad([&](int x, int y) { return Pixel(20 + x, 20 + y); },
                   [&](int x, int y) { return At(20 + x, 20 + y); }, "joystick-pad-2x");
}

TEST_F(StickAndPadX11, InsideAHostsWindow) {
  XSetWindowAttributes attributes{};
  attributes.background_pixel = 0x808080;
  const Window parent = XCreateWindow(user, DefaultRootWindow(user), 0, 0, 260, 160, 0, CopyFromParent,
                                      InputOutput, CopyFromParent, CWBackPixel, &attributes);
  XMapRaised(user, parent);
  XSync(user, False);
  host = BuildStickAndPad();
  host->SetPosition({30, 30});
  host->SetSize({170, 80});
  ASSERT_TRUE(host->CreateChildWindow(parent, true, true, 0));
  DriveStickAndPad([&](int x, int y) { return std::uint32_t(PixelAt(parent, 30 + x, 30 + y)); },
                   [&](int x, int y) { return std::to_string(30 + x) + " " + std::to_string(30 + y); },
                   "joystick-pad-in-host");
  EXPECT_EQ(PixelAt(parent, 5, 5), 0x808080u) << "the host's own background around the editor";
  ScreenShot("joystick-pad-in-host-screen");
  host.reset();
  XDestroyWindow(user, parent);
  XSync(user, False);
}

// The scratch pad's gestures from real input, one row each from x = y = z = 0: its
// ranges are the default 40 pixels (or steps). Each row presses 6 pixels from the one
// before, so that no two presses make a double click; Alt is read from the pointer's
// state when the press is handled, so it is held until the row is checked.
TEST_F(StickAndPadX11, ScratchPadGesturesFromRealInput) {
  CCaptureParam x, y, z;
  const double defaults[] = {0.5, 0.25, 0.75};
  CCaptureParam* params[] = {&x, &y, &z};
  for (int i = 0; i < 3; ++i) {
    Describe(*params[i], kReal, 1, 0);
    params[i]->GetInfoObject().SetDefaultValue(defaults[i]);
  }
  auto* root = new CRoot({170, 80});
  auto* scratch = new CParamScratchPad(&x, &y, &z);
  for (Controls::CParamControl* a : {&scratch->GetX(), &scratch->GetY(), &scratch->GetZ()})
    a->SetPositionsCount(-1);
  scratch->GetEmptyGraphics().SetSize({150, 60});
  root->AddChild(scratch, 1, nullptr);
  scratch->SetPosition({10, 10});
  host = std::make_unique<GUI::CLightWidgetAdapter>(root, 1);
  host->SetPosition({20, 20});
  host->SetSize({170, 80});
  ASSERT_TRUE(host->CreateOwnedByWidget(Host()));
  ASSERT_TRUE(Pump([&] { return Pixel(100, 60) == 0xFFFFFFu; }));
  // Drags in relative moves from each row's own start.
  auto start = [&](int row) { return At(20 + 30 + 6 * row, 20 + 40); };
  struct Row {
    const char* name;
    const char* xdo;
    double x, y, z;
    const char* after = nullptr;
  };
  const Row rows[] = {
      {"40 px right", "mousedown 1 mousemove_relative 20 0 mousemove_relative 20 0 mouseup 1", 1, 0, 0},
      {"20 px up", "mousedown 1 mousemove_relative -- 0 -10 mousemove_relative -- 0 -10 mouseup 1", 0, 0.5,
       0},
      {"Shift mid-drag",
       "mousedown 1 mousemove_relative 10 0 keydown shift mousemove_relative 30 0 keyup shift "
       "mousemove_relative 4 0 mouseup 1",
       0.25 + 0.075 + 0.1, 0, 0},
      {"beyond and back", "mousedown 1 mousemove_relative -- 60 -60 mousemove_relative -- -50 50 mouseup 1",
       0.25, 0.25, 0},
      {"three notches", "click --repeat 3 --delay 30 4", 0, 0, 3.0 / 40},
      {"right x3", "key --repeat 3 --delay 30 Right", 3.0 / 40, 0, 0},
      {"page up", "key Prior", 0, 5.0 / 40, 0},
      {"right click", "click 3", 0.5, 0.25, 0.75},
      {"Alt click", "keydown alt click 1", 0.5, 0.25, 0.75, "keyup alt"},
      {"D", "key d", 0.5, 0.25, 0.75},
  };
  int row = 0;
  for (const Row& r : rows) {
    for (CCaptureParam* p : params) p->SetValue(0);
    Xdo("mousemove " + start(row++));
    Xdo(r.xdo);
    EXPECT_TRUE(Pump([&] {
      return std::abs(x.GetValue() - r.x) < 1e-9 && std::abs(y.GetValue() - r.y) < 1e-9 &&
             std::abs(z.GetValue() - r.z) < 1e-9;
    })) << r.name
        << ": " << x.GetValue() << " " << y.GetValue() << " " << z.GetValue();
    EXPECT_FALSE(scratch->GetMouseControl().IsDragging()) << r.name;
    if (r.after != nullptr) Xdo(r.after);
    EXPECT_FALSE(x.IsCapturing() || y.IsCapturing() || z.IsCapturing()) << r.name << ": every edit ended";
  }
  host.reset();
}

}  // namespace
}  // namespace Wexel::DataModel::GUIWidgets
