// The About box on a real X server: the product's identity as skin variables, a
// "CloseWindow" that closes the box only after the running handler returns, and a
// window that keeps the size of its skin.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "appengine/model/ObjectLookup.h"
#include "appengine/skinui/load/SkinAboutDialog.h"
#include "datamodel/Action.h"
#include "gui/windowing/FunctionCommand.h"
#include "testing/SkinUIHostDoubles.h"
#include "tests/gui/windowing/x11/X11Fixture.h"

namespace SkinUITest {
namespace {

using namespace Wexel;
using namespace Wexel::AppEngine;

// Writes a small skin to a temporary file, opens it in the dialog and reads back the model's
// strings, the client size and a pixel. The product info and the extra variable are handed over
// before Create, and the strings are read after it, once the names between dollar signs in their
// defaults have been replaced. Closing is tried from a timer that fires while RunModal runs the
// loop, as a click on a button would.
const char kAbout[] = R"(<SKIN width="80" height="40" background_color="#203040" show_messages="false">
  <MODEL>
    <STRING id="name" default="$SOFTWARE_NAME$ $SOFTWARE_VERSION$ $SOFTWARE_COPYRIGHT$"/>
    <STRING id="comment" default="[$SOFTWARE_COMMENT$]"/>
    <STRING id="extra" default="$EXTRA$"/>
  </MODEL>
  <COLOR_WIDGET refers="name;comment;extra;CloseWindow" width="80" height="40" color="#203040"/>
</SKIN>
)";

class SkinAboutDialogX11 : public GUI::Testing::X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    if (user == nullptr) return;
    folder = std::filesystem::path(testing::TempDir()) / ("skinabout_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    path = (folder / "about.wexml").string();
    std::ofstream(path) << kAbout;
  }
  // Without a display SetUp stops early and folder is still an empty path, for which remove_all
  // removes nothing.
  void TearDown() override {
    std::filesystem::remove_all(folder);
    X11Test::TearDown();
  }
  static std::string Text(CGUISkinAboutDialog& dialog, const char* id) {
    auto* text = FindObjectOrReport<DataModel::IConstCaptureString>(
        dialog.GetSkinWidget().GetSkinData().GetModel().GetObjectsDictionary(), id, false);
    return text ? text->GetValue() : "<none>";
  }
  std::filesystem::path folder;
  std::string path;
  CColorElement color;
};

TEST_F(SkinAboutDialogX11, TheProductReachesTheSkinAndCloseWindowWaitsForTheHandler) {
  CGUISkinAboutDialog dialog(path.c_str(), 1.0);
  dialog.GetSkinWidget().SetShowMessages(false);
  // The element is a fixture member, so it outlives the dialog, which is local to the test.
  dialog.GetSkinWidget().GetFactory().GetHandler().AddCustomElement("COLOR_WIDGET", &color);
  DataModel::Objects::CProductInfo product("Maker", "Lito", "1.2", "(c) us", nullptr);
  dialog.SetProductInfo(product);
  dialog.AddVariable("EXTRA", "x");
  ASSERT_TRUE(dialog.Create(0));
  EXPECT_STREQ(dialog.GetTitle(), "About Lito");
  EXPECT_EQ(Text(dialog, "name"), "Lito 1.2 (c) us");
  EXPECT_EQ(Text(dialog, "comment"), "[]") << "no comment is still a variable";
  EXPECT_EQ(Text(dialog, "extra"), "x");
  EXPECT_EQ(dialog.GetClientSize(), Core::C2DSize(80, 40));
  ASSERT_TRUE(Pump([&] { return PixelAt(dialog.GetHandle(), 40, 20) == 0x203040; }));

  // The skin grows: the box follows.
  dialog.GetSkinWidget().SetSize({120, 50});
  ASSERT_TRUE(Pump([&] { return dialog.GetClientSize() == Core::C2DSize(120, 50); }));

  auto* close = FindObjectOrReport<DataModel::Objects::IConstAction>(
      dialog.GetSkinWidget().GetSkinData().GetModel().GetObjectsDictionary(), "CloseWindow", false);
  ASSERT_NE(close, nullptr);
  bool aliveAfterHandler = false;
  // One click: a timer left repeating would run the handler again after the window went.
  GUI::CFunctionCommand button([&] {
    loop.RemoveTimer(&button);
    close->Execute();
    // Read inside the handler, right after Execute: true means the action only asked for the close
    // and did not destroy the window under the running handler.
    aliveAfterHandler = dialog.IsCreated();
  });
  // Armed before RunModal, which does not come back until the box is closed.
  loop.AddTimer(&button, 10);
  dialog.RunModal();
  // The command is a local, so the loop must not keep its address past this point, even if the
  // timer never fired.
  loop.RemoveTimer(&button);
  EXPECT_TRUE(aliveAfterHandler) << "the window goes after the handler returns";
  EXPECT_FALSE(dialog.IsCreated());
  EXPECT_FALSE(dialog.GetSkinWidget().IsUIOpen());
}

TEST_F(SkinAboutDialogX11, AMissingSkinLeavesTheBoxEmpty) {
  CGUISkinAboutDialog dialog((folder / "none.wexml").c_str(), 1.0);
  dialog.GetSkinWidget().SetShowMessages(false);
  EXPECT_FALSE(dialog.Create(0));
  EXPECT_FALSE(dialog.GetSkinWidget().IsCreated());
}

}  // namespace
}  // namespace SkinUITest
