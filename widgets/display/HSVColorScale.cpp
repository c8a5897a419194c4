/*
 * Blends between two end colours in hue, saturation and value. ToHSV converts the ends,
 * Interpolate clamps a position and blends each component, and SectorToRGB turns the blend back
 * into channels, as bytes for Map or as doubles for MapToUnit. Separate helpers turn an opacity
 * into an alpha and a colour into a premultiplied word.
 */
#include "widgets/display/HSVColorScale.h"

#include <algorithm>
#include <cmath>

namespace Wexel::DataModel::GUIWidgets {

namespace {

std::uint8_t ToByte(double channel) noexcept {
  // Truncated, and kept inside a byte whatever the interpolation gave.
  if (!(channel > 0)) return 0;
  if (channel >= 255) return 255;
  return static_cast<std::uint8_t>(channel);
}

// The sector formula on doubles; value is in the caller's unit (255 or 1).
void SectorToRGB(const CHSV& hsv, double& r, double& g, double& b) noexcept {
  const double v = hsv.value;
  if (hsv.saturation == 0) {
    r = g = b = v;
    return;
  }
  // p is the weakest channel and v the strongest; across a sector t climbs from p to v while q
  // falls from v to p. Hue 1.25, saturation 1 and value 200 give p = 0 and q = 150, so (150, 200,
  // 0).
  const double p = (1 - hsv.saturation) * v;
  const double sector = std::trunc(hsv.hue);
  const double t = p + (v - p) * (hsv.hue - sector);
  const double q = p + (v - p) * (sector + 1 - hsv.hue);
  switch (static_cast<int>(sector)) {
    case 0:
      r = v, g = t, b = p;
      break;
    case 1:
      r = q, g = v, b = p;
      break;
    case 2:
      r = p, g = v, b = t;
      break;
    case 3:
      r = p, g = q, b = v;
      break;
    case 4:
      r = t, g = p, b = v;
      break;
    case 5:
      r = v, g = p, b = q;
      break;
    // A sector outside 0 to 5 leaves the outputs untouched, which is why both callers zero them
    // first.
    default:
      break;
  }
}

}  // namespace

CHSV ToHSV(const Graphics::CRGBColor& c) noexcept {
  const double r = c.red, g = c.green, b = c.blue;
  const double M = std::max({r, g, b}), m = std::min({r, g, b});
  CHSV hsv;
  // Black leaves before the division by M, and a grey, below, before the division by d.
  if (M == 0) return hsv;
  hsv.value = M;
  hsv.saturation = (M - m) / M;
  if (M == m) return hsv;
  const double d = M - m;
  if (M == r)
    hsv.hue = (g - b) / d;
  else if (M == g)
    hsv.hue = (b - r) / d + 2;
  else
    hsv.hue = (r - g) / d + 4;
  // Reds leaning towards blue come out negative: (255, 0, 51) gives -0.2, kept as 5.8.
  if (hsv.hue < 0) hsv.hue += 6;
  return hsv;
}

Graphics::CRGBColor FromHSV(const CHSV& hsv) noexcept {
  double r = 0, g = 0, b = 0;
  SectorToRGB(hsv, r, g, b);
  return {ToByte(r), ToByte(g), ToByte(b)};
}

CHSV CHSVColorScale::Interpolate(double x) const noexcept {
  if (std::isnan(x)) x = 0;
  x = x < 1 ? x : 1;
  x = x > 0 ? x : 0;
  return {m_low.hue + (m_high.hue - m_low.hue) * x,
          m_low.saturation + (m_high.saturation - m_low.saturation) * x,
          m_low.value + (m_high.value - m_low.value) * x};
}

Graphics::CRGBColor CHSVColorScale::Map(double position) const noexcept {
  return FromHSV(Interpolate(position));
}

void CHSVColorScale::MapToUnit(double position, double& red, double& green, double& blue) const noexcept {
  CHSV hsv = Interpolate(position);
  // Every channel is proportional to value, so scaling it alone brings all three into 0..1.
  hsv.value /= 255;
  red = green = blue = 0;
  SectorToRGB(hsv, red, green, blue);
}

std::uint32_t PremultipliedPixel(const Graphics::CRGBColor& c, int alpha) noexcept {
  alpha = std::clamp(alpha, 0, 255);
  // Rounded as cairo rounds when it premultiplies.
  const auto scaled = [alpha](std::uint8_t channel) {
    // Divides by 255 to the nearest using shifts: channel 200 at alpha 128 gives t = 25728, then
    // 25828 >> 8 = 100.
    const unsigned t = unsigned(channel) * unsigned(alpha) + 0x80;
    return (t + (t >> 8)) >> 8;
  };
  return std::uint32_t(alpha) << 24 | scaled(c.red) << 16 | scaled(c.green) << 8 | scaled(c.blue);
}

int AlphaOfOpacity(double opacity) noexcept {
  if (!(opacity > 0)) return 0;
  if (opacity >= 1) return 255;
  return static_cast<int>(opacity * 255 + 0.5);
}

}  // namespace Wexel::DataModel::GUIWidgets
