// A skin of pictures in the skin widget inside a plain X window that plays the host's,
// at 1x and 2x: a custom widget painting natively through the window's device context,
// IMAGE from PNG and SVG files (plain, tiled, one that does not load), inline svg scaled
// into its size and with only a width, and a CANVAS drawn by a (fake) script engine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "appengine/skinui/elements/CustomWidgetElements.h"
#include "appengine/skinui/load/SkinWidget.h"
#include "gui/graphics/surface/NativeBridge.h"
#include "tests/appengine/skinui/SkinPictureDoubles.h"
#include "tests/appengine/skinui/x11/SkinInHostFixture.h"

namespace SkinUITest {
namespace {

using namespace Wexel;
using namespace Wexel::AppEngine;

// Green everywhere it may paint, a red 4 x 4 square at its corner, in device pixels.
class CPaintingView : public ICustomWidget, public ICustomNative2DRenderer {
 public:
  Core::IMessageLog* SetContext(Core::IMessageLog* log) override { return std::exchange(m_log, log); }
  bool Link(IAppGuiConnect&) override { return true; }
  void Unlink() override {}
  ICustomNative2DRenderer* GetNativeRenderer() override { return this; }
  GUI::IKeyboardEventsHandler* GetKeyboardEventsHandler() override { return nullptr; }
  GUI::IMouseEventsHandler* GetMouseEventsHandler() override { return nullptr; }
  int GetPreferredWidth() override { return 40; }
  int GetPreferredHeight() override { return 40; }
  void SetWidth(int) override {}
  void SetHeight(int) override {}
  void Render(Graphics::NativeDC* dc) override {
    cairo_t* cr = Graphics::CreateCairoContextForDC(dc);
    if (!cr) return;
    cairo_set_source_rgb(cr, 0, 0.75, 0);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 4, 4);
    cairo_fill(cr);
    cairo_destroy(cr);
  }
  bool HandlesOpacity() override { return false; }
  bool HitTest(int, int) override { return true; }

 private:
  Core::IMessageLog* m_log = nullptr;
};

class CPaintingViewFactory : public ICustomWidgetFactory {
 public:
  Core::IMessageLog* SetContext(Core::IMessageLog* log) override { return std::exchange(m_log, log); }
  ICustomWidget* CreateWidget(const Containers::IConstNamedAttributes&) override {
    return new CPaintingView();
  }

 private:
  Core::IMessageLog* m_log = nullptr;
};

// Every element at the top of its slot of the row, so that positions add up simply.
const char kPictures[] = R"(<SKIN width="210" height="40">
  <ROW>
    <PAINTING_VIEW width="40" height="40" v_align="top"/>
    <IMAGE image="tile.png" repeat="true" width="40" height="40" v_align="top"/>
    <IMAGE image="dot.svg" v_align="top"/>
    <IMAGE image="missing.png" v_align="top"/>
    <svg width="40" height="20" viewBox="0 0 10 10" v_align="top"><circle cx="5" cy="5" r="5" fill="#ff00ff"/></svg>
    <svg width="30" viewBox="0 0 10 10" v_align="top"><rect width="10" height="10" fill="#ffff00"/></svg>
    <CANVAS render_script="fill();" width="40" height="20" text_color="#00ffff" v_align="top"/>
  </ROW>
</SKIN>
)";

class SkinPicturesX11 : public CSkinInHostTest {
 protected:
  void SetUp() override {
    CSkinInHostTest::SetUp();
    if (user == nullptr) return;
    // 4 x 4: blue in the top-left 2 x 2, red elsewhere.
    const std::uint32_t b = 0xFF0000FFu, r = 0xFFFF0000u;
    WritePng((folder / "tile.png").string(), 4, 4, {b, b, r, r, b, b, r, r, r, r, r, r, r, r, r, r});
    std::ofstream(folder / "dot.svg") << R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20">)"
                                      << R"(<rect width="20" height="20" fill="#0000ff"/></svg>)";
    std::ofstream(folder / "pictures.wexml") << kPictures;
    widget->GetFactory().GetHandler().AddCustomElement("PAINTING_VIEW", &view);
    widget->GetSkinData().GetModel().SetScriptEngineFactory(&engines);
    MakeHost(480, 100);
  }
  // Skin pixels to the window's pixels at the scale.
  unsigned long At(double scale, double x, double y) { return PixelAt(host, int(x * scale), int(y * scale)); }

  CCustomWidgetElement view{new CPaintingViewFactory(), 1};
  CFakeEngineFactory engines;
};

TEST_F(SkinPicturesX11, EveryPictureShowsWhereItsElementPlacesItAtOneAndTwoTimes) {
  const std::string path = (folder / "pictures.wexml").string();
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    widget->CloseSkin();
    ASSERT_NE(widget->LoadSkin(path.c_str()), nullptr);
    ASSERT_TRUE(widget->OpenSkin(path.c_str(), scale, true));
    ASSERT_TRUE(widget->CreateInParent(host));
    // The custom widget (0..40): green, its own red corner, painted through the device context.
    const bool shown = Pump([&] { return At(scale, 20, 20) == 0x00bf00; });
    Shot(scale == 1.0 ? "skin_pictures_1x" : "skin_pictures_2x");
    ASSERT_TRUE(shown) << std::hex << At(scale, 20, 20);
    EXPECT_EQ(PixelAt(host, 1, 1), 0xff0000u) << "4 device pixels, whatever the scale";
    EXPECT_EQ(PixelAt(host, 5, 5), 0x00bf00u);
    // The tiled image (40..80): blue corners of the 4 x 4 tiles every 4 skin pixels.
    EXPECT_EQ(At(scale, 40.5, 0.5), 0x0000ffu);
    EXPECT_EQ(At(scale, 44.5, 4.5), 0x0000ffu);
    EXPECT_EQ(At(scale, 42.5, 2.5), 0xff0000u);
    // The SVG file (80..100), 20 x 20 at the scale; the missing picture takes no room.
    EXPECT_EQ(At(scale, 90, 10), 0x0000ffu);
    // Inline svg scaled into 40 x 20 (100..140): the circle keeps its aspect, centred.
    EXPECT_EQ(At(scale, 120, 10), 0xff00ffu);
    EXPECT_NE(At(scale, 108, 10), 0xff00ffu) << "the circle does not stretch";
    // Inline svg with only a width (140..170): 30 by its natural 10, the drawing centred.
    EXPECT_EQ(At(scale, 155, 5), 0xffff00u);
    EXPECT_NE(At(scale, 145, 5), 0xffff00u);
    // The canvas (170..210): the script's 10 x 5 in the text colour.
    EXPECT_EQ(At(scale, 175, 2), 0x00ffffu);
    EXPECT_NE(At(scale, 185, 2), 0x00ffffu) << "only what the script drew";
    widget->Destroy();
  }
  widget->CloseSkin();
}

}  // namespace
}  // namespace SkinUITest
