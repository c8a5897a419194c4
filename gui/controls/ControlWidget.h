// The base of the own-drawn controls: a native child widget whose "system control"
// (the default handling behind the widget's own handling) is the control's own
// drawing and input code. Derived controls paint in Paint and take input in
// ControlProc; what they leave goes on to the widget's default handling.
#pragma once

#include <cairo.h>

#include <memory>

#include "gui/graphics/text/Font.h"
#include "gui/windowing/Widget.h"

namespace Wexel::GUI::Widgets {

class CControlWidget : public CWidget {
 public:
  CControlWidget();
  ~CControlWidget() override;

  // The control's default handling of a message (the control's window procedure).
  void WindowProc(INativeEvent& event) override;
  void PrintTo(cairo_t* cr) override;
  // Paint draws what it likes: nothing counts as opaque.
  void ExcludeOpaqueAreaFrom(cairo_t*, const Core::C2DRectangle&) override {}
  // The parent's picture shows wherever a control paints nothing.
  bool IsTransparent() override { return true; }

  // The font the control draws with (the default GUI font while none is set).
  const Graphics::IFont* GetControlFont() const;
  // Repaints the whole control (never a derived class's refresh point).
  void Repaint() { CWidgetRoot::InvalidateAll(); }
  // A press taken away (hidden, destroyed, grabbed elsewhere) pushes nothing.
  void OnCaptureLost() override { SetPressed(false); }

 protected:
  // Paints the whole client area; the context is clipped to it.
  virtual void Paint(cairo_t* cr, Core::C2DSize size) = 0;
  // The control's own handling; false hands the message to the default handling.
  virtual bool ControlProc(INativeEvent& event) = 0;

  // Keeps a clone of the font (null: back to the default font) and repaints.
  void StoreFont(const Graphics::IFont* font);
  // Makes the child window (double clicks reach it as such) with the stored state.
  bool CreateControlWindow(IObject* parent);
  bool IsHot() const noexcept { return m_hot; }
  bool IsPressed() const noexcept { return m_pressed; }
  void SetPressed(bool pressed);
  Core::C2DPoint PointOf(const INativeEvent& event) const;
  bool Contains(const Core::C2DPoint& point);
  // Whether a modifier (Modifier::Shift, Control) was down for a key message.
  static bool KeyModifier(const INativeEvent& event, int modifier);

  std::unique_ptr<Graphics::IFont> m_font;

 private:
  bool m_hot = false;
  bool m_pressed = false;
};

}  // namespace Wexel::GUI::Widgets
