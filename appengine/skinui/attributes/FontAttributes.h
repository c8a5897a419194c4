// The font attributes of an element's style scope.
#pragma once

#include <functional>
#include <string>

#include "gui/graphics/text/Font.h"
#include "serialization/NamedAttributes.h"

namespace Wexel::AppEngine::SkinUI {

// Applies "font_face", "font_size" (or "font_height"), "font_size_mode", "font_weight",
// "text_decoration", "font_style" and "font_quality" to font; inheritedMode is the
// enclosing scope's size mode. Returns the mode the enclosed elements inherit. warn
// receives the text after the position prefix when a relative size mixes modes.
int ReadFontAttributes(Graphics::IFontDescription& font, const Containers::IConstNamedAttributes& attributes,
                       double pixelScale, int inheritedMode,
                       const std::function<void(const std::string&)>& warn);

}  // namespace Wexel::AppEngine::SkinUI
