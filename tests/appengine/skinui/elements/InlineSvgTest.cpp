// "svg": the recorded inner content becomes the body of a drawing sized from the
// element or from the drawing, and its body is a model string when referred to.
#include <cairo.h>

#include "appengine/model/ObjectLookup.h"
#include "gui/graphics/surface/CairoDrawSurface.h"
#include "gui/graphics/svg/SvgGraphics.h"
#include "gui/lightwidgets/ContentLightWidgets.h"
#include "tests/appengine/skinui/SkinUITestHost.h"

namespace SkinUITest {
namespace {

// Draws onto a temporary image of the drawing's own size and returns the colour of its middle
// pixel without alpha. Fully transparent black and opaque black therefore give the same result, so
// callers should expect some other colour.
std::uint32_t CentrePixel(Graphics::I2DGraphics& drawing) {
  const Core::C2DSize size = drawing.GetSize();
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
  cairo_t* context = cairo_create(image);
  {
    // The block ends the surface before the cairo context under it is destroyed.
    Graphics::CairoDrawSurface surface(context);
    drawing.Draw(surface);
  }
  // Cairo requires a flush before the image data is read directly.
  cairo_surface_flush(image);
  const auto* pixels = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image));
  // The stride is in bytes, so it is divided by 4 to count pixels. For a 20 x 10 drawing with a
  // stride of 80 the index is 5 * 20 + 10 = 110.
  const std::uint32_t centre =
      pixels[(size.height / 2) * (cairo_image_surface_get_stride(image) / 4) + size.width / 2] & 0xffffffu;
  // The pixel has been copied by now. The data pointer is invalid once the image is destroyed.
  cairo_destroy(context);
  cairo_surface_destroy(image);
  return centre;
}

class InlineSvgTest : public CSkinFixture {
 protected:
  // Parses from a string in two steps, model first and then skin, and is false if either fails. It
  // doesn't close an earlier skin, so a test that loads more than once must do that itself.
  bool Load(const std::string& body) {
    const std::string text = Skin(body);
    return factory->PreParseModelString(text.c_str()) && factory->ParseSkinString(text.c_str(), nullptr);
  }
  // The first inline drawing in the order of the widgets, or null. A test with several drawings
  // gets only the first.
  Graphics::CSVGSourceGraphics* Drawing() {
    for (GUI::ILightWidget* light : widget.skin.lightWidgets) {
      if (auto* drawing = dynamic_cast<Graphics::CSVGSourceGraphics*>(light->GetContentGraphics()))
        return drawing;
    }
    return nullptr;
  }
};

TEST_F(InlineSvgTest, TheSizeComesFromTheElementOrFromTheDrawingAtTheElementsScale) {
  struct CCase {
    const char* name;
    const char* element;
    Core::C2DSize size;
  };
  // Margins count on both sides: 30 + 2 * 2 = 34 wide and 12 + 2 * 1 = 14 high. Scaling multiplies
  // the given size, so 20 x 10 at 2 becomes 40 x 20.
  const std::vector<CCase> cases = {
      {"both given", R"(<svg width="20" height="10" viewBox="0 0 30 12">)", {20, 10}},
      {"natural", R"(<svg viewBox="0 0 30 12">)", {30, 12}},
      {"natural with margins", R"(<svg viewBox="0 0 30 12" margin="2" v_margin="1">)", {34, 14}},
      {"given at scaling 2", R"(<svg width="20" height="10" scaling="2" viewBox="0 0 30 12">)", {40, 20}},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.name);
    widget.CloseSkin();
    factory->ResetState();
    // The case supplies only the opening tag; the shared body and the closing tag are added here.
    // The rectangle fills the view box, so the centre is red at any of the sizes.
    ASSERT_TRUE(Load(std::string(c.element) + R"(<rect width="30" height="12" fill="red"/></svg>)"));
    Graphics::CSVGSourceGraphics* drawing = Drawing();
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(drawing->GetSize().width, c.size.width);
    EXPECT_EQ(drawing->GetSize().height, c.size.height);
    const std::string document = drawing->BuildDocument(false);
    EXPECT_NE(document.find("<rect"), std::string::npos) << document;
    // The rectangle's own width is 30, so a "20" could only come from the svg element's attribute.
    EXPECT_EQ(document.find("width=\"20\""), std::string::npos) << "width and height stay off the root";
    EXPECT_EQ(CentrePixel(*drawing), 0xff0000u) << "the body is drawn";
  }
}

TEST_F(InlineSvgTest, TheBodyIsAModelStringWhenReferredTo) {
  // Two drawings with the same content, of which only "s" is referred to. The difference between
  // them shows that the reference is what creates the model string.
  ASSERT_TRUE(Load(R"(<COLOR_WIDGET refers="s.innerSVG"/>
                      <svg id="s" width="8" height="8"><circle r="4"/></svg><svg id="t" width="8" height="8"><circle r="4"/></svg>)"));
  EXPECT_FALSE(Has("t.innerSVG"));
  auto* body = GetStringObjectById(widget.skin.Model().GetObjectsDictionary(), "s.innerSVG", false);
  ASSERT_NE(body, nullptr);
  // The search is for an opening tag ending in ">", although the skin has "/>": the recorded body
  // is written out anew and is not a copy of the source text.
  EXPECT_NE(std::string(body->GetValue()).find("<circle r=\"4\">"), std::string::npos) << body->GetValue();
  // Setting the model string must replace the drawing's body. Drawing() returns the first drawing,
  // which is "s".
  body->SetValue("<rect width=\"1\" height=\"1\"/>");
  Graphics::CSVGSourceGraphics* drawing = Drawing();
  ASSERT_NE(drawing, nullptr);
  EXPECT_STREQ(drawing->GetSourceText(), "<rect width=\"1\" height=\"1\"/>");
}

TEST_F(InlineSvgTest, AnSvgWithoutContentBuildsNothingAndTheRestOfTheSkinLoads) {
  // A self-closing svg has no inner content to record. Its element fails and the load returns
  // false, but the element after it is still created.
  EXPECT_FALSE(Load(R"(<svg width="8" height="8"/><COLOR_WIDGET id="after"/>)"));
  EXPECT_EQ(Drawing(), nullptr);
  EXPECT_EQ(color.created, 1);
  EXPECT_EQ(Handler().GetStackDepth(), 0u) << "balanced after the failed element";
}

}  // namespace
}  // namespace SkinUITest
