// The two concrete top-level windows: a plain resizable frame, and a window whose
// frame features are chosen one by one.
#pragma once

#include <cstdint>

#include "gui/windowing/Window.h"

namespace Wexel::GUI {

// Caption, system menu, minimize and maximize boxes and a sizing border.
class CFrameWindow : public CWindow {
 public:
  CFrameWindow() = default;
  bool Create(NativeHandle parent) override;
};

class CGenericWindow : public CWindow {
 public:
  CGenericWindow() = default;
  bool Create(NativeHandle parent) override;

  // CWindow's generic flags (kCloseBox ... kResizable); read at the next Create.
  std::uint32_t options = 0;
};

}  // namespace Wexel::GUI
