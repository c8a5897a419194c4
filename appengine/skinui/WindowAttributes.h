// The style flags a window element asks for.
#pragma once

#include <cstdint>

#include "serialization/NamedAttributes.h"

namespace Wexel::AppEngine::SkinUI {

// The generic window's flags: the close and minimise boxes, the maximise box, the
// system menu and the title bar unless "false"; borderless, floating and resizable
// only when "true".
std::uint32_t ReadWindowFlags(const Containers::IConstNamedAttributes& attributes);

}  // namespace Wexel::AppEngine::SkinUI
