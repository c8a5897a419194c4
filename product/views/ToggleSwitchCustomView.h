// An invisible mouse area that turns clicks into two skin parameters: a command code (the
// button and the modifier keys held) and whether a button is held down on the area.
#pragma once

#include <cstdint>
#include <string>

#include "appengine/skinui/elements/CustomWidget.h"
#include "datamodel/CaptureObject.h"

namespace Mirel {

namespace WD = Wexel::DataModel;
namespace WA = Wexel::AppEngine;
namespace WG = Wexel::GUI;

class ToggleSwitchCustomView : public virtual WA::ICustomWidget,
                               public virtual WG::IKeyboardEventsHandler,
                               public virtual WG::IMouseEventsHandler,
                               public virtual WA::ICustomNative2DRenderer {
 public:
  static constexpr int kLeft = 1, kRight = 2;
  static constexpr int kAltFlag = 4, kControlFlag = 8, kShiftFlag = 16;

  ToggleSwitchCustomView(const char* paramId, const char* param2Id);

  // 4 with Alt, 8 with Control, 16 with Shift, summed.
  virtual std::int32_t GetModifierFlags(const WG::IMouseEvent& event);

  // ICustomWidget
  Wexel::Core::IMessageLog* SetContext(Wexel::Core::IMessageLog* log) override;
  bool Link(WA::IAppGuiConnect& connect) override;
  void Unlink() override;
  WA::ICustomNative2DRenderer* GetNativeRenderer() override { return this; }
  WG::IKeyboardEventsHandler* GetKeyboardEventsHandler() override { return nullptr; }
  WG::IMouseEventsHandler* GetMouseEventsHandler() override { return this; }

  // IKeyboardEventsHandler: never offered to the host.
  bool HandlesKey(const WG::IKeyEvent&) override { return false; }
  bool OnKeyDown(const WG::IKeyEvent&) override { return false; }
  bool OnKeyUp(const WG::IKeyEvent&) override { return false; }
  void OnFocusGained(const WG::IEvent&) override {}
  void OnFocusLost(const WG::IEvent&) override {}

  // IMouseEventsHandler
  bool OnMouseMove(const WG::IMouseEvent&) override { return true; }
  bool OnMouseDrag(const WG::IMouseEvent&) override { return true; }
  bool OnLeftButtonDown(const WG::IMouseEvent& event) override;
  bool OnLeftButtonUp(const WG::IMouseEvent& event) override;
  bool OnLeftClick(const WG::IMouseEvent&) override { return false; }
  bool OnLeftDoubleClick(const WG::IMouseEvent& event) override;
  bool OnRightButtonDown(const WG::IMouseEvent& event) override;
  bool OnRightButtonUp(const WG::IMouseEvent& event) override;
  bool OnRightClick(const WG::IMouseEvent&) override { return false; }
  bool OnRightDoubleClick(const WG::IMouseEvent&) override { return false; }
  bool OnMouseWheel(const WG::IMouseWheelEvent&) override { return false; }
  bool OnMouseHover(const WG::IMouseEvent&) override { return true; }
  bool OnMouseEnter(const WG::IMouseEvent&) override;
  bool OnMouseLeave(const WG::IMouseEvent&) override;

  // ICustomNative2DRenderer: draws nothing.
  int GetPreferredWidth() override { return -1; }
  int GetPreferredHeight() override { return -1; }
  void SetWidth(int width) override { m_width = width; }
  void SetHeight(int height) override { m_height = height; }
  void Render(Wexel::Graphics::NativeDC*) override {}
  bool HandlesOpacity() override { return true; }
  // Both far edges belong to the area.
  bool HitTest(int x, int y) override { return x >= 0 && x <= m_width && y >= 0 && y <= m_height; }

 private:
  bool Linked() const noexcept { return m_pCommandParam && m_pCommandParam2; }
  // Command then pressed state, as plain value writes; nothing unless both are linked.
  bool Send(double command, double pressed);

  WD::ICaptureParam* m_pCommandParam = nullptr;
  std::string m_paramId;
  WD::ICaptureParam* m_pCommandParam2 = nullptr;
  std::string m_param2Id;
  Wexel::Core::IMessageLog* m_log = nullptr;
  int m_width = 0, m_height = 0;
  bool m_inside = false;
};

class ToggleSwitchCustomViewFactory : public WA::ICustomWidgetFactory {
 public:
  Wexel::Core::IMessageLog* SetContext(Wexel::Core::IMessageLog* log) override;
  // "param_id" and "param2_id".
  WA::ICustomWidget* CreateWidget(const Wexel::Containers::IConstNamedAttributes& attributes) override;

 private:
  Wexel::Core::IMessageLog* m_log = nullptr;
};

}  // namespace Mirel
