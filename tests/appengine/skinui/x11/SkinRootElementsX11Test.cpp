// The root element's settings and the WINDOW element on a real X server: the style
// table read back with xprop, positions, opacity, the content's id, the published
// window objects and the root's background rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "appengine/model/ObjectLookup.h"
#include "appengine/skinui/load/SkinWidget.h"
#include "datamodel/Action.h"
#include "datamodel/CaptureParam.h"
#include "gui/graphics/surface/CairoDrawSurface.h"
#include "gui/graphics/surface/EmptyGraphics.h"
#include "gui/layout/ColorDrawer.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/NativeWindowFunctions.h"
#include "gui/windowing/SystemCursor.h"
#include "testing/SkinUIHostDoubles.h"
#include "tests/gui/windowing/x11/X11Fixture.h"

namespace SkinUITest {
namespace {

using namespace Wexel;
using namespace Wexel::AppEngine;

// Opens short pieces of markup in one skin widget and compares what the root and WINDOW elements
// asked for with what the widget, the model and the X server report. Most checks go through
// OpenMarkup, which replaces the current skin, so a later case also shows whether a setting of the
// earlier one is left behind. Tests that need real windows first open a frame, put the widget in
// it, and at the end close the skin, destroy the widget and then the frame. Window properties are
// read from the server, and colours from the pixels drawn.
class SkinRootElementsX11 : public GUI::Testing::X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    if (user == nullptr) return;
    widget = std::make_unique<CGUISkinWidget>();
    widget->SetShowMessages(false);
    widget->GetFactory().GetHandler().AddCustomElement("COLOR_WIDGET", &color);
  }
  // The widget is released while the fixture's display connection is still open.
  void TearDown() override {
    widget.reset();
    X11Test::TearDown();
  }
  // The last argument, false, says that the text is the markup itself; the tests that pass a
  // file's path give true. The previous skin is closed first, so objects looked up in it must be
  // looked up again after this call.
  bool OpenMarkup(const std::string& markup) {
    widget->CloseSkin();
    return widget->OpenSkin(markup.c_str(), 1.0, false);
  }
  // Null means the current skin does not publish the id as a parameter that can be written; some
  // tests expect just that.
  DataModel::ICaptureParam* Param(const char* id) {
    return FindObjectOrReport<DataModel::ICaptureParam>(
        widget->GetSkinData().GetModel().GetObjectsDictionary(), id, false);
  }
  Graphics::I2DGraphics* Background() {
    return dynamic_cast<CInternalSkinLightWidget*>(widget->GetLightRoot())->GetBackground();
  }
  // Collects everything the command prints, in pieces of up to 255 characters. The text stays
  // empty if the pipe cannot be opened.
  static std::string Xprop(GUI::NativeHandle window, const char* properties) {
    std::string text;
    const std::string command = "xprop -id " + std::to_string(window) + " " + properties;
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[256];
      while (fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
      pclose(pipe);
    }
    return text;
  }
  void Shot(const char* name) {
    if (const char* dir = std::getenv("WEXEL_SCREENSHOT_DIR"))
      SaveScreenshot((std::string(dir) + "/" + name + ".png").c_str());
  }

  CColorElement color;
  std::unique_ptr<CGUISkinWidget> widget;
};

