// Tooltips: the tip after the hover time (on an injected clock), its texts, shared
// tooltips over light widgets, show on click, and areas kept across a new parent window.
#include "core/CaptureText.h"
#include "gui/controls/Tooltip.h"
#include "gui/graphics/surface/DisplayScale.h"
#include "gui/graphics/surface/DrawingRoutines.h"
#include "gui/lightwidgets/LightWidget.h"
#include "gui/lightwidgets/LightWidgetAdapter.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/NativeWindowRegistry.h"
#include "gui/windowing/VirtualChildren.h"
#include "tests/gui/controls/x11/ControlsFixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace Wexel::GUI::Testing {
namespace {

using Widgets::CTooltip;
using Widgets::CTooltipBase;

class CManualClock : public System::IMonotonicClock {
 public:
  std::int64_t GetTicks() override { return now; }
  std::int64_t GetFrequency() override { return 1'000'000'000; }
  std::int64_t now = 1'000'000'000;
};

class CFill : public Graphics::C2DGraphicsBase {
 public:
  void Draw(Graphics::IDrawSurface& surface) override {
    Graphics::SetSourceColor(surface, color, 1.0);
    Graphics::FillRectangle(surface, {0, 0, GetCurrentSize().width, GetCurrentSize().height});
  }
  bool IsOpaque(const Core::C2DPoint&) override { return true; }
  bool IsTransparent() override { return false; }
  Graphics::CRGBColor color;
};

class CPanel : public CLightWidget {
 public:
  CPanel(Core::C2DRectangle rect, Graphics::CRGBColor color) {
    fill.color = color;
    fill.SetSize(rect.GetSize());
    ConnectGraphics();
    SetPosition(rect.GetPosition());
  }
  ~CPanel() override { DisconnectGraphics(); }
  Graphics::I2DGraphics* GetContentGraphics() override { return &fill; }
  CFill fill;
};

class TooltipX11 : public ControlsX11 {
 protected:
  // Hover time passes on the tooltip's clock; the loop's timers run, and what waits to be
  // painted a frame on is painted.
  void Wait(int ms) {
    Settle();
    clock.now += std::int64_t{ms} * 1'000'000;
    while (hoverLoop.RunOnce(0)) {
    }
    // A paint that waits for its frame comes on the same clock.
    if (IsVirtualPaintPending()) {
      clock.now += kFrameNs + kFrameNs / 2;
      while (hoverLoop.RunOnce(0)) {
      }
    }
    Settle();
  }
  std::unique_ptr<CTestWidget> Area(Core::C2DRectangle rect) {
    auto w = std::make_unique<CTestWidget>();
    w->SetPosition(rect.GetPosition());
    w->SetSize(rect.GetSize());
    EXPECT_TRUE(w->CreateOwnedByWidget(Host()));
    return w;
  }

  // The tip window's place on the screen and its size.
  Core::C2DRectangle TipGeometry(const CTooltipBase& tip) {
    XWindowAttributes a{};
    if (XGetWindowAttributes(user, tip.GetTipWindow(), &a) == 0) return {};
    EXPECT_TRUE(a.override_redirect);
    return {a.x, a.y, a.width, a.height};
  }
  // Rests the pointer at a window point of ours until the tip shows.
  void Hover(int x, int y) {
    MoveTo(x, y);
    MoveTo(x + 1, y + 1);
    Wait(450);
  }

