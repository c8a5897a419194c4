// A skin's loading report in the framework's message boxes: each kind of report opens the box
// its messages call for, over the owner given, and a clean load opens none.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "appengine/skinui/dialogs/SkinMessageBoxes.h"
#include "gui/dialogs/MessageBox.h"
#include "gui/graphics/surface/DisplayScale.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/GuiLoop.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "tests/gui/controls/x11/ControlsFixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/keysym.h>

namespace Wexel::GUI::Testing {
namespace {

class SkinReportBoxesX11 : public ControlsX11 {
 protected:
  // Shows the log's report; the title of the box it opened ("" for none), once its icon shows
  // the colour given, closed with Enter.
  std::string Report(CoreUtilities::CMemMessageLog& log, bool warnings, bool information,
                     std::uint32_t icon) {
    std::string title;
    bool done = false;
    CFunctionCommand driver([&] {
      const NativeHandle box = GetOpenMessageBox();
      if (done || box == 0 || !IsNativeWindowVisible(box)) return;
      done = true;
      title = GetNativeWindowText(box);
      auto near = [](unsigned long a, std::uint32_t b) {
        for (int shift : {0, 8, 16})
          if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 2) return false;
        return true;
      };
      EXPECT_TRUE(Pump([&] { return near(PixelAt(box, 12 + 16, 12 + 28), icon); }))
          << title << ": " << std::hex << PixelAt(box, 12 + 16, 12 + 28);
      PressKey(XK_Return);
    });
    loop.AddTimer(&driver, 5);
    AppEngine::CSkinMessageBoxes boxes;
    log.ShowReport(boxes, reinterpret_cast<void*>(WindowHandle()), warnings, information,
                   "/skins/panel.wexml");
    loop.RemoveTimer(&driver);
    return title;
  }
};

// The icons' colours that the message boxes draw.
constexpr std::uint32_t kInformation = 0x005CBF, kError = 0xCC1A1A, kWarning = 0xFAC71A;

TEST_F(SkinReportBoxesX11, EachReportOpensTheBoxItsMessagesCallFor) {
  struct Case {
    bool error, warning, information;
    bool showWarnings, showInformation;
    const char* title;
    std::uint32_t icon;
  };
  const Case cases[] = {
      {true, true, false, true, false, "WEXML Loading Error", kError},
      {false, true, false, true, false, "WEXML Warning", kWarning},
      {false, true, true, false, true, "WEXML Info", kInformation},
      {false, false, true, true, true, "WEXML Info", kInformation},
      {false, true, true, false, false, "", 0},
  };
  for (const Case& c : cases) {
    CoreUtilities::CMemMessageLog log;
    if (c.error) log.Log(Core::kMessageError, "no such element", 0);
    if (c.warning) log.Log(Core::kMessageWarning, "unknown attribute", 0);
    if (c.information) log.Log(Core::kMessageInformation, "font replaced", 0);
    EXPECT_EQ(Report(log, c.showWarnings, c.showInformation, c.icon), c.title)
        << c.error << c.warning << c.information << c.showWarnings << c.showInformation;
    EXPECT_EQ(GetOpenMessageBox(), 0u) << "the box is gone when the report returns";
  }
}

// A skin that logs more errors than the report lists: the box of its 100 messages fits the
// screen, its OK button on screen and answered by a click there, at one and two times the scale.
TEST_F(SkinReportBoxesX11, AReportOfAHundredMessagesFitsTheScreenWithItsButton) {
  CoreUtilities::CMemMessageLog log;
  for (int i = 1; i <= 150; ++i)
    log.Log(Core::kMessageError, ("line " + std::to_string(i) + ": TABLE_ROW outside a TABLE").c_str(), 0);
  const Core::C2DRectangle screen = GetVirtualScreen();
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    Graphics::SetHostContentScale(scale == 1 ? 0 : scale);
    bool clicked = false;
    CFunctionCommand driver([&] {
      const NativeHandle box = GetOpenMessageBox();
      if (clicked || box == 0 || !IsNativeWindowVisible(box)) return;
      clicked = true;
      const Core::C2DPoint origin = GetNativeClientOrigin(box);
      const Core::C2DSize size = GetNativeClientSize(box);
      EXPECT_GE(origin.y, screen.y);
      EXPECT_LE(origin.y + size.height, screen.y + screen.height);
      EXPECT_LE(origin.x + size.width, screen.x + screen.width);
      Settle();
      ScreenShot(scale == 1 ? "skin-error-report-1x" : "skin-error-report-2x");
      // OK, right-aligned at the bottom.
      ClickAt(origin.x + size.width - (12 + 37) * scale, origin.y + size.height - (12 + 11) * scale);
    });
    loop.AddTimer(&driver, 5);
    AppEngine::CSkinMessageBoxes boxes;
    log.ShowReport(boxes, reinterpret_cast<void*>(WindowHandle()), true, false, "/skins/panel.wexml");
    loop.RemoveTimer(&driver);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(GetOpenMessageBox(), 0u) << "the click on OK closed the box";
  }
  Graphics::SetHostContentScale(0);
}

}  // namespace
}  // namespace Wexel::GUI::Testing