TEST_F(SkinRootElementsX11, TheRootSetsTheWidgetsInformationOpacityAndBackground) {
  ASSERT_TRUE(OpenMarkup(R"(<SKIN name="Panel" author="Me" comment="C" language_version="2.1"
      show_messages="false" show_info="true" refresh_priority="high" width="10" height="10"/>)"));
  const CSkinInformation& info = widget->GetSkinInformation();
  EXPECT_EQ(info.name, "Panel");
  EXPECT_EQ(info.author, "Me");
  EXPECT_EQ(info.comment, "C");
  EXPECT_EQ(info.languageVersion, "2.1");
  // The markup sets only language_version, so this value does not come from the skin.
  EXPECT_EQ(info.version, "2.7.2");
  EXPECT_FALSE(info.showMessages);
  EXPECT_TRUE(info.showInfo);
  // Not named in the markup either: warnings are shown unless a skin says otherwise.
  EXPECT_TRUE(info.showWarnings);
  EXPECT_EQ(widget->GetSkinData().GetRefreshPriority(), 2);
  ASSERT_TRUE(OpenMarkup(R"(<SKIN refresh_priority="fast" show_messages="false"/>)"));
  // The skin before had 2, so this also shows that the priority does not carry over.
  EXPECT_EQ(widget->GetSkinData().GetRefreshPriority(), 0) << "an unknown word is 0";

  // A percentage is divided by 100, numbers are held between 0 and 1 (1.5 gives 1, -2 gives 0),
  // and text that is no number counts as fully opaque, with or without a percent sign.
  const struct {
    const char* text;
    double opacity;
  } opacities[] = {{"50%", 0.5}, {"1.5", 1.0}, {"-2", 0.0}, {"abc", 1.0}, {"abc%", 1.0}};
  for (const auto& c : opacities) {
    SCOPED_TRACE(c.text);
    // 0.25 is none of the expected results, so a skin that failed to write its opacity would be
    // noticed.
    widget->SetSkinOpacity(0.25);
    ASSERT_TRUE(OpenMarkup(std::string(R"(<SKIN show_messages="false" window.opacity=")") + c.text + "\"/>"));
    EXPECT_DOUBLE_EQ(widget->GetSkinOpacity(), c.opacity);
  }

  // Only the word "true" makes the root transparent, "1" does not, and a background colour wins
  // over transparency. Without either the root is black.
  const struct {
    const char* attributes;
    bool empty;
    std::uint32_t rgb;
  } backgrounds[] = {
      {"", false, 0x000000},
      {R"(transparent="true")", true, 0},
      {R"(transparent="1")", false, 0x000000},
      {R"(background_color="#00ff00" transparent="true")", false, 0x00ff00},
  };
  for (const auto& c : backgrounds) {
    SCOPED_TRACE(c.attributes);
    ASSERT_TRUE(OpenMarkup(std::string(R"(<SKIN show_messages="false" width="4" height="4" )") +
                           c.attributes + "/>"));
    Graphics::I2DGraphics* background = Background();
    EXPECT_EQ(dynamic_cast<Graphics::C2DEmptyGraphics*>(background) != nullptr, c.empty);
    if (c.empty) continue;
    ASSERT_NE(dynamic_cast<Graphics::CColorDrawer*>(background), nullptr);
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4);
    cairo_t* context = cairo_create(image);
    // The image starts white, so that a black result must have been painted by the background and
    // is not just fresh, zeroed memory.
    cairo_set_source_rgb(context, 1, 1, 1);
    cairo_paint(context);
    {
      // The block ends the drawing surface before the image is flushed and read and before its
      // context is destroyed.
      Graphics::CairoDrawSurface surface(context);
      background->Draw(surface);
    }
    cairo_surface_flush(image);
    // A row is 4 pixels of 4 bytes with no padding, so index 5 is the second pixel of the second
    // row. The mask drops the top byte, which RGB24 leaves unused.
    EXPECT_EQ(reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(image))[5] & 0xffffffu, c.rgb);
    cairo_destroy(context);
    cairo_surface_destroy(image);
  }
}

