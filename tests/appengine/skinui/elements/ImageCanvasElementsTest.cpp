// IMAGE from PNG and SVG files (plain, tiled, stretched, a picture that does not load)
// and CANVAS without a script engine and with a fake one whose command draws on the
// current drawing surface.
#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "appengine/skinui/handler/DrawingAdapters.h"
#include "datamodel/Action.h"
#include "gui/graphics/images/Bitmap.h"
#include "gui/graphics/surface/CurrentDrawSurface.h"
#include "gui/graphics/surface/DrawingRoutines.h"
#include "gui/lightwidgets/ContentLightWidgets.h"
#include "gui/windowing/FunctionCommand.h"
#include "gui/windowing/ResourcesManager.h"
#include "tests/appengine/skinui/SkinPictureDoubles.h"
#include "tests/appengine/skinui/SkinUITestHost.h"
#include "tests/gui/windowing/LambdaCommands.h"

namespace SkinUITest {
// Its own namespace: this executable's test files are compiled in groups, and their local helpers
// share names.
namespace imageCanvasElementsTest {
namespace {

// The graphics drawn on a cleared bitmap of their size; pixels as 0xAARRGGBB.
struct CPicture {
  // The surface lives only inside the constructor, so drawing is over before At reads the pixels.
  // No surface means no drawing, which lets a picture of size 0 x 0 go through the same path.
  explicit CPicture(Graphics::I2DGraphics& graphics) : bitmap(graphics.GetSize(), 32) {
    std::unique_ptr<Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface());
    if (surface) graphics.Draw(*surface);
  }
  std::uint32_t At(int x, int y) const {
    // There is no bounds check: the point must lie inside the size the graphics had when they were
    // drawn.
    return reinterpret_cast<const std::uint32_t*>(bitmap.GetHandle()->Row(y))[x];
  }
  Graphics::CDIBBitmap bitmap;
};

// Loads skins from files, because image paths and the script path in the tests depend on a real
// skin file. The graphics built are then found through the light widgets placed in the test
// widget.
class ImageCanvasElementsTest : public CSkinFixture {
 protected:
  ImageCanvasElementsTest() {
    factory = std::make_unique<CSkinUIFactory>(&log, &parser, &widget, &resources, nullptr);
    // Registers a simple element that counts its creations. Tests put it after a failing element
    // to see whether parsing went on.
    Handler().AddCustomElement("COLOR_WIDGET", &color);
  }
  // Can be called repeatedly in one test. The old skin is closed and the factory reset before the
  // next parse, and the log is emptied so that message counts belong to this load alone. The
  // result is that of ParseSkin.
  bool Load(const std::string& body) {
    widget.CloseSkin();
    factory->ResetState();
    log.lines.clear();
    // Kept in a member because the canvas test compares it with the path given to the script
    // engine.
    path = Write("skin.wexml", Skin(body));
    return factory->ParseSkin(path.c_str(), nullptr);
  }
  // Collects the content graphics of type T in the order of the placed widgets. Widgets with other
  // content are skipped, since the cast gives null for them.
  template <class T>
  std::vector<T*> Placed() {
    std::vector<T*> found;
    for (GUI::ILightWidget* light : widget.skin.lightWidgets)
      if (auto* content = dynamic_cast<T*>(light->GetContentGraphics())) found.push_back(content);
    return found;
  }
  // The first image placed, or null when there is none, so callers check it before use.
  Graphics::CImageGraphics* Image() {
    auto all = Placed<Graphics::CImageGraphics>();
    return all.empty() ? nullptr : all[0];
  }

