// The light widgets that show one drawing object: any graphics, a text, an image.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/graphics/surface/NativeBridge.h"
#include "gui/lightwidgets/ContentLightWidgets.h"
#include "tests/gui/graphics/GraphicsTestSupport.h"
#include "tests/gui/lightwidgets/LightTestSupport.h"

namespace Wexel::GUI::Testing {
namespace {

using Graphics::Test::Canvas;
using Graphics::Test::InkBox;
using namespace LightWidgets;

// Reports its destruction through a flag that lives outside it, so a test can read the result once
// the object is gone. The flag has to outlive the object, which is why the tests declare it first.
class CCountedContent : public CTestContent {
 public:
  explicit CCountedContent(bool& deleted) : m_deleted(deleted) {}
  ~CCountedContent() override { m_deleted = true; }

 private:
  bool& m_deleted;
};

TEST(GraphicsLightWidget, OwnsItsGraphicsOnlyWhenToldAndFollowsTheirInvalidationsAndSize) {
  bool deleted = false;
  auto* owned = new CCountedContent(deleted);
  { CGraphicsLightWidget w(owned, true); }
  EXPECT_TRUE(deleted);

  // The flag is still true from the owned object and has to be cleared before it can say anything
  // about the borrowed one.
  deleted = false;
  CCountedContent borrowed(deleted);
  {
    CGraphicsLightWidget w(&borrowed, false);
    w.SetSize({30, 20});
    // A size set on the widget is passed on to the graphics it shows.
    EXPECT_EQ(borrowed.GetSize(), (Core::C2DSize{30, 20}));
    std::vector<Core::C2DRectangle> redraws;
    CLambdaArgCommand<const Core::C2DRectangle&> onRedraw(
        [&](const Core::C2DRectangle& r) { redraws.push_back(r); });
    w.GetRedrawEvents().AddListener(&onRedraw);
    borrowed.Invalidate({1, 2, 3, 4});
    // The graphics' rectangle arrives unchanged and once. The listener was added after SetSize, so
    // a redraw caused by the resize could not show up here.
    EXPECT_EQ(redraws, (std::vector<Core::C2DRectangle>{{1, 2, 3, 4}}));
    // The command is declared after the widget and is therefore destroyed before it. Removing it
    // first keeps the widget from being left with a listener that no longer exists.
    w.GetRedrawEvents().RemoveListener(&onRedraw);
  }
  EXPECT_FALSE(deleted);
  // The widget no longer listens: this would reach a destroyed widget under asan.
  borrowed.Invalidate({0, 0, 1, 1});
  // Size changes are reported separately from invalidations, so the widget must have let go of
  // both by now.
  borrowed.SetSize({5, 5});
}

TEST(TextLightWidget, AnAutoSizedTextResizesTheWidgetOncePerRealChange) {
  // The first argument makes the text transparent, the second makes the widget take its size from
  // the text.
  CTextLightWidget w(true, true);
  int sizes = 0;
  CLambdaCommand onSize([&] { ++sizes; });
  w.GetSizeEvents().AddListener(&onSize);
  w.GetText().SetValue("Hello");
  const Core::C2DSize hello = w.GetSize();
  // The bounds are loose because the exact extent depends on the font in use.
  EXPECT_GT(hello.width, 20);
  EXPECT_GT(hello.height, 8);
  EXPECT_EQ(sizes, 1);
  w.GetText().SetValue("Hello");
  EXPECT_EQ(sizes, 1) << "an equal text changes nothing";
  w.GetText().SetValue("Hello, world");
  EXPECT_GT(w.GetSize().width, hello.width);
  EXPECT_EQ(sizes, 2);
  w.GetSizeEvents().RemoveListener(&onSize);
}

// The widget keeps a copy of its text: the text it was given may go at once (a skin
// attribute, a label built from a temporary string).
TEST(TextLightWidget, KeepsItsOwnCopyOfTheText) {
  CTextLightWidget w(true, true);
  {
    std::string label = "Output refresh rate";
    w.GetText().SetValue(label.c_str());
    // Overwriting the characters in place, at the same length, would turn the widget's text into a
    // row of x if it had kept the pointer.
    label.assign(label.size(), 'x');
  }
  EXPECT_STREQ(w.GetText().GetValue(), "Output refresh rate");
  // Null is accepted as the empty text, and reading it back gives an empty string, not null.
  w.GetText().SetValue(nullptr);
  EXPECT_STREQ(w.GetText().GetValue(), "");
  // Edits of it are bracketed like a model value's.
  w.GetText().BeginCapture();
  EXPECT_TRUE(w.GetText().IsCapturing());
  w.GetText().EndCapture();
  EXPECT_FALSE(w.GetText().IsCapturing());
}

TEST(TextLightWidget, OpaqueTextFillsTheWindowBackgroundAndTransparentTextShowsWhatIsBehind) {
  for (const bool transparent : {true, false}) {
    Canvas canvas(80, 30);
    // The blue ground tells the two cases apart: at (1, 1) it shows through a transparent text,
    // while an opaque one covers it with white. It also ensures that black pixels can come from
    // the text alone, as an untouched canvas has zero colour bits too.
    Graphics::SetSourceColor(*canvas.surface, {0, 0, 255}, 1.0);
    Graphics::FillRectangle(*canvas.surface, {0, 0, 80, 30});
    CTextLightWidget w(transparent, false);
    // Automatic sizing is off here, so the widget covers the whole canvas, including the corner
    // pixel tested below, whatever the text measures.
    w.SetSize({80, 30});
    w.GetText().SetValue("Wexel");
    EXPECT_EQ(w.IsTransparent(), transparent);
    w.GetGraphics()->Draw(*canvas.surface);
    const std::string png =
        ::testing::TempDir() + (transparent ? "text_light_transparent.png" : "text_light_opaque.png");
    canvas.Save(png.c_str());
    EXPECT_EQ(canvas.Pixel(1, 1), transparent ? 0xFF0000FFu : 0xFFFFFFFFu) << transparent;
    bool ink = false;
    for (int y = 0; y < 30 && !ink; ++y)
      for (int x = 0; x < 80 && !ink; ++x) ink = (canvas.Pixel(x, y) & 0x00FFFFFFu) == 0;
    EXPECT_TRUE(ink) << "the text is drawn in the window-text colour (black)";
  }
}

// The left half is opaque red and the right half opaque green, so one pixel tells which part of
// the image was drawn there. At a width of 40, red covers x 0 to 19 and green 20 to 39.
std::unique_ptr<Graphics::CSharedBitmap> HalvesImage(int width, int height) {
  Graphics::NativeBitmap* b = Graphics::CreateDIB({width, height}, 32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      reinterpret_cast<std::uint32_t*>(b->Row(y))[x] = x < width / 2 ? 0xFFFF0000u : 0xFF00FF00u;
  return std::make_unique<Graphics::CSharedBitmap>(b);
}

TEST(BitmapLightWidget, StartsEmptyFitsItsImageAndDrawsItPlainTiledOrStretched) {
  CBitmapLightWidget w;
  EXPECT_EQ(w.GetSize(), (Core::C2DSize{0, 0}));
  Canvas empty(10, 10);
  w.GetGraphics()->Draw(*empty.surface);
  EXPECT_TRUE(InkBox(empty).IsEmpty());

  auto image = HalvesImage(40, 20);
  int sizes = 0;
  CLambdaCommand onSize([&] { ++sizes; });
  w.GetSizeEvents().AddListener(&onSize);
  w.GetImage().SetImage(*image, nullptr);
  w.GetImage().FitSizeToImage();
  EXPECT_EQ(w.GetSize(), (Core::C2DSize{40, 20}));
  // Setting the image and fitting the widget to it raise one size event between them.
  EXPECT_EQ(sizes, 1);
  w.GetSizeEvents().RemoveListener(&onSize);
  EXPECT_FALSE(w.IsTransparent());
  EXPECT_TRUE(w.HitTest({39, 19})) << "without a mask the whole rectangle hits";

  // The widget is now wider than its image, because at 40 x 20 the three modes would draw the same
  // picture.
  w.SetSize({100, 20});
  struct Case {
    int mode;
    int x;
    std::uint32_t expected;
  };
  // Plain draws the image once, so x 30 is green and x 60 stays untouched. Repeat starts again at
  // 40: x 45 is image column 5, red, and x 70 is column 30, green. Stretch scales by 100 / 40 =
  // 2.5, so x 30 comes from column 12, red, and x 70 from column 28, green.
  const Case cases[] = {
      {Graphics::CImageGraphics::kPlain, 30, 0xFF00FF00u},
      {Graphics::CImageGraphics::kPlain, 60, 0u},
      {Graphics::CImageGraphics::kRepeat, 45, 0xFFFF0000u},
      {Graphics::CImageGraphics::kRepeat, 70, 0xFF00FF00u},
      {Graphics::CImageGraphics::kStretch, 30, 0xFFFF0000u},
      {Graphics::CImageGraphics::kStretch, 70, 0xFF00FF00u},
  };
  for (const Case& c : cases) {
    // A new canvas for each case, since the plain case at x 60 expects a pixel that nothing has
    // drawn on.
    Canvas canvas(100, 20);
    w.GetImage().SetDrawMode(c.mode);
    w.GetGraphics()->Draw(*canvas.surface);
    EXPECT_EQ(canvas.Pixel(c.x, 10), c.expected) << "mode " << c.mode << " x " << c.x;
  }
}

}  // namespace
}  // namespace Wexel::GUI::Testing