TEST_F(SkinRootElementsX11, TheRootsWidgetAttributesGoToTheSkinWidgetItself) {
  ASSERT_TRUE(OpenMarkup(R"(<SKIN id="main" show_messages="false" width="10" height="10" opacity="50%"
      cursor="system::cross" visible="false"><COLOR_WIDGET refers="main.opacity" width="10" height="10"/></SKIN>)"));
  // The root has no widget of its own in the skin: its opacity, visibility and cursor land on the
  // skin widget that hosts it.
  EXPECT_FLOAT_EQ(widget->GetOpacity(), 0.5f);
  EXPECT_FALSE(widget->IsShown());
  // The native widget keeps its cursor in the light widget it hosts.
  auto* cursor = dynamic_cast<GUI::CSystemCursor*>(widget->GetLightRoot()->GetCursor());
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->GetIndex(), 2);
  auto* opacity = Param("main.opacity");
  ASSERT_NE(opacity, nullptr) << "published under the root's id";
  opacity->SetValue(0.25);
  // Writing the published parameter changes the widget at once, without the skin being opened
  // again.
  EXPECT_FLOAT_EQ(widget->GetOpacity(), 0.25f);

  ASSERT_TRUE(OpenMarkup(R"(<SKIN show_messages="false" width="10" height="10"/>)"));
  EXPECT_TRUE(widget->IsShown()) << "a root without \"visible\" shows the widget again";
  // The parameter belonged to the closed skin, and this root has no id to publish it under.
  EXPECT_EQ(Param("main.opacity"), nullptr);
}

TEST_F(SkinRootElementsX11, TheRightClickActionIsNoneEmptyOrTheModelsAction) {
  ASSERT_TRUE(OpenMarkup(R"(<SKIN show_messages="false"/>)"));
  EXPECT_EQ(widget->GetRightClickAction(), nullptr);
  ASSERT_TRUE(OpenMarkup(R"(<SKIN show_messages="false" right_click_action=""/>)"));
  // An empty attribute is not the same as none: it gives an action that can be run, here without a
  // model action behind it, while a root without the attribute gives null.
  ASSERT_NE(widget->GetRightClickAction(), nullptr);
  widget->GetRightClickAction()->Execute();
  ASSERT_TRUE(OpenMarkup(R"(<SKIN show_messages="false"/>)"));
  EXPECT_EQ(widget->GetRightClickAction(), nullptr) << "the next skin without one has none";

  // The application offers the action between the passes, as the skin asked for it.
  const std::string path = (std::filesystem::path(testing::TempDir()) / "right_click.wexml").string();
  std::ofstream(path) << R"(<SKIN show_messages="false" right_click_action="OpenMenu"/>)";
  widget->CloseSkin();
  // The load pass only tells what the skin wants from the application. IsExposed then answers
  // whether "OpenMenu" is among it, before anything is opened.
  ISkinModelExposure* wanted = widget->LoadSkin(path.c_str());
  ASSERT_NE(wanted, nullptr);
  ASSERT_TRUE(wanted->IsExposed("OpenMenu"));
  int runs = 0;
  // Has to happen between LoadSkin and OpenSkin, so that the root finds the action in the model
  // when it resolves the name.
  widget->GetSkinData().GetModel().AddAction(
      "OpenMenu", new DataModel::Objects::CAction(new GUI::CFunctionCommand([&] { ++runs; }), 1), nullptr, 1);
  ASSERT_TRUE(widget->OpenSkin(path.c_str(), 1.0, true));
  ASSERT_NE(widget->GetRightClickAction(), nullptr);
  widget->GetRightClickAction()->Execute();
  EXPECT_EQ(runs, 1);
  widget->CloseSkin();
  std::filesystem::remove(path);
}

