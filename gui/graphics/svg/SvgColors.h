// SVG colour values to the image record's colour word (red in the low byte, alpha 0).
#pragma once

#include <cstdint>
#include <string>

namespace Wexel::Graphics::Svg::Detail {

// What a colour the parser cannot read becomes: mid grey, which shows that something
// is drawn without inventing a colour.
inline constexpr std::uint32_t kUnknownColor = 0x808080;

// "#rgb", "#rrggbb", "rgb(...)", "rgba(...)", a CSS colour keyword or "currentcolor"
// (in that spelling only). alpha receives the alpha of "rgba" (1 otherwise).
std::uint32_t ParseColor(const char* text, std::uint32_t currentColor, double& alpha);

}  // namespace Wexel::Graphics::Svg::Detail
