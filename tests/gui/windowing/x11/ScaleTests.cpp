// The one display scale: where it comes from, and bitmaps and SVG pictures
// loaded at it drawn with that many more pixels.
#include "tests/gui/windowing/x11/X11Fixture.h"

#include <cairo.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "gui/graphics/images/GraphicResources.h"
#include "gui/graphics/surface/DisplayScale.h"
#include "gui/windowing/FrameWindow.h"
#include "gui/windowing/Widget.h"
#include "gui/windowing/x11/X11Display.h"
#include "tests/gui/windowing/LambdaCommands.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace Wexel::GUI::Testing {
namespace {

namespace fs = std::filesystem;

// Checks which source sets the display scale and that pictures loaded at a scale of two fill twice
// the pixels each way. The fixture plays the desktop by writing the resource string to the root
// window and then asking the library to read it again. The scale is shared by the whole process,
// so teardown resets both of its sources. The picture test loads a bitmap and an SVG file at the
// current scale, puts each in a CPictureWidget and reads pixels back from the window.
class CPictureWidget : public CWidget {
 public:
  // The widget keeps ownership and only lends the graphics out; until a picture has been loaded
  // this is null.
  Graphics::I2DGraphics* GetGraphics() override { return picture.get(); }
  std::unique_ptr<Graphics::I2DGraphics> picture;
};

class ScaleX11 : public X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    dir = fs::temp_directory_path() / ("display_scale_" + std::to_string(::getpid()));
    fs::create_directories(dir);
  }
  void TearDown() override {
    Graphics::SetHostContentScale(0);
    // This still writes to the server, so it has to come before the base class is torn down.
    SetXftDpi(nullptr);
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    X11Test::TearDown();
  }
  // What a desktop's settings daemon writes; null removes it.
  void SetXftDpi(const char* dpi) {
    const Window root = DefaultRootWindow(user);
    if (dpi == nullptr) {
      XDeleteProperty(user, root, XA_RESOURCE_MANAGER);
    } else {
      // The dpi entry comes second, so it is found only if the text is searched line by line. For
      // "192" that line is "Xft.dpi:", a tab, 192 and a line end.
      const std::string text = std::string("Xft.antialias:\t1\nXft.dpi:\t") + dpi + "\n";
      XChangeProperty(user, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(text.c_str()), static_cast<int>(text.size()));
    }
    // The property is written on the fixture's connection and read by the library on another;
    // without the sync the library could still read the old text.
    XSync(user, False);
    CX11Display::Get().RefreshDisplayScale();
  }
  fs::path dir;
};

TEST_F(ScaleX11, TheHostsContentScaleElseXftDpiElseOne) {
  int changes = 0;
  CLambdaCommand counter([&] { ++changes; });
  Graphics::GetDisplayScaleEvents().AddListener(&counter);
  SetXftDpi(nullptr);
  EXPECT_EQ(Graphics::GetDisplayScale(), 1.0);
  // The scale is the dpi over 96: 192 gives 2 and the later 144 gives 1.5. Text that is no number
  // falls back to 1.
  SetXftDpi("192");
  EXPECT_EQ(Graphics::GetDisplayScale(), 2.0);
  Graphics::SetHostContentScale(1.5);
  EXPECT_EQ(Graphics::GetDisplayScale(), 1.5);
  // Zero withdraws the host's scale, and the dpi set earlier counts again.
  Graphics::SetHostContentScale(0);
  EXPECT_EQ(Graphics::GetDisplayScale(), 2.0);
  SetXftDpi("144");
  EXPECT_EQ(Graphics::GetDisplayScale(), 1.5);
  SetXftDpi("nonsense");
  EXPECT_EQ(Graphics::GetDisplayScale(), 1.0);
  Graphics::SetHostContentScale(1.0);
  // Only a new effective value is an event: 2, 1.5, 2, 1.5 and 1 make five. The host's final 1.0
  // equals the scale already in force and adds none.
  EXPECT_EQ(changes, 5);
  Graphics::GetDisplayScaleEvents().RemoveListener(&counter);
}

TEST_F(ScaleX11, PicturesLoadedAtScaleTwoTakeTwiceThePixels) {
  // A 10 x 10 red bitmap and a 10 x 10 blue SVG square.
  const std::string png = (dir / "red.png").string(), svg = (dir / "blue.svg").string();
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 10, 10);
  cairo_t* cr = cairo_create(image);
  cairo_set_source_rgb(cr, 1, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  ASSERT_EQ(cairo_surface_write_to_png(image, png.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(image);
  std::FILE* file = std::fopen(svg.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs(
      "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
      "<rect width='10' height='10' fill='#0000ff'/></svg>",
      file);
  std::fclose(file);

  CFrameWindow window;
  ASSERT_TRUE(Open(window, {100, 60}));
  CWidget back;
  back.SetSize({100, 60});
  ASSERT_TRUE(back.CreateInWindow(&window));
  // The scale must be set before the pictures are loaded, since it is passed to the loader and
  // fixes their size in pixels: 10 * 2 = 20.
  Graphics::SetHostContentScale(2);
  Graphics::CGraphicResourcesManager resources;
  // Declared after the window and the background widget, so these children are destroyed before
  // their parents.
  CPictureWidget bitmap, picture;
  bitmap.picture.reset(resources.CreateImageGraphics(png.c_str(), Graphics::GetDisplayScale(), 1));
  picture.picture.reset(resources.CreateImageGraphics(svg.c_str(), Graphics::GetDisplayScale(), 1));
  ASSERT_TRUE(bitmap.picture && picture.picture);
  EXPECT_EQ(bitmap.picture->GetSize(), Core::C2DSize(20, 20));
  EXPECT_EQ(picture.picture->GetSize(), Core::C2DSize(20, 20));
  bitmap.SetSize(bitmap.picture->GetSize());
  picture.SetPosition({40, 0});
  picture.SetSize(picture.picture->GetSize());
  ASSERT_TRUE(bitmap.CreateOwnedByWidget(&back));
  ASSERT_TRUE(picture.CreateOwnedByWidget(&back));
  const NativeHandle h = window.GetHandle();
  // These are the pictures' last pixels: the bitmap covers 0 to 19 and the SVG, placed at x = 40,
  // covers 40 to 59. Drawn at their plain size of 10 they would not reach them.
  ASSERT_TRUE(Pump([&] { return PixelAt(h, 19, 19) == 0xFF0000 && PixelAt(h, 59, 19) == 0x0000FF; }));
  SaveScreenshot("/tmp/wexel_scale_two.png");
  EXPECT_EQ(PixelAt(h, 0, 0), 0xFF0000u);
  EXPECT_EQ(PixelAt(h, 40, 0), 0x0000FFu);
  // Just past the edges the background must show, so the pictures are not larger than 20 pixels
  // either.
  EXPECT_EQ(PixelAt(h, 21, 21), 0xFFFFFFu);
  EXPECT_EQ(PixelAt(h, 61, 21), 0xFFFFFFu);
}

}  // namespace
}  // namespace Wexel::GUI::Testing