// Inside a host's window the root's background rules hold too: no colour is black,
// as for a window of its own.
TEST_F(SkinRootElementsX11, ARootWithoutBackgroundIsBlackInsideAHostWindow) {
  GUI::CFrameWindow frame;
  ASSERT_TRUE(Open(frame, {60, 40}));
  // The first case comes back as the third: after a white root, one without a colour must be black
  // again and not keep the white.
  const struct {
    const char* attributes;
    unsigned long rgb;
  } cases[] = {{"", 0x000000}, {R"(background_color="#ffffff")", 0xffffff}, {"", 0x000000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.attributes);
    ASSERT_TRUE(OpenMarkup(std::string(R"(<SKIN show_messages="false" width="40" height="30" )") +
                           c.attributes + "/>"));
    // Only the first case makes the native window; the later skins open in the one already there.
    if (!widget->IsCreated()) {
      ASSERT_TRUE(widget->CreateInParent(frame.GetHandle()));
    }
    widget->Show(true);
    const bool drawn = Pump([&] { return PixelAt(widget->GetHandle(), 20, 15) == c.rgb; });
    Shot(*c.attributes ? "skin_root_white_in_host" : "skin_root_default_in_host");
    EXPECT_TRUE(drawn) << std::hex << PixelAt(widget->GetHandle(), 20, 15);
  }
  // From the inside out: the skin, then the widget whose window sits in the frame, then the frame.
  widget->CloseSkin();
  widget->Destroy();
  frame.Destroy();
}

// The same picture whether the inner widget is drawn by its parent, by a native widget of
// its own (system_widget) or every widget has one (light_mode false).
TEST_F(SkinRootElementsX11, ALightWidgetInsideALightWidgetLooksTheSameHostedOrNot) {
  GUI::CFrameWindow frame;
  ASSERT_TRUE(Open(frame, {60, 60}));
  // The count is of native widgets inside the skin: none when the parents draw everything, one
  // when only the inner widget asks for its own, two when light mode is off and both coloured
  // widgets get one.
  const struct {
    const char* name;
    const char* root;
    const char* inner;
    std::size_t hosts;
  } cases[] = {{"light", "", "", 0},
               {"system_widget", "", R"(system_widget="true")", 1},
               {"light_mode false", R"(light_mode="false")", "", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(OpenMarkup(std::string(R"(<SKIN show_messages="false" width="40" height="40" )") + c.root +
                           R"(><COLOR_WIDGET width="40" height="40" color="#ff0000"><COLOR_WIDGET width="20"
                           height="20" color="#00ff00" )" +
                           c.inner + "/></COLOR_WIDGET></SKIN>"));
    EXPECT_EQ(widget->GetSkinData().GetWidgetCount(), c.hosts);
    if (!widget->IsCreated()) {
      ASSERT_TRUE(widget->CreateInParent(frame.GetHandle()));
    }
    widget->Show(true);
    const GUI::NativeHandle window = widget->GetHandle();
    // The inner widget covers 20 x 20 of the 40 x 40 outer one, so (10, 10) must be green and (30,
    // 30) still red.
    const bool drawn =
        Pump([&] { return PixelAt(window, 10, 10) == 0x00ff00 && PixelAt(window, 30, 30) == 0xff0000; });
    Shot((std::string("skin_nested_light_") + (c.hosts == 0   ? "drawn"
                                               : c.hosts == 1 ? "system"
                                                              : "native"))
             .c_str());
    EXPECT_TRUE(drawn) << std::hex << PixelAt(window, 10, 10) << " " << PixelAt(window, 30, 30);
  }
  widget->CloseSkin();
  widget->Destroy();
  frame.Destroy();
}

// Each window carries its own cases: "prefs" has no close function, half opacity and no vertical
// position, "fixed" says "yes" where only "true" counts, and "free" can be resized and has both
// coordinates. The widget's refers list names the ids that the test looks up later.
const char kWindows[] = R"(<SKIN width="40" height="20" background_color="#00ff00" show_messages="false">
  <COLOR_WIDGET refers="prefs.content.visible;prefs.visible;window.opacity;window.loaded" width="40" height="20"
                color="#00ff00"/>
  <WINDOW id="prefs" enable_close="0" title="Prefs" h_position="10.5" opacity="50%" width="30" height="20"
          background_color="#ff0000"/>
  <WINDOW id="fixed" enable_resize="yes" width="50" height="40" h_position="300" v_position="5"/>
  <WINDOW id="free" enable_resize="true" width="50" height="40" h_position="7" v_position="200"
          reset_position_on_close="true"/>
</SKIN>
)";

