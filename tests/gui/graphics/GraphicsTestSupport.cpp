#include "GraphicsTestSupport.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include "gui/graphics/surface/NativeBridge.h"

namespace Wexel::Graphics::Test {

Canvas::Canvas(int width, int height) : bitmap({width, height}, 32), surface(bitmap.CreateDrawSurface()) {}
Canvas::~Canvas() = default;

cairo_t* Canvas::Context() const {
  return static_cast<cairo_t*>(surface->GetInterface(CairoContextInterfaceId));
}

std::uint32_t Canvas::Pixel(int x, int y) const {
  surface->Flush();
  const NativeBitmap* b = bitmap.GetHandle();
  return reinterpret_cast<const std::uint32_t*>(b->Row(y))[x];
}

void Canvas::Save(const char* path) const {
  surface->Flush();
  WriteBitmapToPNG(const_cast<CDIBBitmap&>(bitmap), path);
}

Core::C2DRectangle InkBox(const Canvas& c, int threshold) {
  const Core::C2DSize size = c.bitmap.GetSize();
  int x0 = size.width, y0 = size.height, x1 = -1, y1 = -1;
  for (int y = 0; y < size.height; ++y)
    for (int x = 0; x < size.width; ++x)
      if (int(c.Pixel(x, y) >> 24) > threshold) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  if (x1 < 0) return {};
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

namespace {

// A private fontconfig holding only the DejaVu Sans files, so that every family name,
// and cairo's default face, resolves to the same font on any machine.
class PinnedFontEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    config = FcConfigCreate();
    const char* dir = "/usr/share/fonts/truetype/dejavu/";
    for (const char* file :
         {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"}) {
      std::string path = std::string(dir) + file;
      ASSERT_TRUE(FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str())));
    }
    ASSERT_TRUE(FcConfigSetCurrent(config));
  }
  // Gives the configuration back so that leak checks see only what the code under test keeps.
  void TearDown() override {
    FcConfigDestroy(config);
    FcFini();
  }

 private:
  FcConfig* config = nullptr;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new PinnedFontEnvironment);

}  // namespace

}  // namespace Wexel::Graphics::Test
