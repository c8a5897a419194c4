// The two-colour scale of the colour maps and colour bars: both ends are kept as hue
// (0 up to 6, one unit per sixth of the circle), saturation (0..1) and value (0..255),
// interpolated straight (never around the circle) and turned back into bytes.
#pragma once

#include "gui/graphics/images/PixelAccess.h"

namespace Wexel::DataModel::GUIWidgets {

struct CHSV {
  double hue = 0;
  double saturation = 0;
  double value = 0;
};

// Hue, saturation and value of a colour; black is all zeros, a grey has hue 0.
CHSV ToHSV(const Graphics::CRGBColor& color) noexcept;
// Channels truncated to bytes (value 0..255).
Graphics::CRGBColor FromHSV(const CHSV& hsv) noexcept;

class CHSVColorScale {
 public:
  void SetLowColor(const Graphics::CRGBColor& color) noexcept { m_low = ToHSV(color); }
  void SetHighColor(const Graphics::CRGBColor& color) noexcept { m_high = ToHSV(color); }
  const CHSV& GetLow() const noexcept { return m_low; }
  const CHSV& GetHigh() const noexcept { return m_high; }

  // The position is clamped to 0..1 (NaN gives the low end), so every byte is written.
  Graphics::CRGBColor Map(double position) const noexcept;
  // The channels as doubles in 0..1, not truncated.
  void MapToUnit(double position, double& red, double& green, double& blue) const noexcept;

 private:
  CHSV Interpolate(double position) const noexcept;

  CHSV m_low;
  CHSV m_high{0, 0, 255};
};

// One premultiplied 0xAARRGGBB word (the image layout cairo draws): a colour with an alpha
// below 255 is darkened in proportion, so it composes as the colour at that opacity.
std::uint32_t PremultipliedPixel(const Graphics::CRGBColor& color, int alpha) noexcept;
// opacity x 255 + 0.5, truncated, in 0..255.
int AlphaOfOpacity(double opacity) noexcept;

}  // namespace Wexel::DataModel::GUIWidgets
