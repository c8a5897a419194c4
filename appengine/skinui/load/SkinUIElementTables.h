// The element tables of both passes: what each UI element records in pass 1, and every
// element family of pass 2, each registered by the element file that holds its creators,
// then the elements the application added.
#pragma once

#include "appengine/skinui/handler/SkinUIElementsHandler.h"

namespace Wexel::AppEngine::SkinUI {

// Both replace what the parser had under the same names.
void RegisterPreParseElements(CSkinUIElementsHandler& handler);
void RegisterBuildElements(CSkinUIElementsHandler& handler);

// Pass 1 of "drag_source_ids", "drop_target_ids" and the dropped-file ids.
bool PreParseDragDrop(CSkinUIElementsHandler& handler, const Containers::IConstNamedAttributes& attributes);
// Pass 1 of "requires": the ids scripts see.
bool PreParseRequires(CSkinUIElementsHandler& handler, const Containers::IConstNamedAttributes& attributes,
                      bool dragDrop);
// Pass 1 of VIEW_3D: a persistent viewpoint refers to its six transform values.
bool PreParseView3D(CSkinUIElementsHandler& handler, const Containers::IConstNamedAttributes& attributes);

}  // namespace Wexel::AppEngine::SkinUI
