// Painting widgets outside their window's own paint: one widget's window with its
// opacity (through a cached 32-bit bitmap), or a widget's whole subtree into a
// drawing surface (drag images, printing, pictures of an editor).
#pragma once

#include <cairo.h>

#include "core/Command.h"
#include "gui/graphics/surface/Drawer.h"

namespace Wexel::GUI {

class CWidgetBase;

class CWidgetDrawer {
 public:
  explicit CWidgetDrawer(CWidgetBase& owner);
  CWidgetDrawer(const CWidgetDrawer&) = delete;
  CWidgetDrawer& operator=(const CWidgetDrawer&) = delete;
  virtual ~CWidgetDrawer();

  // The owner's window without its children, at the context's origin.
  virtual void Draw(cairo_t* cr);
  // Whether the owner's window takes the point (client coordinates).
  virtual bool IsOpaque(const Core::C2DPoint& point);
  bool HasCache() const noexcept { return m_cache != nullptr; }

 private:
  void OnOpacityChanged();
  void ReleaseCache();

  CWidgetBase& m_owner;
  cairo_surface_t* m_cache = nullptr;
  Core::TCommand<CWidgetDrawer> m_opacityListener{this, &CWidgetDrawer::OnOpacityChanged};
  bool m_listening = false;
};

class CRecursiveWidgetDrawer : public virtual Graphics::I2DDrawer {
 public:
  explicit CRecursiveWidgetDrawer(CWidgetBase& owner) : m_owner(owner) {}
  // The owner's window and its shown children, bottom first.
  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsOpaque(const Core::C2DPoint& point) override;
  // Native widgets carry their opacity themselves.
  bool SetOpacity(double) override { return false; }

 private:
  CWidgetBase& m_owner;
};

}  // namespace Wexel::GUI