  GUI::CResourcesManager resources;
  std::string path;
};

constexpr std::uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

TEST_F(ImageCanvasElementsTest, AnImageTakesItsPictureSizeOrTheGivenOneAndDrawsByItsMode) {
  // 4 x 2, blue in the top-left corner.
  WritePng(Write("tile.png", ""), 4, 2, {kBlue, kRed, kRed, kRed, kRed, kRed, kRed, kRed});
  // The listed pixels are samples, not the whole picture. The list is empty where only the size
  // matters.
  struct CCase {
    const char* name;
    const char* element;
    Core::C2DSize size;
    std::vector<std::pair<Core::C2DPoint, std::uint32_t>> pixels;
  };
  // The tile is 4 x 2 with blue at its origin, so a tiled pixel is blue where x % 4 and y % 2 are
  // both 0: (8, 2) is blue, while (5, 0) falls on tile column 1 and is red. Stretched to 8 x 4
  // each tile pixel becomes 2 x 2, so (7, 3) shows tile pixel (3, 1). A picture that fails to load
  // still gives an image element, of size 0 x 0 or of the given size.
  const std::vector<CCase> cases = {
      {"plain", R"(<IMAGE image="tile.png"/>)", {4, 2}, {{{0, 0}, kBlue}, {{1, 0}, kRed}}},
      {"at scaling 2", R"(<IMAGE image="tile.png" scaling="2"/>)", {8, 4}, {{{0, 0}, kBlue}, {{7, 3}, kRed}}},
      {"tiled into a given size",
       R"(<IMAGE image="tile.png" repeat="true" width="10" height="4"/>)",
       {10, 4},
       {{{4, 0}, kBlue}, {{8, 2}, kBlue}, {{5, 0}, kRed}}},
      {"tiled over the layout",
       R"(<COLUMN width="12" height="6"><IMAGE image="tile.png" repeat="true" width="100%" height="100%"/></COLUMN>)",
       {12, 6},
       {{{8, 4}, kBlue}, {{9, 4}, kRed}}},
      {"stretch wins over repeat",
       R"(<IMAGE image="tile.png" repeat="true" stretch="true" width="8" height="4"/>)",
       {8, 4},
       {{{0, 0}, kBlue}, {{7, 3}, kRed}}},
      {"not tiled, the picture's size stays",
       R"(<COLUMN width="12" height="6"><IMAGE image="tile.png"/></COLUMN>)",
       {4, 2},
       {}},
      {"a picture that does not load", R"(<IMAGE image="missing.png"/>)", {0, 0}, {}},
      {"a picture that does not load, sized",
       R"(<IMAGE image="missing.png" width="5" height="3"/>)",
       {5, 3},
       {}},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The load succeeds for the missing pictures too: a picture that can't be loaded doesn't fail
    // its element.
    ASSERT_TRUE(Load(c.element));
    Graphics::CImageGraphics* image = Image();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetSize(), c.size);
    // Drawn in every case, also those without sample pixels, so drawing an image without a picture
    // is exercised as well.
    CPicture picture(*image);
    for (const auto& [point, argb] : c.pixels)
      EXPECT_EQ(picture.At(point.x, point.y), argb) << point.x << "," << point.y;
  }
}

// An opaque picture covers its area: its parents need not draw under it. One with see-through
// pixels lets what lies under it show. Both draw their pixels as they are.
TEST_F(ImageCanvasElementsTest, AnImageIsTransparentOnlyWhenItsPictureHasSeeThroughPixels) {
  // Alpha 0x80, about half see-through. One such pixel is enough to make the whole image count as
  // transparent.
  constexpr std::uint32_t kHalfBlue = 0x800000FFu;
  WritePng(Write("opaque.png", ""), 2, 1, {kBlue, kRed});
  WritePng(Write("clear.png", ""), 2, 1, {kHalfBlue, kRed});
  // The two files differ only in the first pixel, so the different answers of IsTransparent come
  // from its alpha.
  for (const auto& [file, transparent] : {std::pair{"opaque.png", false}, std::pair{"clear.png", true}}) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(Load(std::string(R"(<IMAGE image=")") + file + R"("/>)"));
    Graphics::CImageGraphics* image = Image();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->IsTransparent(), transparent);
    CPicture picture(*image);
    EXPECT_EQ(picture.At(1, 0), kRed);
    // Only the alpha byte is compared for this pixel; the opaque red neighbour is compared in full
    // above.
    EXPECT_EQ(picture.At(0, 0) >> 24, transparent ? 0x80u : 0xFFu);
  }
}

// The drawing's natural size is multiplied by the scale: 6 x 4 at 1.5 gives 9 x 6. The rectangle
// fills the drawing, so a pixel near the centre must be pure blue.
TEST_F(ImageCanvasElementsTest, AnSvgFileLoadsAtTheElementsScale) {
  Write(
      "dot.svg",
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="6" height="4"><rect width="6" height="4" fill="#0000ff"/></svg>)");
  ASSERT_TRUE(Load(R"(<IMAGE image="dot.svg" scaling="1.5"/>)"));
  Graphics::CImageGraphics* image = Image();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetSize(), Core::C2DSize(9, 6));
  EXPECT_EQ(CPicture(*image).At(4, 3), kBlue);
}

TEST_F(ImageCanvasElementsTest, ACanvasWithoutScriptEngineReportsOnceAndTheSkinLoadsOn) {
  EXPECT_TRUE(Load(R"(<CANVAS render_script="x();" width="10" height="5"/><COLOR_WIDGET id="after"/>)"));
  // The exact message must appear once. It is logged as an error, yet the load above still returns
  // true.
  EXPECT_EQ(log.Count("error No script engine available, cannot use script canvas."), 1);
  EXPECT_TRUE(Placed<CScriptCanvasGraphics>().empty());
  EXPECT_EQ(color.created, 1);
  // The canvas is given up while its element is being parsed, so the handler's stack must still be
  // popped for it.
  EXPECT_EQ(Handler().GetStackDepth(), 0u);
}

// The same fixture with a script engine factory set on the model. This happens in the constructor,
// before any skin is loaded, so the canvas finds an engine while it is parsed.
class CanvasWithEngineTest : public ImageCanvasElementsTest {
 protected:
  CanvasWithEngineTest() { widget.skin.Model().SetScriptEngineFactory(&engines); }
  CFakeEngineFactory engines;
};