TEST_F(SkinRootElementsX11, WindowsFollowTheirStyleTableAndPositions) {
  GUI::CFrameWindow frame;
  ASSERT_TRUE(Open(frame, {200, 120}));
  ASSERT_TRUE(OpenMarkup(kWindows));
  ASSERT_TRUE(widget->CreateInParent(frame.GetHandle()));
  CGUISkinData& data = widget->GetSkinData();
  ASSERT_EQ(data.GetWindowCount(), 3u);
  // The windows are numbered in the order of the markup.
  GUI::IWindow* prefs = data.GetWindowAt(0);
  GUI::IWindow* fixed = data.GetWindowAt(1);
  GUI::IWindow* free = data.GetWindowAt(2);
  ASSERT_TRUE(Pump([&] {
    return GUI::IsNativeWindowVisible(prefs->GetHandle()) && GUI::IsNativeWindowVisible(free->GetHandle());
  }));
  Settle();

  // The style table, read back as a window manager reads it.
  const std::string prefsHints = Xprop(prefs->GetHandle(), "_MOTIF_WM_HINTS WM_NORMAL_HINTS");
  // The Motif hints are five values: flags, functions, decorations, input mode and status. Index 1
  // holds the allowed functions, where the bit 32 stands for closing.
  const std::vector<long> motif = ReadCardinals(prefs->GetHandle(), "_MOTIF_WM_HINTS", "_MOTIF_WM_HINTS");
  ASSERT_EQ(motif.size(), 5u) << prefsHints;
  EXPECT_EQ(motif[1] & 32, 0) << "enable_close 0 takes the close function away: " << prefsHints;
  EXPECT_EQ(ReadCardinals(free->GetHandle(), "_MOTIF_WM_HINTS", "_MOTIF_WM_HINTS").at(1) & 32, 32);
  // A window that may not be resized tells the window manager so through a maximum size among its
  // normal hints; a resizable one has no such entry.
  EXPECT_NE(Xprop(fixed->GetHandle(), "WM_NORMAL_HINTS").find("maximum size"), std::string::npos)
      << "enable_resize \"yes\" leaves the window fixed";
  EXPECT_EQ(Xprop(free->GetHandle(), "WM_NORMAL_HINTS").find("maximum size"), std::string::npos)
      << Xprop(free->GetHandle(), "WM_NORMAL_HINTS");
  EXPECT_NE(Xprop(prefs->GetHandle(), "_NET_WM_NAME").find("\"Prefs\""), std::string::npos);
  const std::vector<long> alpha = ReadCardinals(prefs->GetHandle(), "_NET_WM_WINDOW_OPACITY");
  ASSERT_EQ(alpha.size(), 1u);
  // Half of 255 is cut down to 127, and that byte is repeated four times: 0x7F7F7F7F. The mask
  // keeps the 32 bits of the property, as a long may be wider and carry a sign.
  EXPECT_EQ(static_cast<unsigned long>(alpha[0]) & 0xffffffffUL, 127UL * 0x01010101UL);

  // The content's size, its id, the positions.
  EXPECT_EQ(prefs->GetClientSize(), Core::C2DSize(30, 20)) << "the window takes its content's size";
  EXPECT_EQ(prefs->GetPosition().x, 11) << "10.5 rounds away from zero";
  const Core::C2DSize size = prefs->GetSize();
  // The frame's client area is 120 high, and the window's full size, borders included, is what
  // gets centred in it, give or take a pixel of rounding.
  EXPECT_NEAR(prefs->GetPosition().y, (120 - size.height) / 2, 1) << "the missing coordinate is centred";
  EXPECT_EQ(free->GetPosition(), Core::C2DPoint(7, 200));
  ASSERT_NE(Param("prefs.content.visible"), nullptr) << "the inner widget's id";
  const bool red = Pump([&] { return PixelAt(prefs->GetHandle(), 15, 10) == 0xff0000; });
  Shot("skin_windows");
  EXPECT_TRUE(red) << std::hex << PixelAt(prefs->GetHandle(), 15, 10);

  // A window closed and opened again forgets its position when asked to.
  auto* visible = Param("prefs.visible");
  ASSERT_NE(visible, nullptr);
  visible->SetValue(0);
  EXPECT_FALSE(GUI::IsNativeWindowVisible(prefs->GetHandle()) && prefs->IsShown());
  visible->SetValue(1);
  // Writing 0 closed the window and 1 opened it again, and it came back at the rounded 10.5.
  EXPECT_EQ(prefs->GetPosition().x, 11) << "kept without reset_position_on_close";

  // The skin's own window objects.
  auto* opacity = Param("window.opacity");
  ASSERT_NE(opacity, nullptr);
  EXPECT_STREQ(opacity->GetInfo().GetName(), "Window Opacity");
  EXPECT_DOUBLE_EQ(opacity->GetValue(), 1.0);
  // The skin's opacity acts on the frame around the widget, and 0 does not make it vanish: the
  // server then holds 35 of 255, about 14 %, in each of the four bytes.
  opacity->SetValue(0.0);
  Settle();
  EXPECT_EQ(static_cast<unsigned long>(ReadCardinals(frame.GetHandle(), "_NET_WM_WINDOW_OPACITY").at(0)) &
                0xffffffffUL,
            35UL * 0x01010101UL);
  auto* loaded = FindObjectOrReport<DataModel::IConstCaptureParam>(data.GetModel().GetObjectsDictionary(),
                                                                   "window.loaded", false);
  ASSERT_NE(loaded, nullptr);
  // With the skin open the published state reads 1.
  EXPECT_DOUBLE_EQ(loaded->GetValue(), 1.0);
  widget->CloseSkin();
  widget->Destroy();
  frame.Destroy();
}

