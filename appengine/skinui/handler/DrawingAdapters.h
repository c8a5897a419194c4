// Drawing objects the skin elements give some light widgets: one that draws a native
// widget with its children (the drag image of a native widget), and one whose content
// a script draws (CANVAS).
#pragma once

#include <cstdint>
#include <memory>

#include "core/Command.h"
#include "core/Disconnect.h"
#include "gui/graphics/surface/Drawer.h"
#include "gui/graphics/text/Font.h"
#include "gui/windowing/WidgetInterfaces.h"

namespace Wexel::AppEngine {

// Every operation goes to the hosted widget (not owned).
class CRecursiveWidgetGraphics : public virtual Graphics::I2DGraphics {
 public:
  explicit CRecursiveWidgetGraphics(GUI::IWidget* widget) : m_widget(widget) {}

  void Draw(Graphics::IDrawSurface& surface) override;
  bool IsOpaque(const Core::C2DPoint& point) override;
  // A widget with native children applies its own opacity (1 for the drawer); one
  // without gets the given opacity times its own.
  bool SetOpacity(double opacity) override;
  Core::C2DSize GetSize() override { return m_widget->GetSize(); }
  Core::IEventProvider& GetSizeEvents() override { return m_widget->GetSizeEvents(); }
  void SetSize(const Core::C2DSize& size) override { m_widget->SetSize(size); }
  Core::TIArgEventProvider<const Core::C2DRectangle&>& GetInvalidateEvents() override { return m_invalidate; }
  bool IsTransparent() override { return m_widget->IsTransparent(); }
  void ExcludeOpaqueArea(Graphics::IDrawSurface& surface, const Core::C2DPoint& origin,
                         const Core::C2DRectangle& clip) override;

 private:
  GUI::IWidget* m_widget;
  Core::TArgEventProvider<const Core::C2DRectangle&> m_invalidate;
};

// What a canvas's script draws with (the scripting layer makes the surface its current
// canvas for the call).
class ICanvasDrawCallback {
 public:
  virtual void DrawCanvas(Graphics::IDrawSurface& surface) = 0;
  virtual ~ICanvasDrawCallback() = default;
};

class CScriptCanvasGraphics : public Graphics::C2DGraphicsBase, public virtual Core::IDisconnect {
 public:
  // callback: not owned, may be null.
  CScriptCanvasGraphics(ICanvasDrawCallback* callback, bool mouseSensitive)
      : m_callback(callback), m_mouseSensitive(mouseSensitive) {}

  // In a saved state, with the canvas's font, its colour as the source and the scale.
  void Draw(Graphics::IDrawSurface& surface) override;
  // A mouse-sensitive canvas takes the pointer over its whole rectangle, another nowhere.
  bool IsOpaque(const Core::C2DPoint&) override { return m_mouseSensitive; }
  bool SetOpacity(double) override { return m_scriptHandlesOpacity; }
  bool IsTransparent() override { return m_transparent; }
  // The script may go before the graphics.
  void Disconnect() override { m_callback = nullptr; }

  void SetScriptHandlesOpacity(bool handles) noexcept { m_scriptHandlesOpacity = handles; }
  void SetScale(double scale) noexcept { m_scale = scale; }
  void SetTransparent(bool transparent) noexcept { m_transparent = transparent; }
  // 0xRRGGBB; a change redraws everything.
  void SetColor(std::uint32_t color);
  void SetFont(const Graphics::IFontDescription& font);

 private:
  bool m_scriptHandlesOpacity = false;
  double m_scale = 1.0;
  bool m_transparent = true;
  ICanvasDrawCallback* m_callback;
  std::uint32_t m_color = 0;
  std::unique_ptr<Graphics::CFontDescription> m_font;
  bool m_mouseSensitive;
};

}  // namespace Wexel::AppEngine
