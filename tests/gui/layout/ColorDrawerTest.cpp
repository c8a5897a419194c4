// The colour drawer checked by pixel on a cairo image surface.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "gui/graphics/surface/CairoDrawSurface.h"
#include "gui/layout/ColorDrawer.h"

namespace Wexel::Graphics {
namespace {

// An ARGB image (premultiplied) cleared to transparent black, with a surface over it.
struct Canvas {
  Canvas(int w, int h) : image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h)) {
    cairo_t* cr = cairo_create(image);
    surface = new CairoDrawSurface(cr);
    // Gives up only the constructor's own reference; the surface goes on using the context and
    // must hold one itself.
    cairo_destroy(cr);
  }
  ~Canvas() {
    delete surface;
    cairo_surface_destroy(image);
  }
  std::uint32_t Pixel(int x, int y) {
    // Cairo may still have drawing pending, so it must be flushed before the memory is read
    // directly.
    cairo_surface_flush(image);
    // The stride counts bytes and may exceed four times the width, so the row is found on the byte
    // pointer before the cast to pixels.
    const auto* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
    return reinterpret_cast<const std::uint32_t*>(row)[x];
  }
  cairo_surface_t* image;
  CairoDrawSurface* surface;
};

class CRectangleRecorder : public Core::TIArgCommand<const Core::C2DRectangle&> {
 public:
  void Execute(const Core::C2DRectangle& r) override { rects.push_back(r); }
  std::vector<Core::C2DRectangle> rects;
};

TEST(ColorDrawer, FillsExactlyItsAreaWithTheColourAtTheOpacity) {
  struct Case {
    double opacity;
    std::uint32_t inside;
  } cases[] = {
      {1.0, 0xFF204080u},
      {1.5, 0xFF204080u},  // above 1 is opaque, no alpha
      {0.5, 0x80102040u},  // premultiplied
      {0.0, 0x00000000u},
  };
  for (const Case& c : cases) {
    // Larger than the drawer's 3 x 2, so paint outside its area would show. At opacity 0.5 alpha
    // 127.5 becomes 0x80 and the colour is halved: 0x20, 0x40, 0x80 to 0x10, 0x20, 0x40.
    Canvas canvas(5, 4);
    CColorDrawer drawer({0x20, 0x40, 0x80}, true);
    drawer.SetSize({3, 2});
    EXPECT_TRUE(drawer.SetOpacity(c.opacity));
    drawer.Draw(*canvas.surface);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 5; ++x) {
        const bool inside = x < 3 && y < 2;
        EXPECT_EQ(canvas.Pixel(x, y), inside ? c.inside : 0u) << c.opacity << " at " << x << "," << y;
      }
    }
  }
}

TEST(ColorDrawer, AnEmptyDrawerPaintsNothing) {
  Canvas canvas(2, 2);
  // No size is set, so the area is empty.
  CColorDrawer drawer({255, 255, 255}, true);
  drawer.Draw(*canvas.surface);
  EXPECT_EQ(canvas.Pixel(0, 0), 0u);
}

TEST(ColorDrawer, OpaqueIsWhatTheCreatorSaidWhateverTheOpacity) {
  CColorDrawer solid({1, 2, 3}, true);
  solid.SetOpacity(0.5);
  EXPECT_TRUE(solid.IsOpaque({0, 0}));
  CColorDrawer window({1, 2, 3}, false);
  EXPECT_FALSE(window.IsOpaque({0, 0}));
  EXPECT_TRUE(window.IsTransparent());
}

TEST(ColorDrawer, ANewColourRedrawsTheWholeAreaOnce) {
  CColorDrawer drawer({10, 20, 30}, true);
  drawer.SetSize({7, 5});
  CRectangleRecorder recorder;
  drawer.GetInvalidateEvents().AddListener(&recorder);
  drawer.SetColor({10, 20, 30});
  EXPECT_TRUE(recorder.rects.empty());
  // Changing the opacity sends no invalidate event of its own.
  drawer.SetOpacity(0.3);
  EXPECT_TRUE(recorder.rects.empty());
  // One step in blue is enough to count as a new colour.
  drawer.SetColor({10, 20, 31});
  ASSERT_EQ(recorder.rects.size(), 1u);
  EXPECT_EQ(recorder.rects[0], Core::C2DRectangle(0, 0, 7, 5));
  // The recorder is destroyed before the drawer, so it must be unregistered first.
  drawer.GetInvalidateEvents().RemoveListener(&recorder);
}

}  // namespace
}  // namespace Wexel::Graphics
