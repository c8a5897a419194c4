// The text widgets of parameters and strings: the passive parameter text, the text
// control that is turned like a knob and colours its text by state, and the string
// viewer and editable string field.
#pragma once

#include <memory>

#include "gui/graphics/text/TextDrawer.h"
#include "gui/lightwidgets/LightWidget.h"
#include "widgets/controls/bindings/TextBindings.h"
#include "widgets/controls/input/KnobUserControls.h"
#include "widgets/controls/native/FineEditDialogs.h"

namespace Wexel::DataModel::GUIWidgets {

// A parameter's text; takes no input.
class CGUIParamTextWidget : public GUI::CLightWidget {
 public:
  explicit CGUIParamTextWidget(IConstCaptureParam* param = nullptr, bool autoSize = true);
  ~CGUIParamTextWidget() override;

  Graphics::I2DGraphics* GetContentGraphics() override { return &m_drawer; }
  Controls::CParamTextViewer& GetViewer() noexcept { return m_viewer; }
  Graphics::CTextDrawer& GetTextDrawer() noexcept { return m_drawer; }

 private:
  Controls::CParamTextViewer m_viewer;
  Graphics::CTextDrawer m_drawer;
};

// The text drawer of the text control, its colour chosen by the pushable state.
class CTextControlGraphics : public Graphics::C2DGraphicsBase {
 public:
  // Neither is owned; both outlive the graphics.
  CTextControlGraphics(Core::TIConstValue<const char*>* text,
                       Core::TIConstValue<PushableWidget::EStateValue>* state, bool autoSize);
  CTextControlGraphics(const CTextControlGraphics&) = delete;
  CTextControlGraphics& operator=(const CTextControlGraphics&) = delete;
  ~CTextControlGraphics() override;

  // state 0..4 (PushableWidget::EStateValue); others are ignored.
  void SetStateColor(int state, const Graphics::CRGBColor& color);
  const Graphics::CRGBColor& GetStateColor(int state) const { return m_colors[Clamp(state)]; }
  Graphics::CTextDrawer& GetTextDrawer() noexcept { return m_drawer; }

  void Draw(Graphics::IDrawSurface& surface) override { m_drawer.Draw(surface); }
  bool IsOpaque(const Core::C2DPoint& point) override { return m_drawer.IsOpaque(point); }
  bool SetOpacity(double opacity) override { return m_drawer.SetOpacity(opacity); }
  bool IsTransparent() override { return m_drawer.IsTransparent(); }
  // Sizes the text drawer too.
  void SetSize(const Core::C2DSize& size) override;

 private:
  static int Clamp(int state) noexcept { return state < 0 || state > 4 ? 1 : state; }
  void ApplyStateColor();
  void FollowDrawerSize() { C2DGraphicsBase::SetSize(m_drawer.GetSize()); }
  void RelayInvalidate(const Core::C2DRectangle& rect) { Invalidate(rect); }

  Graphics::CTextDrawer m_drawer;
  Graphics::CRGBColor m_colors[5];
  Core::TArgCommand<CTextControlGraphics, const Core::C2DRectangle&> m_relay{
      this, &CTextControlGraphics::RelayInvalidate};
  Core::TCommand<CTextControlGraphics> m_stateCommand{this, &CTextControlGraphics::ApplyStateColor};
  Core::TCommand<CTextControlGraphics> m_sizeCommand{this, &CTextControlGraphics::FollowDrawerSize};
  Core::TIConstValue<PushableWidget::EStateValue>* m_state;
};

// A parameter's text that is dragged, wheeled, keyed and fine-edited like a knob.
class CGUIParamTextControl : public GUI::CLightWidget {
 public:
  // Without timers every wheel notch is a whole edit; transparent: no background.
  explicit CGUIParamTextControl(ICaptureParam* param = nullptr, System::ITimerProvider* timers = nullptr,
                                bool transparent = true, bool autoSize = false);
  ~CGUIParamTextControl() override;

