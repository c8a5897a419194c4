// The general light widgets whose only job is to show one drawing object: any
// graphics (owned or not), a text kept in the widget's own text value, or an image.
#pragma once

#include "core/CaptureText.h"
#include "core/Ownership.h"
#include "gui/graphics/images/ImageGraphics.h"
#include "gui/graphics/text/TextDrawer.h"
#include "gui/lightwidgets/LightWidget.h"

namespace Wexel::GUI::LightWidgets {

class CGraphicsLightWidget : public CLightWidget {
 public:
  // owned: the widget destroys the graphics with itself; otherwise the graphics must
  // outlive the widget.
  CGraphicsLightWidget(Graphics::I2DGraphics* graphics, bool owned);
  ~CGraphicsLightWidget() override;
  Graphics::I2DGraphics* GetContentGraphics() override { return m_content.Get(); }

 private:
  Core::TOwnership<Graphics::I2DGraphics> m_content;
};

// Shows the text of its own text value; with auto-size the widget takes the text's size.
class CTextLightWidget : public CLightWidget {
 public:
  CTextLightWidget(bool transparent, bool autoSize);
  ~CTextLightWidget() override;
  Graphics::I2DGraphics* GetContentGraphics() override { return &m_drawer; }

  // The widget's own copy of its text, with a capture: setting it shows the new text.
  DataModel::CCaptureText& GetText() noexcept { return m_text; }
  Graphics::CTextDrawer& GetDrawer() noexcept { return m_drawer; }

 private:
  DataModel::CCaptureText m_text;
  Graphics::CTextDrawer m_drawer;
};

// Shows one image plainly, tiled or stretched; its creator configures the image graphics.
class CBitmapLightWidget : public CLightWidget {
 public:
  CBitmapLightWidget();
  ~CBitmapLightWidget() override;
  Graphics::I2DGraphics* GetContentGraphics() override { return &m_image; }

  Graphics::CImageGraphics& GetImage() noexcept { return m_image; }

 private:
  Graphics::CImageGraphics m_image;
};

}  // namespace Wexel::GUI::LightWidgets