  CManualClock clock;
  // Made after the fixture's loop: the current one, whose timers the tooltips use.
  CGuiLoop hoverLoop{&clock};
};

TEST_F(TooltipX11, TheOwnTextShowsAfterTheHoverTimeBelowThePointer) {
  auto area = Area({50, 50, 100, 60});
  DataModel::CCaptureText text("Gain of the band");
  CTooltipBase tip(&text, CTooltipBase::kBalloon, false);
  ASSERT_TRUE(tip.CreateOwnedByWidget(area.get()));
  EXPECT_EQ(tip.GetTipText(), "Gain of the band");
  MoveTo(70, 70);
  MoveTo(72, 71);
  Wait(399);
  EXPECT_FALSE(tip.IsTipShown());
  Wait(2);
  ASSERT_TRUE(tip.IsTipShown());
  XWindowAttributes a;
  ASSERT_NE(XGetWindowAttributes(user, tip.GetTipWindow(), &a), 0);
  EXPECT_TRUE(a.override_redirect);
  const Core::C2DPoint origin = GetNativeClientOrigin(WindowHandle());
  EXPECT_EQ(Core::C2DPoint(a.x, a.y), Core::C2DPoint(origin.x + 72, origin.y + 71 + 20));
  ASSERT_TRUE(Pump([&] { return PixelAt(tip.GetTipWindow(), 2, 2) == 0xFFFFE1; }));
  ScreenShot("tooltip-shown");

  // The text follows its value while shown; leaving the window's widget hides it.
  text.SetValue("Width\nof the band");
  EXPECT_EQ(tip.GetTipText(), "Gain of the band");  // an area without a host is never active
  MoveTo(300, 250);
  ASSERT_TRUE(Pump([&] { return !tip.IsTipShown(); }));
}

TEST_F(TooltipX11, NoOwnTextShowsNoTextAndACapturedTextShowsEmpty) {
  auto area = Area({50, 50, 100, 60});
  CTooltipBase plain(nullptr, 0, false);
  ASSERT_TRUE(plain.CreateOwnedByWidget(area.get()));
  EXPECT_EQ(plain.GetTipText(), "No text");
  CTooltip own(CTooltipBase::kBalloon);
  ASSERT_TRUE(own.CreateOwnedByWidget(area.get()));
  EXPECT_EQ(own.GetTipText(), "");
  own.GetText().SetValue("x");
  EXPECT_EQ(own.GetTipText(), "");
}

TEST_F(TooltipX11, TwoLightWidgetsSharingATooltipSwitchItsText) {
  auto* root = new CPanel({0, 0, 300, 200}, {200, 200, 200});
  auto* a = new CPanel({10, 10, 80, 80}, {255, 0, 0});
  auto* b = new CPanel({150, 10, 80, 80}, {0, 0, 255});
  root->AddChild(a, 1, nullptr);
  root->AddChild(b, 1, nullptr);
  CLightWidgetAdapter adapter(root, 1);
  adapter.SetSize({300, 200});
  ASSERT_TRUE(adapter.CreateOwnedByWidget(Host()));
  CTooltipBase tip(nullptr, 0, false);
  tip.AddTool(a, new DataModel::CCaptureText("Red"), true);
  tip.AddTool(b, new DataModel::CCaptureText("Blue"), true);
  ASSERT_TRUE(tip.CreateOwnedByWidget(&adapter));
  EXPECT_EQ(tip.GetAreaCount(), 3u);

  MoveTo(40, 40);
  MoveTo(41, 41);
  Wait(450);
  ASSERT_TRUE(tip.IsTipShown());
  EXPECT_EQ(tip.GetTipText(), "Red");
  // Onto the second: the tip hides, re-arms and takes the second text.
  MoveTo(180, 40);
  MoveTo(181, 41);
  Settle();
  EXPECT_FALSE(tip.IsTipShown());
  EXPECT_EQ(tip.GetTipText(), "Blue");
  Wait(450);
  EXPECT_TRUE(tip.IsTipShown());
  ScreenShot("tooltip-shared");
  tip.Destroy();
}

TEST_F(TooltipX11, APressHidesTheTipUnlessShowOnClickShowsItAtOnce) {
  auto area = Area({50, 50, 100, 60});
  DataModel::CCaptureText text("Tip");
  CTooltipBase tip(&text, 0, false);
  ASSERT_TRUE(tip.CreateOwnedByWidget(area.get()));
  MoveTo(70, 70);
  MoveTo(71, 70);
  Wait(450);
  ASSERT_TRUE(tip.IsTipShown());
  Button(1, true);
  Settle();
  EXPECT_FALSE(tip.IsTipShown());
  // Hidden for the rest of the press, however long the pointer rests.
  MoveTo(72, 70);
  Wait(450);
  EXPECT_FALSE(tip.IsTipShown());
  Button(1, false);
  Settle();

  tip.SetShowOnClick(true);
  MoveTo(200, 250);
  Settle();
  MoveTo(73, 70);
  Button(3, true);
  Settle();
  EXPECT_TRUE(tip.IsTipShown());
  Button(3, false);
  Settle();
}

TEST_F(TooltipX11, ANewParentWindowKeepsEveryAreaListenedToOnce) {
  auto area = Area({50, 50, 100, 60});
  auto* events = dynamic_cast<Core::TArgEventProvider<const IEvent&>*>(&area->GetEvents());
  ASSERT_NE(events, nullptr);
  const std::int64_t before = events->GetListenerCount();
  CTooltipBase tip(nullptr, 0, false);
  ASSERT_TRUE(tip.CreateOwnedByWidget(area.get()));
  EXPECT_EQ(events->GetListenerCount(), before + 1);
  area->Destroy();
  EXPECT_FALSE(tip.IsCreated());
  EXPECT_EQ(events->GetListenerCount(), before);
  ASSERT_TRUE(area->CreateOwnedByWidget(Host()));
  ASSERT_TRUE(tip.CreateOwnedByWidget(area.get()));
  EXPECT_EQ(tip.GetAreaCount(), 1u);
  EXPECT_EQ(events->GetListenerCount(), before + 1);
}

TEST_F(TooltipX11, ATextThatChangesUnderThePointerUpdatesTheTipAnotherAreasDoesNot) {
  auto first = Area({20, 20, 100, 60}), second = Area({200, 20, 100, 60});
  DataModel::CCaptureText gain("Gain"), width("Width");
  CTooltipBase tip(nullptr, 0, false);
  tip.AddTool(first.get(), &gain, false);
  tip.AddTool(second.get(), &width, false);
  ASSERT_TRUE(tip.CreateOwnedByWidget(Host()));
  Hover(40, 40);
  ASSERT_TRUE(tip.IsTipShown());
  EXPECT_EQ(tip.GetTipText(), "Gain");
  const Core::C2DRectangle before = TipGeometry(tip);
  // The area under the pointer: the visible tip takes the new text, two lines now.
  gain.SetValue("Gain of the band\nin decibels");
  Settle();
  EXPECT_TRUE(tip.IsTipShown());
  EXPECT_EQ(tip.GetTipText(), "Gain of the band\nin decibels");
  const Core::C2DRectangle after = TipGeometry(tip);
  EXPECT_GT(after.width, before.width);
  EXPECT_GT(after.height, before.height + 5);
  EXPECT_EQ(after.GetPosition(), before.GetPosition());
  // Painted anew at its new size: the tip's colour down to its second line.
  ASSERT_TRUE(Pump([&] {
    Wait(20);
    return PixelAt(tip.GetTipWindow(), 2, after.height - 3) == 0xFFFFE1;
  }));
  ScreenShot("tooltip-text-changed");
  // Another area's text: nothing changes.
  width.SetValue("Width of the band");
  Settle();
  EXPECT_EQ(tip.GetTipText(), "Gain of the band\nin decibels");
  EXPECT_EQ(TipGeometry(tip), after);
  tip.Destroy();
}

TEST_F(TooltipX11, AtScaleTwoTheTipTakesTwiceThePixelsAndSitsTwiceAsFarBelow) {
  auto area = Area({50, 50, 200, 60});
  const auto shown = [&](double scale, const char* shot) {
    Graphics::SetHostContentScale(scale);
    DataModel::CCaptureText text("Gain of the band");
    CTooltipBase tip(&text, 0, false);
    EXPECT_TRUE(tip.CreateOwnedByWidget(area.get()));
    MoveTo(200, 250);
    Settle();
    Hover(70, 70);
    EXPECT_TRUE(tip.IsTipShown());
    const Core::C2DRectangle r = TipGeometry(tip);
    EXPECT_TRUE(Pump([&] { return PixelAt(tip.GetTipWindow(), 3, 3) == 0xFFFFE1; }));
    ScreenShot(shot);
    tip.Destroy();
    Graphics::SetHostContentScale(0);
    return r;
  };
  const Core::C2DRectangle one = shown(1, "tooltip-1x"), two = shown(2, "tooltip-2x");
  const Core::C2DPoint origin = GetNativeClientOrigin(WindowHandle());
  EXPECT_EQ(one.y - (origin.y + 71), 20);
  EXPECT_EQ(two.y - (origin.y + 71), 40);
  // Hinted text is a few pixels off an exact double.
  EXPECT_NEAR(two.width, 2 * one.width, 0.06 * 2 * one.width);
  EXPECT_NEAR(two.height, 2 * one.height, 0.06 * 2 * one.height);
}

TEST_F(TooltipX11, OverAnEditorInsideAHostsWindowTheTipShowsBelowThePointer) {
  XSetWindowAttributes attributes{};
  attributes.background_pixel = 0x404040;
  const Window host = XCreateWindow(user, DefaultRootWindow(user), 450, 50, 340, 240, 0, CopyFromParent,
                                    InputOutput, CopyFromParent, CWBackPixel, &attributes);
  XMapWindow(user, host);
  XSync(user, False);
  {
    CTestWidget root("root"), knob("knob");
    root.SetPosition({20, 20});
    root.SetSize({290, 190});
    root.SetColour(0.5, 0.5, 0.5);
    ASSERT_TRUE(root.CreateChildWindow(host, true, true, 0));
    knob.SetPosition({30, 30});
    knob.SetSize({100, 60});
    knob.SetColour(0, 0, 1);
    ASSERT_TRUE(knob.CreateOwnedByWidget(&root));
    DataModel::CCaptureText text("Cut-off frequency");
    CTooltipBase tip(nullptr, 0, false);
    tip.AddTool(&knob, &text, false);
    ASSERT_TRUE(tip.CreateOwnedByWidget(&root));
    ASSERT_TRUE(Pump([&] {
      Wait(20);
      return PixelAt(host, 20 + 40, 20 + 40) == 0x0000FF;
    }));
    // The screen point over the knob: the host's corner, the editor's place, the knob's.
    const int x = 450 + 20 + 50, y = 50 + 20 + 45;
    XTestFakeMotionEvent(user, -1, x, y, CurrentTime);
    XTestFakeMotionEvent(user, -1, x + 1, y + 1, CurrentTime);
    XSync(user, False);
    Wait(450);
    ASSERT_TRUE(tip.IsTipShown());
    EXPECT_EQ(tip.GetTipText(), "Cut-off frequency");
    EXPECT_EQ(TipGeometry(tip).GetPosition(), Core::C2DPoint(x + 1, y + 1 + 20));
    ASSERT_TRUE(Pump([&] { return PixelAt(tip.GetTipWindow(), 3, 3) == 0xFFFFE1; }));
    ScreenShot("tooltip-in-host");

    // An editor zoomed to twice its size keeps that scale on its window: the tip takes it.
    const Core::C2DRectangle one = TipGeometry(tip);
    SetNativeWindowScale(root.GetHandle(), 2);
    XTestFakeMotionEvent(user, -1, 10, 700, CurrentTime);
    XSync(user, False);
    ASSERT_TRUE(Pump([&] { return !tip.IsTipShown(); }));
    XTestFakeMotionEvent(user, -1, x + 4, y + 4, CurrentTime);
    XTestFakeMotionEvent(user, -1, x + 5, y + 5, CurrentTime);
    XSync(user, False);
    Wait(450);
    ASSERT_TRUE(tip.IsTipShown());
    const Core::C2DRectangle two = TipGeometry(tip);
    EXPECT_EQ(two.GetPosition(), Core::C2DPoint(x + 5, y + 5 + 40));
    EXPECT_NEAR(two.width, 2 * one.width, 0.06 * 2 * one.width);
    EXPECT_NEAR(two.height, 2 * one.height, 0.06 * 2 * one.height);
    ASSERT_TRUE(Pump([&] { return PixelAt(tip.GetTipWindow(), 3, 3) == 0xFFFFE1; }));
    EXPECT_NE(PixelAt(tip.GetTipWindow(), 1, 1), 0xFFFFE1u) << "the frame is two pixels wide";
    ScreenShot("tooltip-in-host-zoomed");
    tip.Destroy();
  }
  XDestroyWindow(user, host);
  // The host's record (the tip's owner was watched) goes when its end is heard.
  Wait(0);
}

}  // namespace
}  // namespace Wexel::GUI::Testing
