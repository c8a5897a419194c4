// The factory About box as the editor opens it: the product's identity in its texts, the
// window at the skin's size at 1x and 2x over the drawn backdrop, and a click closing it.
#include <gtest/gtest.h>

#include <string>

#include "appengine/model/ObjectLookup.h"
#include "appengine/skinui/load/SkinAboutDialog.h"
#include "gui/windowing/FunctionCommand.h"
#include "tests/gui/windowing/x11/X11Fixture.h"
#include "widgets/controls/elements/ControlElements.h"
// Last: its macros clash with the names above.
#include <X11/Xlib.h>

namespace {

using namespace Wexel;
using AppEngine::CGUISkinAboutDialog;

class FactoryAboutBox : public GUI::Testing::X11Test {
 protected:
  static std::string Text(CGUISkinAboutDialog& dialog, const char* id) {
    auto* text = AppEngine::FindObjectOrReport<DataModel::IConstCaptureString>(
        dialog.GetSkinWidget().GetSkinData().GetModel().GetObjectsDictionary(), id, false);
    return text ? text->GetValue() : "<none>";
  }
  // The window's origin on the screen.
  void Origin(GUI::NativeHandle window, int& x, int& y) {
    ::Window child = 0;
    XTranslateCoordinates(user, window, DefaultRootWindow(user), 0, 0, &x, &y, &child);
  }
};

TEST_F(FactoryAboutBox, ShowsTheProductAtBothScalesAndAClickClosesIt) {
  if (user == nullptr) GTEST_SKIP() << "no X display";
  for (int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    CGUISkinAboutDialog dialog(FACTORY_ABOUT, scale);
    dialog.GetSkinWidget().SetShowMessages(false);
    DataModel::GUIWidgets::AddControlElements(dialog.GetSkinWidget().GetFactory().GetHandler());
    DataModel::Objects::CProductInfo product("Qoravel", "SOLVARA VOCODER LITO 4", "4.0.1", "(c) Qoravel",
                                             "A vocoder with its own synthesizer");
    dialog.SetProductInfo(product);
    ASSERT_TRUE(dialog.Create(0));
    EXPECT_EQ(Text(dialog, "about.name"), "SOLVARA VOCODER LITO 4");
    EXPECT_EQ(Text(dialog, "about.version"), "Version 4.0.1");
    EXPECT_EQ(Text(dialog, "about.copyright"), "(c) Qoravel");
    EXPECT_EQ(Text(dialog, "about.comment"), "A vocoder with its own synthesizer");
    EXPECT_EQ(dialog.GetClientSize(), Core::C2DSize(420 * scale, 240 * scale));
    dialog.Show(true);
    // The middle band of the backdrop: orange at its top, where the bars are tallest.
    ASSERT_TRUE(Pump([&] { return PixelAt(dialog.GetHandle(), 210 * scale, 200 * scale) != 0; }));
    Settle();
    SaveScreenshot((std::string(SCREENSHOT_FOLDER) + "/about-" + std::to_string(scale) + "x.png").c_str());

    int x = 0, y = 0;
    Origin(dialog.GetHandle(), x, y);
    GUI::CFunctionCommand click([&] { ClickAt(x + 300 * scale, y + 30 * scale); });
    loop.AddTimer(&click, 20);
    dialog.RunModal();
    loop.RemoveTimer(&click);
    EXPECT_FALSE(dialog.IsCreated()) << "the click ran CloseWindow";
  }
}

}  // namespace
