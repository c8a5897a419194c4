// The joystick: a thumb image moved over a transparent area shows x (left 0, right 1)
// and y (bottom 0, top 1); z has no picture. Input is the scratch pad's, with the x and
// y ranges sized to the thumb's travel so that a drag moves the thumb with the pointer.
// Only the thumb draws and takes the pointer.
#pragma once

#include "gui/graphics/images/ImageCatalog.h"
#include "gui/graphics/surface/Drawer.h"
#include "gui/lightwidgets/LightWidget.h"
#include "widgets/controls/images/ScratchPad.h"

namespace Wexel::DataModel::GUIWidgets {

class CImageJoystickGraphics : public Graphics::C2DGraphicsBase {
 public:
  // None is owned; all outlive the graphics.
  CImageJoystickGraphics(CPushableWidgetState* state, Controls::IParamViewer* x, Controls::IParamViewer* y);
  CImageJoystickGraphics(const CImageJoystickGraphics&) = delete;
  CImageJoystickGraphics& operator=(const CImageJoystickGraphics&) = delete;
  ~CImageJoystickGraphics() override;

  // One thumb image per pushable state; the mask (may be null) decides the hits.
  void SetImage(int state, const Graphics::ISharedBitmap& image, const Graphics::ISharedBitmap* mask);
  void SetAlphaImage(int state, const Graphics::ISharedBitmap& image, const Graphics::ISharedBitmap* mask,
                     std::uint8_t alpha);
  // -1 takes that side from the normal image; a given box takes the pointer as a whole.
  void SetThumbSize(int width, int height);
  void SetHorizontalMargin(int pixels);
  void SetVerticalMargin(int pixels);
  int GetHorizontalMargin() const noexcept { return m_hMargin; }
  int GetVerticalMargin() const noexcept { return m_vMargin; }
  Core::IEventProvider& GetMarginsChangedEvents() noexcept { return m_marginsChanged; }

  // The travel of the thumb's centre; 0 when the margins leave no room.
  int GetXTravel() const;
  int GetYTravel() const;
  Core::C2DSize GetThumbBoxSize() const;
  // Top-left corner of the thumb box.
  Core::C2DPoint GetThumbPosition() const;

  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsOpaque(const Core::C2DPoint& point) override;
  bool SetOpacity(double opacity) override;
  bool IsTransparent() override { return true; }

 private:
  Core::C2DSize NormalImageSize() const;
  // The box, and the image drawn inside it (past it when the box is the smaller).
  Core::C2DRectangle ThumbArea(Core::C2DPoint box) const;
  void OnThumbMoved();

  Core::C2DPoint m_lastThumb;
  Graphics::CDynamicImageCatalog m_images{5};
  CPushableWidgetState* m_state;
  Controls::IParamViewer* m_x;
  Controls::IParamViewer* m_y;
  int m_hMargin = 0;
  int m_vMargin = 0;
  Core::TCommand<CImageJoystickGraphics> m_thumbMoved{this, &CImageJoystickGraphics::OnThumbMoved};
  Core::TCommand<CImageJoystickGraphics> m_stateChanged{this, &CImageJoystickGraphics::InvalidateAll};
  Core::CEventProvider m_marginsChanged;
  double m_opacity = 1.0;
  Core::C2DSize m_thumbSize{-1, -1};
};

class CGUIImageParamJoystick : public GUI::CLightWidget {
 public:
  // All may be null: the element binds the parameters later.
  CGUIImageParamJoystick(ICaptureParam* x = nullptr, ICaptureParam* y = nullptr, ICaptureParam* z = nullptr,
                         System::ITimerProvider* timers = nullptr);
  ~CGUIImageParamJoystick() override;

  Graphics::I2DGraphics* GetContentGraphics() override { return &m_graphics; }
  GUI::IKeyboardTarget* GetKeyboardHandler() override { return &m_keyboard; }
  GUI::IMouseTarget* GetMouseHandler() override { return &m_mouse; }

  void SetFineEditEnabled(bool on);
  // The x and y ranges of both handlers from the thumb's travel.
  void UpdatePixelRanges();

  Controls::CParamControl& GetX() noexcept { return m_x; }
  Controls::CParamControl& GetY() noexcept { return m_y; }
  Controls::CParamControl& GetZ() noexcept { return m_z; }
  CPushableWidgetState& GetState() noexcept { return m_state; }
  CImageJoystickGraphics& GetJoystickGraphics() noexcept { return m_graphics; }
  CScratchPadMouseControl& GetMouseControl() noexcept { return m_mouse; }
  CScratchPadKeyboardControl& GetKeyboardControl() noexcept { return m_keyboard; }

 private:
  Controls::CParamControl m_x, m_y, m_z;
  CPushableWidgetState m_state;
  CImageJoystickGraphics m_graphics;
  CScratchPadMouseControl m_mouse;
  CScratchPadKeyboardControl m_keyboard;
  Core::TCommand<CGUIImageParamJoystick> m_pixelRanges{this, &CGUIImageParamJoystick::UpdatePixelRanges};
  Core::TCommand<CScratchPadMouseControl> m_endGesture{&m_mouse, &CScratchPadMouseControl::EndGesture};
};

}  // namespace Wexel::DataModel::GUIWidgets
