// Inline svg drawn by the element's drawing, compared with an independent rendering of
// the document it builds (rsvg-convert at the element's scale): scaled into a given
// width and height, and with only a width.
#include <filesystem>
#include <fstream>
#include <memory>

#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/images/ImageFile.h"
#include "gui/graphics/surface/NativeBridge.h"
#include "gui/graphics/svg/SvgGraphics.h"
#include "tests/appengine/skinui/SkinUITestHost.h"
#include "tests/gui/graphics/SvgReference.h"

namespace SkinUITest {
namespace {

using Graphics::Test::Compare;

// The body fits a 30 x 12 view box and mixes a gradient, a fill and a stroked curve. The
// rectangle's line needs the raw string delimiter "svg", because the )" in url(#g)" would end a
// plain raw string early.
constexpr char kBody[] =
    R"(<defs><linearGradient id="g" x1="0" y1="0" x2="1" y2="0">)"
    R"(<stop offset="0" stop-color="#ff0000"/><stop offset="1" stop-color="#0000ff"/>)"
    R"svg(</linearGradient></defs><rect x="1" y="1" width="20" height="10" fill="url(#g)"/>)svg"
    R"(<circle cx="24" cy="6" r="5" fill="#00aa00" stroke="#000000" stroke-width="1"/>)";

// Edges differ a little where the renderers approximate curves differently; a wrong
// size, placement or colour shows as many far-off pixels.
constexpr int kTolerance = 32;
// For a 60 x 24 drawing this allows int(0.02 * 1440) = 28 pixels beyond the tolerance.
constexpr double kMaxDifferingShare = 0.02;

class InlineSvgReferenceTest : public CSkinFixture {
 protected:
  // Skipping in SetUp keeps the test body from running, so a machine without the reference tool
  // reports a skip and not a failure.
  void SetUp() override {
    CSkinFixture::SetUp();
    if (!Graphics::Test::HaveReferenceRenderer())
      GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
  }
  // Returns the first inline drawing placed, or null when none was built.
  Graphics::CSVGSourceGraphics* Drawing() {
    for (GUI::ILightWidget* light : widget.skin.lightWidgets)
      if (auto* drawing = dynamic_cast<Graphics::CSVGSourceGraphics*>(light->GetContentGraphics()))
        return drawing;
    return nullptr;
  }
};

TEST_F(InlineSvgReferenceTest, TheDrawingMatchesTheReferenceRendererOfItsDocument) {
  // The scale must match the scaling attribute in the sizes text: it goes to the reference
  // renderer as its zoom, while the drawing takes its own from the attribute.
  struct CCase {
    const char* name;
    const char* sizes;
    double scale;
    Core::C2DSize size;
  };
  // 60 x 24 doubles the 30 x 12 view box, and scaling 2 doubles that again to 120 x 48. With only
  // a width the height stays at the natural 12 and does not grow in proportion to 18.
  const std::vector<CCase> cases = {
      {"scaled into width and height", R"(width="60" height="24")", 1, {60, 24}},
      {"scaled into width and height at 2x", R"(width="60" height="24" scaling="2")", 2, {120, 48}},
      {"only a width", R"(width="45")", 1, {45, 12}},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a closed skin and a reset factory, so Drawing() can't return the
    // drawing of the case before.
    widget.CloseSkin();
    factory->ResetState();
    const std::string text =
        Skin(std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 30 12" )") + c.sizes + ">" +
             kBody + "</svg>");
    // The text is pre-parsed for its model and then parsed for the skin, in that order; a failed
    // first step skips the second.
    ASSERT_TRUE(factory->PreParseModelString(text.c_str()) &&
                factory->ParseSkinString(text.c_str(), nullptr));
    Graphics::CSVGSourceGraphics* drawing = Drawing();
    ASSERT_NE(drawing, nullptr);
    ASSERT_EQ(drawing->GetSize(), c.size);
    Graphics::CDIBBitmap ours(c.size, 32);
    {
      // The surface ends with this block, so drawing is finished before the bitmap is read.
      std::unique_ptr<Graphics::IDrawSurface> surface(ours.CreateDrawSurface());
      drawing->Draw(*surface);
    }
    // Counts the pixels that aren't fully transparent. Without this check two blank pictures would
    // compare as equal and the test would pass; at 60 x 24 more than 480 must be covered.
    int ink = 0;
    for (int y = 0; y < c.size.height; ++y)
      for (int x = 0; x < c.size.width; ++x)
        ink += (reinterpret_cast<const std::uint32_t*>(ours.GetHandle()->Row(y))[x] >> 24) != 0;
    EXPECT_GT(ink, c.size.width * c.size.height / 3) << "the drawing is there to compare";
    // The reference is rendered from the document this same drawing builds, so the comparison
    // tests the drawing and not the building of the document.
    const std::string document = Write("inline.svg", drawing->BuildDocument(true));
    const std::string referencePath = (folder / "inline.ref.png").string();
    ASSERT_TRUE(
        Graphics::Test::RenderReference(document, {"--zoom=" + std::to_string(c.scale)}, referencePath));
    bool alpha = false;
    // The loaded bitmap is a native object, so the pointer gets a deleter that releases it through
    // DeleteNativeObject on every way out, failed assertions included.
    std::unique_ptr<Graphics::NativeBitmap, void (*)(Graphics::NativeBitmap*)> reference(
        Graphics::LoadPNGFile(referencePath.c_str(), alpha),
        [](Graphics::NativeBitmap* b) { Graphics::DeleteNativeObject(b); });
    ASSERT_TRUE(reference);
    // Both sizes must agree before the pixels are compared one by one.
    ASSERT_EQ(reference->width, c.size.width);
    ASSERT_EQ(reference->height, c.size.height);
    const Graphics::Test::Comparison result = Compare(ours.GetHandle(), reference.get(), kTolerance);
    // The worst difference is printed to tell slightly different edges from a wrong colour or
    // placement.
    EXPECT_LE(result.differing, int(kMaxDifferingShare * c.size.width * c.size.height))
        << "worst channel difference " << result.worst;
  }
}

}  // namespace
}  // namespace SkinUITest