  GUI::IKeyboardTarget* GetKeyboardHandler() override { return &m_keyboard; }
  GUI::IMouseTarget* GetMouseHandler() override { return &m_mouse; }
  Graphics::I2DGraphics* GetContentGraphics() override { return &m_graphics; }

  // Binds the control and the text to one parameter (null: none).
  void Connect(ICaptureParam* param);
  void SetStateColor(int state, const Graphics::CRGBColor& color) { m_graphics.SetStateColor(state, color); }
  void SetPixelRange(int pixels);
  void SetDragOrientation(bool horizontal) { m_mouse.SetHorizontal(horizontal); }

  Controls::CParamControl& GetBinding() noexcept { return m_binding; }
  Controls::CParamTextViewer& GetViewer() noexcept { return m_viewer; }
  CPushableWidgetState& GetState() noexcept { return m_state; }
  CTextControlGraphics& GetTextGraphics() noexcept { return m_graphics; }
  CParamKnobMouseControl& GetMouseControl() noexcept { return m_mouse; }
  CParamKnobKeyboardControl& GetKeyboardControl() noexcept { return m_keyboard; }

 private:
  Controls::CParamControl m_binding;
  Controls::CParamTextViewer m_viewer;
  CPushableWidgetState m_state;
  CTextControlGraphics m_graphics;
  CParamKnobMouseControl m_mouse;
  CParamKnobKeyboardControl m_keyboard;
  Core::TCommand<CParamKnobMouseControl> m_endGesture{&m_mouse, &CParamKnobMouseControl::EndGesture};
};

// A model string's text; takes no input.
class CGUIStringViewer : public GUI::CLightWidget {
 public:
  explicit CGUIStringViewer(IConstCaptureString* source = nullptr, bool transparent = true,
                            bool autoSize = false);
  ~CGUIStringViewer() override;

  Graphics::I2DGraphics* GetContentGraphics() override { return &m_drawer; }
  Controls::CStringViewer& GetViewer() noexcept { return m_viewer; }
  Graphics::CTextDrawer& GetTextDrawer() noexcept { return m_drawer; }

 private:
  Controls::CStringViewer m_viewer;
  Graphics::CTextDrawer m_drawer;
};

// A model string's text that a click edits in the string fine-edit dialog and a right
// click resets to the string's default.
class CGUIStringEditableViewer : public GUI::CLightWidget {
 public:
  explicit CGUIStringEditableViewer(ICaptureString* source = nullptr, bool transparent = true,
                                    bool autoSize = false);
  ~CGUIStringEditableViewer() override;

  GUI::IMouseTarget* GetMouseHandler() override { return &m_mouse; }
  Graphics::I2DGraphics* GetContentGraphics() override { return &m_drawer; }
  Controls::CStringControl& GetControl() noexcept { return m_control; }
  Graphics::CTextDrawer& GetTextDrawer() noexcept { return m_drawer; }
  // The open (or last) editor, or null.
  CGUISysStringFineEditDialog* GetDialog() noexcept { return m_mouse.GetDialog(); }

  class CMouseEvents : public GUI::CMouseTarget {
   public:
    CMouseEvents(GUI::IMouseTarget* next, CGUIStringEditableViewer& owner)
        : CMouseTarget(next), m_owner(owner) {}
    void OnLeftClick(const GUI::IMouseEvent& e) override;
    void OnRightButtonDown(const GUI::IMouseEvent& e) override;
    CGUISysStringFineEditDialog* GetDialog() noexcept { return m_dialog.get(); }

   private:
    CGUIStringEditableViewer& m_owner;
    std::unique_ptr<CGUISysStringFineEditDialog> m_dialog;
  };

 private:
  Controls::CStringControl m_control;
  Graphics::CTextDrawer m_drawer;
  CMouseEvents m_mouse;
};

}  // namespace Wexel::DataModel::GUIWidgets
