// The image group box: a frame of any size from nine images, the corners at their size,
// the edges and the centre tiled (or stretched) over the rest. A decoration: by default
// the pointer goes through it.
#pragma once

#include "gui/graphics/images/ImageGraphics.h"
#include "gui/lightwidgets/LightWidget.h"

namespace Wexel::DataModel::GUIWidgets {

class CImageGroupBoxGraphics : public Graphics::C2DGraphicsBase {
 public:
  // Parts by index: the corners 0, 2, 6, 8; the edges 1 (top), 3 (left), 5 (right), 7
  // (bottom); the centre 4.
  static constexpr int kParts = 9;

  CImageGroupBoxGraphics();

  // Redraw the box; the part rectangles stay until the next SetSize.
  void SetPartImage(int index, const Graphics::ISharedBitmap& image, const Graphics::ISharedBitmap* mask);
  void SetPartAlphaImage(int index, const Graphics::ISharedBitmap& image, const Graphics::ISharedBitmap* mask,
                         std::uint8_t alpha);
  // Of the edges and the centre (CImageGraphics::DrawMode); repeat at first.
  void SetEdgeFillMode(int mode);
  Core::C2DRectangle GetPartRect(int index) const { return {m_positions[index], m_sizes[index]}; }

  void SetSize(const Core::C2DSize& size) override;
  void Draw(Graphics::IDrawSurface& surface) override;
  // Only inside a part's own rectangle does the part decide.
  bool IsOpaque(const Core::C2DPoint& point) override;
  bool SetOpacity(double opacity) override;
  bool IsTransparent() override;
  void ExcludeOpaqueArea(Graphics::IDrawSurface& surface, const Core::C2DPoint& origin,
                         const Core::C2DRectangle& clip) override;

 private:
  void Layout();
  bool IsEmptyPart(int index) const;

  Graphics::CImageGraphics m_parts[kParts];
  Core::C2DPoint m_positions[kParts];
  Core::C2DSize m_sizes[kParts];
  int m_edgeFillMode = Graphics::CImageGraphics::kPlain;
};

class CGUIImageGroupBox : public GUI::CLightWidget {
 public:
  CGUIImageGroupBox();
  ~CGUIImageGroupBox() override;
  Graphics::I2DGraphics* GetContentGraphics() override { return &m_graphics; }
  CImageGroupBoxGraphics& GetBoxGraphics() noexcept { return m_graphics; }

 private:
  CImageGroupBoxGraphics m_graphics;
};

}  // namespace Wexel::DataModel::GUIWidgets
