// What the plot drawers share: the limits that keep skin and script values from costing
// without bound, the sanitising of curve positions, pixel images that only grow, and
// the light widget that shows one plot drawing.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>

#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/surface/Drawer.h"
#include "gui/lightwidgets/LightWidget.h"

namespace Wexel::DataModel::GUIWidgets {

// Samples per pixel and discrete positions a plot takes at most.
constexpr float kMaxSampleRate = 8.0f;
constexpr int kMaxPlotPositions = 65536;
// cairo's largest image side.
constexpr int kMaxImageSide = 32767;

// NaN and negative rates give 0 (draws nothing); at most kMaxSampleRate.
float ClampSampleRate(float rate) noexcept;
// A finite position unchanged; +inf 2, -inf and NaN -1 (outside the drawing, paths finite).
double SanitizePosition(double position) noexcept;
// A positions count as the plots use it: at most kMaxPlotPositions, truncated.
int PlotPositions(double shownPositions) noexcept;

// A premultiplied 32-bit image that grows to the size asked and never shrinks.
class CPlotImage {
 public:
  CPlotImage() = default;
  CPlotImage(const CPlotImage&) = delete;
  CPlotImage& operator=(const CPlotImage&) = delete;

  // At least width x height (0 or less: unchanged); false when the image cannot be made
  // (cairo takes at most kMaxImageSide pixels a side).
  bool Reserve(int width, int height);
  int GetWidth() const noexcept { return m_width; }
  int GetHeight() const noexcept { return m_height; }
  // Row y (0 at the top) of premultiplied 0xAARRGGBB words; flush before writing.
  std::uint32_t* Row(int y) noexcept;
  void BeginWrite() noexcept;
  // Ends a write of the region (0, 0, columns, rows): its last column and row are repeated
  // just outside it, so that the bilinear stretch of a region inside a larger image does not
  // blend in stale pixels at its edges.
  void EndWrite(int columns, int rows) noexcept;
  // Draws the region (0, 0, columns, rows) scaled onto (0, 0, width, height), bilinear and
  // padded; nothing for an empty region or image.
  void DrawScaled(Graphics::IDrawSurface& surface, int columns, int rows, int width, int height);
  Graphics::IBitmap* GetBitmap() noexcept { return m_bitmap.get(); }

 private:
  std::unique_ptr<Graphics::CCairoBitmap> m_bitmap;
  int m_width = 0;
  int m_height = 0;
};

// A light widget whose content is one drawing object it owns; takes no mouse input.
class CPlotWidget : public GUI::CLightWidget {
 public:
  CPlotWidget() { SetMouseSensitive(false); }
  ~CPlotWidget() override = default;

 protected:
  // For the concrete widget's constructor, once its drawing exists.
  void Attach() { ConnectGraphics(); }
  void Detach() { DisconnectGraphics(); }
};

}  // namespace Wexel::DataModel::GUIWidgets
