// A skin's loading report in the framework's message boxes: each kind of report opens the box
// its messages call for, over the owner given, and a clean load opens none.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>

#include "appengine/skinui/SkinMessageBoxes.h"
#include "gui/dialogs/MessageBox.h"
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

}  // namespace
}  // namespace Wexel::GUI::Testing
