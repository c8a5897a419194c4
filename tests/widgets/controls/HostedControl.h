// A control in a light-widget host, driven by native mouse messages.
#pragma once

#include "gui/windowing/VirtualChildren.h"
#include "tests/gui/lightwidgets/LightTestSupport.h"
#include "tests/widgets/controls/ControlTestSupport.h"

namespace Wexel::DataModel::GUIWidgets::ControlTest {

// A control at (10, 10) of a 100 x 100 light-widget root in a host, driven by native mouse
// messages in the root's coordinates, as the native widget passes them.
struct Hosted {
  explicit Hosted(GUI::ILightWidget& w) : widget(w) {
    root.content.opaque = false;
    root.AddChild(&widget, 0, nullptr);
    widget.SetPosition({10, 10});
  }
  ~Hosted() { root.RemoveChild(&widget); }
  GUI::IMouseTarget& Mouse() { return *host.GetMouseTarget(); }
  // A move with the left button held is a move, then a drag.
  void Move(int x, int y, bool held = false) {
    const GUI::Testing::CMouse move(GUI::Message::MouseMove, x, y, held ? GUI::MouseKey::Left : 0);
    Mouse().OnMouseMove(move.event);
    if (held) Mouse().OnMouseDrag(move.event);
  }
  void Down(int x, int y, std::uintptr_t keys = 0) {
    Move(x, y, false);
    Mouse().OnLeftButtonDown(
        GUI::Testing::CMouse(GUI::Message::LButtonDown, x, y, GUI::MouseKey::Left | keys).event);
  }
  void Up(int x, int y) { Mouse().OnLeftButtonUp(GUI::Testing::CMouse(GUI::Message::LButtonUp, x, y).event); }
  void Click(int x, int y) {
    Down(x, y);
    Up(x, y);
  }
  // The order the windowing layer synthesises: down, up, double, up.
  void DoubleClick(int x, int y) {
    Click(x, y);
    Mouse().OnLeftDoubleClick(
        GUI::Testing::CMouse(GUI::kLButtonDoubleClick, x, y, GUI::MouseKey::Left).event);
    Up(x, y);
  }
  void RightDown(int x, int y) {
    Move(x, y);
    Mouse().OnRightButtonDown(
        GUI::Testing::CMouse(GUI::Message::RButtonDown, x, y, GUI::MouseKey::Right).event);
  }
  void RightUp(int x, int y) {
    Mouse().OnRightButtonUp(GUI::Testing::CMouse(GUI::Message::RButtonUp, x, y).event);
  }

  GUI::ILightWidget& widget;
  GUI::Testing::CTestWidget root{{100, 100}};
  GUI::Testing::CTestHost host{&root, 0};
};

}  // namespace Wexel::DataModel::GUIWidgets::ControlTest
