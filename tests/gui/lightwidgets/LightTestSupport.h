// Light widgets for tests: a content of one colour that counts its drawings and
// says whether it takes an opacity, a widget over it, and a handler that writes
// every input call it receives into a shared log.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gui/graphics/surface/DrawingRoutines.h"
#include "gui/lightwidgets/LightWidget.h"
#include "gui/lightwidgets/LightWidgetAdapter.h"
#include "gui/windowing/SystemCursor.h"
#include "tests/gui/windowing/LambdaCommands.h"

namespace Wexel::GUI::Testing {

class CTestContent : public Graphics::C2DGraphicsBase {
 public:
  void Draw(Graphics::IDrawSurface& surface) override {
    ++draws;
    if (onDraw) onDraw(surface);
    const Core::C2DSize size = GetCurrentSize();
    if (!fill) return;
    Graphics::SetSourceColor(surface, color, accepted ? opacity : 1.0);
    Graphics::FillRectangle(surface, {0, 0, size.width, size.height});
  }
  bool IsOpaque(const Core::C2DPoint& p) override {
    const Core::C2DSize size = GetCurrentSize();
    return opaque && p.x >= 0 && p.y >= 0 && p.x < size.width && p.y < size.height;
  }
  bool IsTransparent() override { return transparent; }
  bool SetOpacity(double value) override {
    opacity = value;
    accepted = acceptsOpacity;
    return acceptsOpacity;
  }

  Graphics::CRGBColor color{255, 0, 0};
  bool fill = true;
  bool opaque = true;
  bool transparent = false;
  bool acceptsOpacity = false;
  bool accepted = false;
  double opacity = 1.0;
  int draws = 0;
  std::function<void(Graphics::IDrawSurface&)> onDraw;
};

class CTestWidget : public CLightWidget {
 public:
  explicit CTestWidget(Core::C2DSize size = {10, 10}, std::function<void()> onDelete = {})
      : m_onDelete(std::move(onDelete)) {
    content.SetSize(size);
    ConnectGraphics();
  }
  ~CTestWidget() override {
    DisconnectGraphics();
    if (m_onDelete) m_onDelete();
  }
  Graphics::I2DGraphics* GetContentGraphics() override { return &content; }

  CTestContent content;

 private:
  std::function<void()> m_onDelete;
};

// Writes "<name> <call> x,y" for each call (positions as the widget sees them).
class CLogHandler : public IMouseTarget, public IKeyboardTarget {
 public:
  CLogHandler(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
  void Attach(CLightWidget& widget) {
    widget.GetMouseHandler();
    static_cast<CMouseTarget*>(widget.GetMouseHandler())->SetDelegate(this);
    static_cast<CKeyboardTarget*>(widget.GetKeyboardHandler())->SetInner(this);
  }

  void OnMouseMove(const IMouseEvent& e) override { Log("move", e); }
  bool OnMouseDrag(const IMouseEvent& e) override {
    Log("drag", e);
    return true;
  }
  void OnLeftButtonDown(const IMouseEvent& e) override { Log("ldown", e); }
  void OnLeftButtonUp(const IMouseEvent& e) override { Log("lup", e); }
  void OnLeftClick(const IMouseEvent& e) override { Log("lclick", e); }
  void OnLeftDoubleClick(const IMouseEvent& e) override { Log("ldouble", e); }
  void OnRightButtonDown(const IMouseEvent& e) override { Log("rdown", e); }
  void OnRightButtonUp(const IMouseEvent& e) override { Log("rup", e); }
  void OnRightClick(const IMouseEvent& e) override { Log("rclick", e); }
  void OnRightDoubleClick(const IMouseEvent& e) override { Log("rdouble", e); }
  void OnMouseWheel(const IMouseWheelEvent&) override { m_log.push_back(m_name + " wheel"); }
  void OnMouseHover(const IMouseEvent& e) override { Log("hover", e); }
  void OnMouseEnter(const IMouseEvent& e) override { Log("enter", e); }
  void OnMouseLeave(const IMouseEvent&) override { m_log.push_back(m_name + " leave"); }

  void OnKeyDown(const IKeyEvent&) override { m_log.push_back(m_name + " keydown"); }
  void OnKeyUp(const IKeyEvent&) override { m_log.push_back(m_name + " keyup"); }
  void OnHotKey(const IHotKeyEvent&) override {}
  bool HandlesKey(const IKeyEvent&) override { return handlesKeys; }
  void OnFocusGained(const IEvent&) override { m_log.push_back(m_name + " focus"); }
  void OnFocusLost(const IEvent&) override { m_log.push_back(m_name + " unfocus"); }

  bool handlesKeys = false;

 private:
  void Log(const char* call, const IMouseEvent& e) {
    const Core::C2DPoint p = e.GetPosition();
    m_log.push_back(m_name + " " + call + " " + std::to_string(p.x) + "," + std::to_string(p.y));
  }
  std::string m_name;
  std::vector<std::string>& m_log;
};

// A host without a window counts as visible, as its window would be while it gets input;
// it counts the times it is asked (a window asks the X server).
class CTestHost : public CLightWidgetAdapter {
 public:
  using CLightWidgetAdapter::CLightWidgetAdapter;
  bool IsVisible() override {
    ++visibilityAsked;
    return IsShown();
  }
  int visibilityAsked = 0;
};

// A mouse message as the native widget would pass it: buttons held after the event
// in wParam, the position in lParam.
struct CMouse {
  CMouse(std::uint32_t message, int x, int y, std::uintptr_t buttons = 0)
      : native(0, message, buttons, PackPoint(x, y)), event(native) {}
  CNativeEvent native;
  CMouseEvent event;
};

}  // namespace Wexel::GUI::Testing
