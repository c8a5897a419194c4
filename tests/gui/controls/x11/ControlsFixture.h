// The controls in a real window: a frame window with a plain background widget,
// input from the test extension, pixels read from the window's back buffer.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "gui/controls/CheckBox.h"
#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/VirtualChildren.h"
#include "tests/gui/windowing/WidgetTestSupport.h"
#include "tests/gui/windowing/x11/X11Fixture.h"

namespace Wexel::GUI::Testing {

class ControlsX11 : public X11Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The window (400 x 300) and its grey background widget; controls go on it.
  IWidget* Host() { return background.get(); }
  NativeHandle WindowHandle() { return window.GetHandle(); }
  void MoveTo(int x, int y);
  void Button(unsigned button, bool press);
  // Press and release at a window point, then pumps until the server has answered.
  void Click(int x, int y, unsigned button = 1);
  // Types ASCII text (and Latin-1 letters) key by key.
  void Type(const std::string& text);
  void Key(unsigned long keysym, unsigned long modifier = 0);
  // The back buffer's pixel after painting what is pending (0xRRGGBB).
  std::uint32_t Pixel(int x, int y);
  // Pixels in the rectangle whose colour differs from the given one.
  int CountDiffering(Core::C2DRectangle rect, std::uint32_t colour);
  int CountColour(Core::C2DRectangle rect, std::uint32_t colour);
  // Pixels of ink: every channel below 0x60.
  int CountDark(Core::C2DRectangle rect);
  // Writes the back buffer to $WEXEL_SCREENSHOT_DIR/<name>.png when that is set.
  void Shot(const char* name);
  // The same for the whole screen (pop-up windows included).
  void ScreenShot(const char* name);

  CFrameWindow window;
  std::unique_ptr<CTestWidget> background;
  static constexpr std::uint32_t kBackground = 0x808080;
};

// A check box that answers its own clicks with nothing.
class CPlainCheckBox : public Widgets::CCheckBoxBase, public IButtonEventsHandler {
 public:
  IButtonEventsHandler* GetButtonEventsHandler() override { return this; }
  void OnClicked() override {}
};

}  // namespace Wexel::GUI::Testing