TEST_F(CanvasWithEngineTest, TheScriptIsCompiledWhereItStandsAndDrawsOnTheCanvasSurface) {
  // The first element refers to c.Invalidate, the action that is looked up and run further down.
  // The line break inside the string matters too, because the line number reported to the engine
  // is checked.
  ASSERT_TRUE(Load(R"(<COLOR_WIDGET refers="c.Invalidate"/>
<CANVAS id="c" render_script="fill();" width="20" height="10" scaling="2" text_color="#0000FF" transparent="false"/>)"));
  ASSERT_NE(engines.last, nullptr);
  CFakeEngine& engine = *engines.last;
  ASSERT_EQ(engine.compiled.size(), 1u);
  EXPECT_EQ(engine.compiled[0].code, "fill();");
  // The element's id serves as the script's name, and the path is that of the skin file it stands
  // in.
  EXPECT_EQ(engine.compiled[0].name, "c");
  EXPECT_EQ(engine.compiled[0].path, path);
  EXPECT_EQ(engine.compiled[0].line, 2) << "the element's line minus 1";
  EXPECT_EQ(engine.namespaces, std::vector<std::string>{"Wz::Graphics"});

  const std::vector<CScriptCanvasGraphics*> canvases = Placed<CScriptCanvasGraphics>();
  ASSERT_EQ(canvases.size(), 1u);
  CScriptCanvasGraphics& canvas = *canvases[0];
  // 20 x 10 in skin units at scaling 2 gives 40 x 20 pixels.
  EXPECT_EQ(canvas.GetSize(), Core::C2DSize(40, 20));
  EXPECT_FALSE(canvas.IsTransparent());
  EXPECT_FALSE(canvas.IsOpaque({1, 1})) << "not mouse-sensitive by default";
  // Drawing is what runs the script. Loading has only compiled it, so the run count is 1 after
  // this first picture.
  CPicture picture(canvas);
  EXPECT_EQ(engine.runs, 1);
  EXPECT_EQ(picture.At(19, 9), kBlue) << "the script's units are scaled, its source is the text colour";
  EXPECT_EQ(picture.At(25, 15), 0u) << "only what the script drew";
  {
    // What drew before the canvas left a path on the surface: the script starts afresh.
    Graphics::CDIBBitmap again(canvas.GetSize(), 32);
    std::unique_ptr<Graphics::IDrawSurface> surface(again.CreateDrawSurface());
    // This path covers the whole canvas, including (25, 15). If it were still there when the
    // script fills, that pixel would be coloured, but it must stay clear.
    surface->GetPath().Rectangle(0, 0, 40, 20);
    canvas.Draw(*surface);
    // The surface is still alive here, so it has to be flushed before the bitmap's memory is read.
    surface->Flush();
    EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(again.GetHandle()->Row(15))[25], 0u);
  }
  EXPECT_EQ(Graphics::GetCurrentDrawSurface(), nullptr) << "the previous surface is current again";

  int redraws = 0;
  GUI::Testing::CLambdaArgCommand<const Core::C2DRectangle&> counter(
      [&](const Core::C2DRectangle&) { ++redraws; });
  // The canvas is the last element of the skin, so its widget is the last one in the list.
  GUI::ILightWidget* light = widget.skin.lightWidgets.back();
  auto* lightWidget = dynamic_cast<GUI::CLightWidget*>(light);
  ASSERT_NE(lightWidget, nullptr);
  lightWidget->GetRedrawEvents().AddListener(&counter);
  auto* action = widget.skin.Model().GetObjectsDictionary().GetObject("c.Invalidate");
  ASSERT_NE(action, nullptr);
  // GetInterface returns an untyped pointer for the requested id, so the cast must name the same
  // interface as the id.
  auto* run = static_cast<DataModel::Objects::IConstAction*>(
      action->GetInterface(DataModel::Objects::IConstAction::InterfaceId));
  ASSERT_NE(run, nullptr);
  EXPECT_STREQ(run->GetInfo().GetName(), "Invalidate");
  // Running the action must reach the canvas widget as a redraw request. The exact number of
  // requests is left open.
  run->Execute();
  EXPECT_GT(redraws, 0);
  // The counter is a local object, so it is removed while both it and the widget still exist.
  lightWidget->GetRedrawEvents().RemoveListener(&counter);

  // After the disconnect the canvas can still be drawn, but the run count stays at 2, from the two
  // drawings above.
  widget.skin.Model().Disconnect();
  CPicture after(canvas);
  EXPECT_EQ(engine.runs, 2) << "a disconnected canvas runs no script";
}

// Unlike a missing engine, an empty script makes the load return false. The element after it is
// created all the same, so the failure stays with the canvas.
TEST_F(CanvasWithEngineTest, AnEmptyScriptFailsTheElementOnly) {
  EXPECT_FALSE(Load(R"(<CANVAS render_script=""/><COLOR_WIDGET id="after"/>)"));
  EXPECT_EQ(log.Count("error render_script attribute is empty"), 1);
  EXPECT_TRUE(Placed<CScriptCanvasGraphics>().empty());
  EXPECT_EQ(color.created, 1);
}

}  // namespace
}  // namespace imageCanvasElementsTest
}  // namespace SkinUITest
