// A skin-like tree at the display scale in a real window: the layout places the
// widgets in device pixels, and the picture its owner reloads at the root's scale
// when the scale changes takes as many more pixels.
#include "tests/gui/windowing/x11/X11Fixture.h"

#include <cairo.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "gui/graphics/images/GraphicResources.h"
#include "gui/graphics/surface/DisplayScale.h"
#include "gui/layout/DisplayScaledRoot.h"
#include "gui/layout/WidgetLayoutCell.h"
#include "gui/windowing/FunctionCommand.h"
#include "tests/gui/layout/LayoutTestSupport.h"
#include "tests/gui/windowing/WidgetTestSupport.h"

namespace Wexel::GUI::Testing {
namespace {

namespace fs = std::filesystem;
using Layout::Testing::Opt;

class CPictureWidget : public CWidget {
 public:
  Graphics::I2DGraphics* GetGraphics() override { return picture.get(); }
  std::unique_ptr<Graphics::I2DGraphics> picture;
};

class ScaledTreeX11 : public X11Test {
 protected:
  void TearDown() override {
    Graphics::SetHostContentScale(0);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    X11Test::TearDown();
  }
  void Shot(const char* name) {
    if (const char* d = std::getenv("WEXEL_SCREENSHOT_DIR"))
      SaveScreenshot((std::string(d) + "/" + name + ".png").c_str());
  }
  fs::path dir = fs::temp_directory_path() / ("scaled_tree_" + std::to_string(::getpid()));
};

TEST_F(ScaledTreeX11, TheTreeAndItsPictureFollowTheDisplayScale) {
  fs::create_directories(dir);
  const std::string png = (dir / "red.png").string();
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 10, 10);
  cairo_t* cr = cairo_create(image);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  ASSERT_EQ(cairo_surface_write_to_png(image, png.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(image);

  CFrameWindow window;
  ASSERT_TRUE(Open(window, {300, 200}));
  CTestWidget back("back"), panel("panel");
  back.SetSize({300, 200});
  back.SetColour(0.5, 0.5, 0.5);
  ASSERT_TRUE(back.CreateInWindow(&window));
  panel.SetColour(0, 0, 1);
  CPictureWidget picture;
  ASSERT_TRUE(panel.CreateOwnedByWidget(&back));
  ASSERT_TRUE(picture.CreateOwnedByWidget(&back));

  // The skin's tree: a row with a 10 x 10 picture and a 30 x 20 panel, 5 apart.
  CWidgetLayoutCell root(&back, 5, 5, 5, Layout::kLayoutHorizontal);
  root.SetPositionManaged(false);
  root.SetFitToContent(true);
  auto* pictureCell = new CWidgetLayoutCell(&picture, 0, 0, 0, Layout::kLayoutHorizontal);
  pictureCell->SetFitToContent(false);
  pictureCell->SetExplicitSize({10, 10});
  auto* panelCell = new CWidgetLayoutCell(&panel, 0, 0, 0, Layout::kLayoutHorizontal);
  panelCell->SetFitToContent(false);
  panelCell->SetExplicitSize({30, 20});
  root.AddCell(pictureCell, Opt().V(0), 1);
  root.AddCell(panelCell, Opt().V(0), 1);
  Layout::CDisplayScaledRoot scaled(&root);
  // The owner's part: the picture loaded at the root's scale, again when it changes.
  Graphics::CGraphicResourcesManager resources;
  const auto load = [&] {
    picture.picture.reset(resources.CreateImageGraphics(png.c_str(), scaled.GetScale(), 1));
    picture.InvalidateAll();
  };
  CFunctionCommand reload(load);
  scaled.GetScaleEvents().AddListener(&reload);
  load();
  root.SetLayoutDone(true, false);
  root.LayoutAt({0.0, 0.0});

  const NativeHandle h = window.GetHandle();
  const struct {
    double scale;
    const char* shot;
  } scales[] = {{1, "scaled_tree_1x"}, {2, "scaled_tree_2x"}, {1, "scaled_tree_back_to_1x"}};
  for (const auto& c : scales) {
    Graphics::SetHostContentScale(c.scale);
    const auto px = [&](int units) { return static_cast<int>(units * c.scale); };
    // The picture's last pixel, the panel's first and last: where the scale puts them.
    ASSERT_TRUE(Pump([&] {
      return PixelAt(h, px(5 + 10) - 1, px(5 + 10) - 1) == 0xFF0000 &&
             PixelAt(h, px(5 + 10 + 5), px(5)) == 0x0000FF &&
             PixelAt(h, px(5 + 10 + 5 + 30) - 1, px(5 + 20) - 1) == 0x0000FF;
    })) << c.scale;
    Shot(c.shot);
    EXPECT_EQ(picture.picture->GetSize(), Core::C2DSize(px(10), px(10))) << c.scale;
    EXPECT_EQ(PixelAt(h, px(5 + 10), px(5)), 0x808080u) << c.scale << ": the gap after the picture";
    EXPECT_EQ(PixelAt(h, px(5 + 10 + 5 + 30), px(5)), 0x808080u) << c.scale << ": right of the panel";
    EXPECT_EQ(panel.GetSize(), Core::C2DSize(px(30), px(20))) << c.scale;
  }
  scaled.GetScaleEvents().RemoveListener(&reload);
}

}  // namespace
}  // namespace Wexel::GUI::Testing
