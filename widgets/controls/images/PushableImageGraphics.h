// The drawing of a pushable image widget: one whole image per pushable state, the one of
// the widget's current state.
#pragma once

#include "gui/graphics/images/MultiImageDrawer.h"
#include "widgets/controls/input/PushableWidgetState.h"

namespace Wexel::DataModel::GUIWidgets {

class CPushableImageWidgetGraphics : public Graphics::C2DGraphicsBase {
 public:
  // The state is not owned and outlives the graphics.
  explicit CPushableImageWidgetGraphics(Core::TIConstValue<PushableWidget::EStateValue>* state);
  CPushableImageWidgetGraphics(const CPushableImageWidgetGraphics&) = delete;
  CPushableImageWidgetGraphics& operator=(const CPushableImageWidgetGraphics&) = delete;
  ~CPushableImageWidgetGraphics() override;

  // Neither resizes nor redraws; the owner calls UpdateSize once the images are in.
  void SetImage(int state, const Graphics::ISharedBitmap& image, const Graphics::ISharedBitmap* mask);
  void SetAlphaImage(int state, const Graphics::ISharedBitmap& image, const Graphics::ISharedBitmap* mask,
                     std::uint8_t alpha);
  // Takes the largest width and height of the five images; a size set later (by a
  // layout) changes what is reported, not what is drawn.
  void UpdateSize();

  void Draw(Graphics::IDrawSurface& surface) override { m_drawer.Draw(surface); }
  bool IsOpaque(const Core::C2DPoint& point) override { return m_drawer.IsOpaque(point); }
  bool SetOpacity(double opacity) override { return m_drawer.SetOpacity(opacity); }
  bool IsTransparent() override { return m_drawer.IsTransparent(); }

  int GetImageIndex() const noexcept { return m_drawer.GetImageIndex(); }
  Graphics::CMultiImageDrawer& GetDrawer() noexcept { return m_drawer; }

 private:
  void OnStateChanged() { m_drawer.SetImageIndex(m_state->GetValue()); }
  void RelayInvalidate(const Core::C2DRectangle& rect) { Invalidate(rect); }

  Core::TIConstValue<PushableWidget::EStateValue>* m_state;
  Graphics::CMultiImageDrawer m_drawer;
  Core::TCommand<CPushableImageWidgetGraphics> m_stateCommand{this,
                                                              &CPushableImageWidgetGraphics::OnStateChanged};
  Core::TArgCommand<CPushableImageWidgetGraphics, const Core::C2DRectangle&> m_relay{
      this, &CPushableImageWidgetGraphics::RelayInvalidate};
};

}  // namespace Wexel::DataModel::GUIWidgets
