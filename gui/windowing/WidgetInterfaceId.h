// The identifier under which a dynamic object offers an IWidget.
#pragma once

namespace Wexel::GUI {

inline constexpr char kWidgetInterfaceId[] = "{38101C8C-BF9A-4DC9-A467-2ED34D14D7CB}";

}  // namespace Wexel::GUI
