// Painting a 1000 x 700 window holding 500 widgets (one in ten translucent): a
// full repaint and the repaint of one widget, in frames per second. Rendering
// into the back buffer is measured alone; with an X server the copy to the
// window is measured as well. Then the same window holding 2,000 light widgets in
// one host, one in ten of them changing every frame. Last a scrollable pane of 200
// controls scrolled one step per frame.
#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/CaptureText.h"
#include "gui/controls/Button.h"
#include "gui/controls/CheckBox.h"
#include "gui/controls/ScrollablePane.h"
#include "gui/controls/TextEditBox.h"
#include "gui/graphics/surface/DrawSurface.h"
#include "gui/lightwidgets/LightWidget.h"
#include "gui/lightwidgets/LightWidgetAdapter.h"
#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/VirtualChildren.h"
#include "gui/windowing/Widget.h"
#include "gui/windowing/WidgetAdapter.h"
#include "gui/windowing/x11/X11Display.h"
#include "platform/MonotonicClock.h"
#include "testing/Bench.h"

namespace {

using namespace Wexel;
using namespace Wexel::GUI;

// A flat colour under a black outline, the content of both the ordinary and the light widgets.
// cairo_paint covers the whole clip region, which is what makes the answers of IsOpaque and
// IsTransparent true; a Draw that left gaps would have to change them too.
class CFill : public Graphics::C2DGraphicsBase {
 public:
  void Draw(Graphics::IDrawSurface& surface) override {
    auto* cr = static_cast<cairo_t*>(surface.GetInterface(Graphics::CairoContextInterfaceId));
    cairo_set_source_rgb(cr, red, 0.4, 1.0 - red);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_rectangle(cr, 2.5, 2.5, GetCurrentSize().width - 5, GetCurrentSize().height - 5);
    cairo_stroke(cr);
  }
  bool IsOpaque(const Core::C2DPoint&) override { return true; }
  bool IsTransparent() override { return false; }
  double red = 0;
};

class CBenchWidget : public CWidget {
 public:
  Graphics::I2DGraphics* GetGraphics() override { return &fill; }
  CFill fill;
};

constexpr int kWidth = 1000, kHeight = 700, kColumns = 25, kRows = 20;

// Fills the window with 25 x 20 cells of 40 x 35 pixels. Widget 262, for example, lands in column
// 12 of row 10, at (480, 350). The returned vector owns the widgets, so they live until the caller
// clears it.
std::vector<std::unique_ptr<CBenchWidget>> Populate(IWidget* parent) {
  std::vector<std::unique_ptr<CBenchWidget>> widgets;
  for (int i = 0; i < kColumns * kRows; ++i) {
    auto w = std::make_unique<CBenchWidget>();
    w->fill.red = (i % 7) / 7.0;
    w->SetPosition({(i % kColumns) * 40, (i / kColumns) * 35});
    w->SetSize({44, 39});  // overlapping neighbours
    if (i % 10 == 0) w->SetOpacity(0.6f);
    w->CreateOwnedByWidget(parent);
    widgets.push_back(std::move(w));
  }
  return widgets;
}

// Calls frame once untimed, which keeps first-use costs out of the figure, then times the given
// number of calls. 100 frames in half a second give 200.
double FramesPerSecond(int frames, const std::function<void()>& frame) {
  frame();
  const std::int64_t start = Platform::MonotonicNanoseconds();
  for (int i = 0; i < frames; ++i) frame();
  const double seconds = static_cast<double>(Platform::MonotonicNanoseconds() - start) * 1e-9;
  return frames / seconds;
}

// Takes the handle of either kind of host, the plain back buffer or the X11 window; target only
// labels the output. The 500 in the result lines is written out and has to follow kColumns *
// kRows.
void Measure(const char* target, NativeHandle root, std::vector<std::unique_ptr<CBenchWidget>>& widgets) {
  const double full = FramesPerSecond(100, [&] {
    InvalidateVirtualArea(root, {0, 0, kWidth, kHeight});
    UpdateVirtualHost(root);
  });
  // Near the middle of the grid and opaque, since 262 % 10 is 2. The vector must hold more than
  // 262 widgets.
  CBenchWidget& one = *widgets[262];
  const double single = FramesPerSecond(2000, [&] {
    one.InvalidateAll();
    UpdateVirtualHost(root);
  });
  Bench::Line("widgets_full_repaint").Add("target", target).Add("widgets", 500.0).Add("fps", full);
  Bench::Line("widgets_one_widget_repaint").Add("target", target).Add("widgets", 500.0).Add("fps", single);
}

// Connects its graphics in its own constructor, when fill exists and the GetContentGraphics
// override is in force; a virtual call made from the base constructor would not reach it. The
// destructor disconnects in its body, before the member fill is destroyed.
class CLightFill : public CLightWidget {
 public:
  explicit CLightFill(Core::C2DSize size) {
    fill.SetSize(size);
    ConnectGraphics();
  }
  ~CLightFill() override { DisconnectGraphics(); }
  Graphics::I2DGraphics* GetContentGraphics() override { return &fill; }
  CFill fill;
};

constexpr int kLightColumns = 50, kLightRows = 40, kLightCount = kLightColumns * kLightRows;

// Builds a tree of 2,000 light widgets and hangs it on the root through one adapter. Their cells
// of 20 x 17 cover 1000 x 680, so the lowest 20 pixels show the tree's own fill.
void MeasureLightWidgets(NativeHandle root) {
  auto* tree = new CLightFill({kWidth, kHeight});
  std::vector<CLightFill*> lights;
  for (int i = 0; i < kLightCount; ++i) {
    auto* w = new CLightFill({20, 17});
    w->fill.red = (i % 7) / 7.0;
    w->SetPosition({(i % kLightColumns) * 20, (i / kLightColumns) * 17});
    tree->AddChild(w, 1, nullptr);
    lights.push_back(w);
  }
  CLightWidgetAdapter host(tree, 1);
  host.CreateOwnedByWidget(GetWidgetForWindow(root));
  const double full = FramesPerSecond(50, [&] {
    InvalidateVirtualArea(root, {0, 0, kWidth, kHeight});
    UpdateVirtualHost(root);
  });
  // Every frame a different tenth of the widgets, spread over the window, changes.
  int frame = 0;
  const double changing = FramesPerSecond(200, [&] {
    // Frame 3 takes widgets 3, 13, 23 and so on: columns 3, 13, 23, 33 and 43 of every row, 200 in
    // all. The untimed first call uses up frame 0.
    for (int i = frame % 10; i < kLightCount; i += 10) {
      CLightFill* w = lights[static_cast<std::size_t>(i)];
      // Swaps between two colours. The starting values are sevenths and never 0.5, so every swap
      // changes the picture.
      w->fill.red = 1.0 - w->fill.red;
      w->InvalidateAll();
    }
    ++frame;
    UpdateVirtualHost(root);
  });
  CLightFill& one = *lights[1025];
  const double single = FramesPerSecond(2000, [&] {
    one.fill.red = 1.0 - one.fill.red;
    one.InvalidateAll();
    UpdateVirtualHost(root);
  });
  Bench::Line("light_widgets_full_repaint").Add("widgets", double(kLightCount)).Add("fps", full);
  Bench::Line("light_widgets_10pct_changing")
      .Add("widgets", double(kLightCount))
      .Add("changed_per_frame", double(kLightCount / 10))
      .Add("fps", changing);
  Bench::Line("light_widgets_one_changing").Add("widgets", double(kLightCount)).Add("fps", single);
}

class CBenchCheckBox : public Widgets::CCheckBoxBase, public IButtonEventsHandler {
 public:
  IButtonEventsHandler* GetButtonEventsHandler() override { return this; }
  void OnClicked() override {}
};

// 200 controls (buttons, check boxes, edit boxes) in rows of four on a content of
// 50 rows, in a 600 x 400 pane; each frame scrolls by one 5-pixel step and paints.
void MeasureControlsPane(NativeHandle root) {
  constexpr int kControls = 200, kPerRow = 4;
  // The edit boxes are all built on the address of this one object, so it is declared before the
  // controls and destroyed after them.
  DataModel::CCaptureText text("12.5 dB");
  std::vector<std::unique_ptr<CWidget>> controls;
  CBenchWidget content;
  content.SetSize({560, (kControls / kPerRow) * 30 + 10});
  Widgets::CScrollablePane pane;
  pane.SetSize({600, 400});
  pane.ShowVerticalScrollBar(true);
  pane.SetVerticalStep(5);
  pane.CreateOwnedByWidget(GetWidgetForWindow(root));
  pane.SetContent(&content, 0);
  for (int i = 0; i < kControls; ++i) {
    std::unique_ptr<CWidget> w;
    // Three kinds over four columns shift by one column from row to row, giving 67 buttons, 67
    // check boxes and 66 edit boxes.
    switch (i % 3) {
      case 0: {
        auto b = std::make_unique<Widgets::CButton>();
        b->SetText("Apply");
        w = std::move(b);
        break;
      }
      case 1: {
        auto c = std::make_unique<CBenchCheckBox>();
        c->SetText("Bypass");
        c->SetSize({120, 17});
        w = std::move(c);
        break;
      }
      default:
        w = std::make_unique<Widgets::CTextEditBoxBase>(&text);
        w->SetSize({120, 21});
        break;
    }
    w->SetPosition({10 + (i % kPerRow) * 135, 10 + (i / kPerRow) * 30});
    w->CreateOwnedByWidget(&content);
    controls.push_back(std::move(w));
  }
  UpdateVirtualHost(root);
  bool down = true;
  const double fps = FramesPerSecond(500, [&] {
    const int before = pane.GetVerticalInfo().position;
    pane.ScrollVertically(down ? 1 : -1);
    // An unchanged position means an end of the range was reached, so the next frame turns round.
    // The frame that finds the end scrolls nothing but still counts.
    if (pane.GetVerticalInfo().position == before) down = !down;
  });
  if (const char* shot = std::getenv("WEXEL_SCREENSHOT"))
    cairo_surface_write_to_png(GetVirtualBackBuffer(root), shot);
  Bench::Line("controls_pane_200").Add("controls", double(kControls)).Add("fps", fps);
  // The controls go before content, their parent, and content is detached from the pane before
  // either is destroyed at the end of the scope.
  controls.clear();
  pane.SetContent(nullptr, 0);
}

// A click into an edit box holding a text of 30,000 characters: the time the box takes to place
// its caret, the median over clicks at five places along its width.
void MeasureLongTextClick(NativeHandle root) {
  std::string digits;
  for (int i = 0; i < 3000; ++i) digits += "0123456789";
  DataModel::CCaptureText text(digits.c_str());
  Widgets::CTextEditBoxBase box(&text);
  box.SetPosition({10, 10});
  box.SetSize({400, 23});
  box.CreateOwnedByWidget(GetWidgetForWindow(root));
  std::vector<double> seconds;
  for (int i = 0; i < 5; ++i) {
    // x runs through 40, 110, 180, 250 and 320, all within the width of 400. Only the press is
    // timed; the release follows off the clock, so the next press starts with the button up.
    CNativeEvent down(box.GetHandle(), Message::LButtonDown, MouseKey::Left, PackPoint(40 + 70 * i, 11));
    CNativeEvent up(box.GetHandle(), Message::LButtonUp, 0, PackPoint(40 + 70 * i, 11));
    const std::int64_t start = Platform::MonotonicNanoseconds();
    SendNativeMessage(box.GetHandle(), down);
    seconds.push_back(static_cast<double>(Platform::MonotonicNanoseconds() - start) * 1e-9);
    SendNativeMessage(box.GetHandle(), up);
  }
  std::sort(seconds.begin(), seconds.end());
  Bench::Line("text_box_click_30000").Add("caret", double(box.GetCaret())).Add("click_ms", seconds[2] * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
  Bench::Start(argc, argv);
  CGuiLoop loop;
  {
    NativeWindowParams params;
    params.virtualChild = true;
    params.style = Style::Visible;
    params.rect = {0, 0, kWidth, kHeight};
    const NativeHandle root = CreateNativeWindow(params, nullptr);
    auto widgets = Populate(GetWidgetForWindow(root));
    Measure("back_buffer", root, widgets);
    // Left in place, the 500 widgets would still belong to the root during the measurements that
    // follow.
    widgets.clear();
    MeasureLightWidgets(root);
    MeasureControlsPane(root);
    if (Bench::Selected("text_box_click_30000")) MeasureLongTextClick(root);
    DestroyNativeWindow(root);
  }
  if (CX11Display::Get().GetDisplay() != nullptr) {
    std::vector<std::unique_ptr<CBenchWidget>> widgets;
    CFrameWindow window;
    window.SetSize({kWidth, kHeight});
    if (window.Create(0)) {
      loop.RunUntil([&] { return IsNativeWindowVisible(window.GetHandle()); }, 2'000'000'000);
      widgets = Populate(GetWidgetForWindow(window.GetHandle()));
      Measure("x11_window", window.GetHandle(), widgets);
      // Waits until the X server has processed every request sent so far, after the last timing
      // and before the window is destroyed. False keeps the queued events.
      XSync(CX11Display::Get().GetDisplay(), False);
    }
    window.Destroy();
  }
  return 0;
}
