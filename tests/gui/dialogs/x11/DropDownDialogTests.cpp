// The drop-down choice dialog: its answers for Ok, Cancel, Escape and the close box,
// and its size.
#include <cmath>
#include <functional>

#include "gui/controls/ControlDrawing.h"
#include "gui/dialogs/DropDownDialog.h"
#include "gui/graphics/surface/DisplayScale.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "tests/gui/controls/x11/ControlsFixture.h"

// After the test framework: X's macros clash with its names.
#include <X11/keysym.h>

namespace Wexel::GUI::Testing {
namespace {

using Dialogs::CDropDownDialog;

class DropDownDialogX11 : public ControlsX11 {
 protected:
  // Runs a dialog of three plug-ins; act runs once it is on screen.
  bool RunDialog(int& index, const std::function<void(CDropDownDialog&)>& act) {
    CDropDownDialog dialog;
    dialog.SetTitle("Bundle.so Plug-In Shell - Select");
    dialog.SetPrompt("Please select the plug-in to insert:");
    for (const char* name : {"Vocoder", "Synth", "Chorus"}) dialog.AddEntry(name);
    EXPECT_TRUE(dialog.Create(WindowHandle()));
    const int promptWidth = static_cast<int>(std::ceil(
        Widgets::MeasureText(&Graphics::GetDefaultGUIFont(), "Please select the plug-in to insert:")));
    EXPECT_EQ(dialog.GetClientSize().width, promptWidth + 40);
    bool done = false;
    CFunctionCommand driver([&] {
      if (done || !dialog.GetList().HasFocus()) return;
      done = true;
      loop.RemoveTimer(&driver);
      act(dialog);
    });
    loop.AddTimer(&driver, 5);
    const bool ok = dialog.Run(index);
    loop.RemoveTimer(&driver);
    EXPECT_TRUE(done);
    return ok;
  }
};

TEST_F(DropDownDialogX11, OkCancelEscapeAndTheCloseBox) {
  int index = 99;
  EXPECT_TRUE(RunDialog(index, [&](CDropDownDialog& d) {
    EXPECT_EQ(ReadText(d.GetHandle(), "_NET_WM_NAME"), "Bundle.so Plug-In Shell - Select");
    ScreenShot("choice-dialog");
    PressKey(XK_Return);
  }));
  EXPECT_EQ(index, 0);
  // Cancel reads the selection but answers false.
  EXPECT_FALSE(RunDialog(index, [&](CDropDownDialog& d) {
    PressKey(XK_Down);
    Settle();
    d.GetCancelButton().Click();
  }));
  EXPECT_EQ(index, 1);
  EXPECT_FALSE(RunDialog(index, [&](CDropDownDialog&) { PressKey(XK_Escape); }));
  EXPECT_EQ(index, -1);
  EXPECT_FALSE(RunDialog(index, [&](CDropDownDialog& d) { SendDeleteWindow(d.GetHandle()); }));
  EXPECT_EQ(index, -1);
  EXPECT_TRUE(RunDialog(index, [&](CDropDownDialog& d) {
    PressKey(XK_Down);
    PressKey(XK_Down);
    Settle();
    d.GetOkButton().Click();
  }));
  EXPECT_EQ(index, 2);
}

// Without a window manager to place it, the dialog opens centred over its owner window.
TEST_F(DropDownDialogX11, TheDialogOpensCentredOverItsOwner) {
  window.SetPosition({300, 250});
  ASSERT_TRUE(Pump([&] { return GetNativeClientOrigin(WindowHandle()).x == 300; }));
  int index = 0;
  EXPECT_FALSE(RunDialog(index, [&](CDropDownDialog& d) {
    const Core::C2DPoint o = GetNativeClientOrigin(d.GetHandle());
    const Core::C2DSize s = GetNativeClientSize(d.GetHandle());
    EXPECT_NEAR(o.x + s.width / 2, 300 + 200, 1);
    EXPECT_NEAR(o.y + s.height / 2, 250 + 150, 1);
    PressKey(XK_Escape);
  }));
}

// At twice the display scale the dialog lays its prompt, list and buttons out at twice the
// size, so that the controls' own text, drawn at that scale, fits them.
TEST_F(DropDownDialogX11, AtScaleTwoThePromptListAndButtonsTakeTwiceThePixels) {
  const char* prompt = "Please select the plug-in to insert:";
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    Graphics::SetHostContentScale(scale == 1 ? 0 : scale);
    CDropDownDialog dialog;
    dialog.SetTitle("Select");
    dialog.SetPrompt(prompt);
    for (const char* name : {"Vocoder", "Synth"}) dialog.AddEntry(name);
    ASSERT_TRUE(dialog.Create(WindowHandle()));
    const int promptWidth =
        static_cast<int>(std::ceil(Widgets::MeasureText(&Widgets::GetScaledDefaultFont(), prompt)));
    const Core::C2DSize size = dialog.GetClientSize();
    EXPECT_EQ(size.width, promptWidth + 40 * scale);
    EXPECT_EQ(dialog.GetOkButton().GetSize(), Core::C2DSize(75 * scale, 23 * scale));
    EXPECT_EQ(dialog.GetCancelButton().GetSize(), Core::C2DSize(75 * scale, 23 * scale));
    EXPECT_EQ(dialog.GetList().GetSize(), Core::C2DSize(size.width - 40 * scale, 23 * scale));
    // The buttons end one margin above the bottom, one margin from the right.
    const Core::C2DPoint cancel = dialog.GetCancelButton().GetPosition();
    EXPECT_EQ(cancel.y + 23 * scale + 10 * scale, size.height);
    EXPECT_EQ(cancel.x + 75 * scale + 20 * scale, size.width);
    EXPECT_LT(dialog.GetList().GetPosition().y + 23 * scale, cancel.y);
    Pump([&] { return IsNativeWindowVisible(dialog.GetHandle()); });
    Settle();
    ScreenShot(scale == 1 ? "dropdown-dialog-1x" : "dropdown-dialog-2x");
    dialog.Destroy();
  }
  Graphics::SetHostContentScale(0);
}

}  // namespace
}  // namespace Wexel::GUI::Testing
