// Widgets for tests: a plain colour as content, a log of the messages that reach
// them, and a mouse target that records its calls.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/graphics/surface/DrawSurface.h"
#include "gui/windowing/Widget.h"
#include "tests/gui/windowing/LambdaCommands.h"

namespace Wexel::GUI::Testing {

// Gives tests real widgets whose painting, messages and mouse input can be checked afterwards. A
// CTestWidget hands out its colour graphics for painting, where each Draw is counted, and its
// recording mouse target once recordMouse is set. Window messages take another path, through a
// listener on the widget's own events into a log that the test passes in and may share between
// widgets. MakeColouredChild puts such a widget under a parent, with its place, size and colour
// set before the window is made.
class CColourGraphics : public Graphics::C2DGraphicsBase {
 public:
  void Draw(Graphics::IDrawSurface& surface) override {
    // Counted before anything else, so a blank draw counts too.
    ++paints;
    // Runs before the colour is laid down, which lets a test change the tree in the middle of a
    // paint.
    if (onDraw) onDraw();
    if (blank) return;
    auto* cr = static_cast<cairo_t*>(surface.GetInterface(Graphics::CairoContextInterfaceId));
    cairo_set_source_rgb(cr, red, green, blue);
    // Fills the whole current clip. The widget's size is not asked for here, so it is the caller's
    // clip that keeps the colour inside the widget.
    cairo_paint(cr);
    // What a last fill_preserve leaves: a path, here far beyond the widget.
    if (leavesPath) cairo_rectangle(cr, -1000, -1000, 3000, 3000);
  }
  bool IsOpaque(const Core::C2DPoint&) override { return true; }
  bool IsTransparent() override { return false; }

  double red = 1, green = 1, blue = 1;
  int paints = 0;
  bool leavesPath = false;
  // Paints nothing while it still says it is opaque: what was under it stays in sight.
  bool blank = false;
  std::function<void()> onDraw;
};

class CRecordingMouseTarget : public IMouseTarget {
 public:
  explicit CRecordingMouseTarget(std::vector<std::string>& log) : m_log(log) {}
  // Each move is counted and its position kept, but it enters the log only with logMoves set, so
  // the lists that tests compare stay free of moves by default.
  void OnMouseMove(const IMouseEvent& e) override {
    lastMove = e.GetPosition();
    ++moves;
    if (logMoves) m_log.push_back("move" + std::to_string(lastMove.x));
  }
  bool OnMouseDrag(const IMouseEvent&) override { return false; }
  void OnLeftButtonDown(const IMouseEvent&) override { m_log.push_back("down"); }
  void OnLeftButtonUp(const IMouseEvent&) override { m_log.push_back("up"); }
  void OnLeftClick(const IMouseEvent&) override { m_log.push_back("click"); }
  void OnLeftDoubleClick(const IMouseEvent&) override { m_log.push_back("double"); }
  void OnRightButtonDown(const IMouseEvent&) override { m_log.push_back("rdown"); }
  void OnRightButtonUp(const IMouseEvent&) override { m_log.push_back("rup"); }
  void OnRightClick(const IMouseEvent&) override { m_log.push_back("rclick"); }
  void OnRightDoubleClick(const IMouseEvent&) override { m_log.push_back("rdouble"); }
  void OnMouseWheel(const IMouseWheelEvent& e) override {
    m_log.push_back("wheel" + std::to_string(e.GetWheelDelta()));
  }
  void OnMouseHover(const IMouseEvent&) override {}
  void OnMouseEnter(const IMouseEvent&) override { m_log.push_back("enter"); }
  void OnMouseLeave(const IMouseEvent&) override { m_log.push_back("leave"); }

  // Outside any widget at the start, so that a move to the origin can be told from no move at all.
  Core::C2DPoint lastMove{-1, -1};
  int moves = 0;
  bool logMoves = false;

 private:
  // A reference: the list has to outlive the target. In CTestWidget it is the widget's own
  // mouseLog, declared before m_mouse and so built first and destroyed last.
  std::vector<std::string>& m_log;
};

// A widget painted in one colour that logs the messages reaching it as "name:message".
class CTestWidget : public CWidget {
 public:
  explicit CTestWidget(std::string name = "w", std::vector<std::string>* log = nullptr)
      : m_name(std::move(name)), m_log(log), m_mouse(mouseLog) {
    // Added in the body, when m_logger and the members that Log reads are all built.
    GetEvents().AddListener(&m_logger);
  }
  // Taken off while m_logger still exists. Messages that the base class sends later in its own
  // destructor are therefore not logged.
  ~CTestWidget() override { GetEvents().RemoveListener(&m_logger); }

  Graphics::I2DGraphics* GetGraphics() override { return &graphics; }
  // Read at each call, so a test can switch the recording on after the window is made; until then
  // the widget behaves as a plain CWidget.
  IMouseTarget* GetMouseTarget() override { return recordMouse ? &m_mouse : CWidget::GetMouseTarget(); }
  void SetColour(double r, double g, double b) {
    graphics.red = r;
    graphics.green = g;
    graphics.blue = b;
  }
  CRecordingMouseTarget& Mouse() { return m_mouse; }

  CColourGraphics graphics;
  bool recordMouse = false;
  std::vector<std::string> mouseLog;

 private:
  // Writes entries such as "a:Destroy". Messages outside the short list below are dropped, so
  // expected logs need not name them.
  void Log(const IEvent& e) {
    if (m_log == nullptr) return;
    const std::uint32_t m = e.GetNativeEvent().GetMessage();
    const char* text = m == Message::Create      ? "Create"
                       : m == Message::Destroy   ? "Destroy"
                       : m == Message::NcDestroy ? "NcDestroy"
                       : m == Message::SetFocus  ? "SetFocus"
                       : m == Message::KillFocus ? "KillFocus"
                                                 : nullptr;
    if (text != nullptr) m_log->push_back(m_name + ":" + text);
  }

  std::string m_name;
  std::vector<std::string>* m_log;
  CRecordingMouseTarget m_mouse;
  CLambdaArgCommand<const IEvent&> m_logger{[this](const IEvent& e) { Log(e); }};
};

// A child window of parent at rect, painted in one colour.
inline std::unique_ptr<CTestWidget> MakeColouredChild(Core::C2DRectangle rect, IWidget* parent, double r,
                                                      double g, double b) {
  // No name and no log are given, so this widget records no window messages.
  auto w = std::make_unique<CTestWidget>();
  w->SetPosition({rect.x, rect.y});
  w->SetSize({rect.width, rect.height});
  w->SetColour(r, g, b);
  // A failed creation fails the test but does not stop it: the caller still gets the widget, and
  // owns it.
  EXPECT_TRUE(w->CreateOwnedByWidget(parent));
  return w;
}

}  // namespace Wexel::GUI::Testing