TEST_F(SkinRootElementsX11, ResetPositionOnCloseCentresTheReopenedWindow) {
  GUI::CFrameWindow frame;
  ASSERT_TRUE(Open(frame, {200, 120}));
  ASSERT_TRUE(OpenMarkup(R"(<SKIN width="10" height="10" show_messages="false">
      <COLOR_WIDGET refers="w.visible" width="10" height="10"/>
      <WINDOW id="w" width="50" height="40" h_position="7" v_position="9" reset_position_on_close="true"/>
    </SKIN>)"));
  ASSERT_TRUE(widget->CreateInParent(frame.GetHandle()));
  GUI::IWindow* window = widget->GetSkinData().GetWindowAt(0);
  ASSERT_TRUE(Pump([&] { return GUI::IsNativeWindowVisible(window->GetHandle()); }));
  // Checks the position from the markup first, so that the centred one found later is known to be
  // a change.
  EXPECT_EQ(window->GetPosition(), Core::C2DPoint(7, 9));
  auto* visible = Param("w.visible");
  ASSERT_NE(visible, nullptr);
  visible->SetValue(0);
  // The reopened window ignores 7 and 9 and is centred on the frame. If its size is just the 50 x
  // 40 of its content, that puts it at x (200 - 50) / 2 = 75 and y (120 - 40) / 2 = 40.
  visible->SetValue(1);
  // Read after reopening, as it may include the window manager's borders, which shift the centre.
  const Core::C2DSize size = window->GetSize();
  EXPECT_NEAR(window->GetPosition().x, (200 - size.width) / 2, 1);
  EXPECT_NEAR(window->GetPosition().y, (120 - size.height) / 2, 1);
  widget->CloseSkin();
  widget->Destroy();
  frame.Destroy();
}

}  // namespace
}  // namespace SkinUITest
