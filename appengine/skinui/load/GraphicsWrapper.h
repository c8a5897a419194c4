// The background of a skin's root light widget: the graphics the skin gives it can be
// replaced while the widget keeps its place, so the widget holds this wrapper instead.
#pragma once

#include "core/Command.h"
#include "gui/graphics/surface/Drawer.h"

namespace Wexel::AppEngine {

class GraphicsWrapper : public virtual Graphics::I2DGraphics {
 public:
  GraphicsWrapper() = default;
  GraphicsWrapper(const GraphicsWrapper&) = delete;
  GraphicsWrapper& operator=(const GraphicsWrapper&) = delete;
  ~GraphicsWrapper() override { Wrap(nullptr); }

  // Wraps graphics (not owned; may be null) at the size the widget has, and gives the
  // previous one back to the caller.
  Graphics::I2DGraphics* Wrap(Graphics::I2DGraphics* graphics);
  Graphics::I2DGraphics* GetWrapped() const noexcept { return m_wrapped; }

  void Draw(Graphics::IDrawSurface& surface) override {
    if (m_wrapped) m_wrapped->Draw(surface);
  }
  bool IsOpaque(const Core::C2DPoint& point) override { return !m_wrapped || m_wrapped->IsOpaque(point); }
  bool SetOpacity(double opacity) override { return m_wrapped && m_wrapped->SetOpacity(opacity); }
  Core::C2DSize GetSize() override { return m_wrapped ? m_wrapped->GetSize() : Core::C2DSize(); }
  Core::IEventProvider& GetSizeEvents() override { return m_sizeEvents; }
  void SetSize(const Core::C2DSize& size) override;
  Core::TIArgEventProvider<const Core::C2DRectangle&>& GetInvalidateEvents() override { return m_invalidate; }
  bool IsTransparent() override { return !m_wrapped || m_wrapped->IsTransparent(); }
  void ExcludeOpaqueArea(Graphics::IDrawSurface& surface, const Core::C2DPoint& origin,
                         const Core::C2DRectangle& clip) override {
    if (m_wrapped) m_wrapped->ExcludeOpaqueArea(surface, origin, clip);
  }

 private:
  void OnSizeChanged() { m_sizeEvents.Notify(); }
  void OnInvalidate(const Core::C2DRectangle& area) { m_invalidate.Notify(area); }

  Graphics::I2DGraphics* m_wrapped = nullptr;
  // The size last given, for a background wrapped later.
  Core::C2DSize m_size;
  bool m_sized = false;
  Core::CEventProvider m_sizeEvents;
  Core::TArgEventProvider<const Core::C2DRectangle&> m_invalidate;
  Core::TCommand<GraphicsWrapper> m_sizeCommand{this, &GraphicsWrapper::OnSizeChanged};
  Core::TArgCommand<GraphicsWrapper, const Core::C2DRectangle&> m_invalidateCommand{
      this, &GraphicsWrapper::OnInvalidate};
};

}  // namespace Wexel::AppEngine
