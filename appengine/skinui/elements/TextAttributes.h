// The text drawing attributes that text elements, parameter texts and rulers share.
#pragma once

#include "appengine/skinui/handler/SkinUIElementsHandler.h"
#include "gui/controls/TextEditBox.h"
#include "gui/graphics/text/TextDrawer.h"

namespace Wexel::AppEngine::SkinUI {

Graphics::CRGBColor ToRGB(std::uint32_t color) noexcept;

// The current font and text colour, then "background_color" (absent or empty: a
// transparent background), "text_transform", "fit_text", "multiline", "word_break",
// "text_h_align", "text_v_align" and the current escapement. Always true.
bool ReadTextAttributes(CSkinUIElementsHandler& h, Graphics::CTextDrawer& drawer,
                        const Containers::IConstNamedAttributes& a);

// The current text colour and font, "background_color", "background_edit_color",
// "show_edges", "change_on_type" and the native widget attributes; then the box is
// placed, "width" (default 100) by "height" (default 20), and opens with the skin. The
// skin owns the box from here.
bool ReadEditBoxAttributes(CSkinUIElementsHandler& h, GUI::Widgets::CTextEditBoxBase& box,
                           const Containers::IConstNamedAttributes& a);

}  // namespace Wexel::AppEngine::SkinUI
