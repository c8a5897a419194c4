// Drawing a light widget with its subtree, checked by pixel on a 32-bit canvas.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "tests/gui/graphics/GraphicsTestSupport.h"
#include "tests/gui/lightwidgets/LightTestSupport.h"

namespace Wexel::GUI::Testing {
namespace {

using Graphics::Test::Canvas;

// Pixels are read as 0xAARRGGBB, so shifting by 24 leaves the alpha byte: 0xFFFF0000, opaque red,
// gives 255.
std::uint32_t Alpha(std::uint32_t pixel) { return pixel >> 24; }

// Content that accepts the opacity is drawn straight to the canvas, so no bitmap is made. Content
// that refuses it is drawn to a cached bitmap that is then painted at half strength. Both ways
// must give the same pixel: 0.5 * 255 = 127.5, hence 128 with a tolerance of 1 for rounding.
TEST(LightDrawing, HalfOpacityIsTakenByTheContentOrComposedThroughABitmap) {
  for (const bool accepts : {true, false}) {
    Canvas canvas(20, 20);
    CTestWidget w({10, 10});
    w.content.acceptsOpacity = accepts;
    w.SetOpacity(0.5f);
    w.GetGraphics()->Draw(*canvas.surface);
    auto* graphics = dynamic_cast<CLightWidget::CRecursiveGraphics*>(w.GetGraphics());
    // The bitmap is asked for after the drawing, because its presence tells which of the two ways
    // Draw took.
    EXPECT_EQ(graphics->GetCachedBitmap() != nullptr, !accepts) << accepts;
    EXPECT_NEAR(double(Alpha(canvas.Pixel(5, 5))), 128.0, 1.0) << accepts;
    EXPECT_EQ(canvas.Pixel(15, 15), 0u) << "clipped to the widget";
  }
}

TEST(LightDrawing, AWidgetWithChildrenIsComposedOnlyForAnotherDrawMode) {
  for (const int mode : {2, 1}) {
    Canvas canvas(20, 20);
    // A blue backdrop makes the two modes distinguishable: a kept pixel stays 0xFF0000FF, a
    // replaced one becomes 0.
    Graphics::SetSourceColor(*canvas.surface, {0, 0, 255}, 1.0);
    Graphics::FillRectangle(*canvas.surface, {0, 0, 20, 20});
    CTestWidget parent({10, 10}), child({5, 5});
    // The parent paints nothing itself, so the 5 x 5 child is the whole picture and the rest of
    // the 10 x 10 layer is empty. Pixel (2, 2) is then the child and (8, 8) the empty part.
    parent.content.fill = false;
    parent.content.transparent = true;
    parent.AddChild(&child, 0, nullptr);
    parent.SetDrawMode(mode);
    parent.GetGraphics()->Draw(*canvas.surface);
    auto* graphics = dynamic_cast<CLightWidget::CRecursiveGraphics*>(parent.GetGraphics());
    EXPECT_EQ(graphics->GetCachedBitmap() != nullptr, mode != 2) << mode;
    EXPECT_EQ(canvas.Pixel(2, 2), 0xFFFF0000u) << mode;
    // Over keeps what lies behind the empty part; source replaces it with the layer.
    EXPECT_EQ(canvas.Pixel(8, 8), mode == 2 ? 0xFF0000FFu : 0u) << mode;
    // This point is outside the parent, so the backdrop must survive even in source mode.
    // Composing without a clip to the widget would clear it.
    EXPECT_EQ(canvas.Pixel(15, 15), 0xFF0000FFu) << mode;
  }
}

// A blank pixel alone could also come from composing an invisible layer. The draw count of 0 shows
// that the content is not even called.
TEST(LightDrawing, OpacityZeroOnTheCompositionPathPaintsNothing) {
  Canvas canvas(10, 10);
  CTestWidget w({10, 10});
  w.SetOpacity(0.0f);
  w.GetGraphics()->Draw(*canvas.surface);
  EXPECT_EQ(w.content.draws, 0);
  EXPECT_EQ(canvas.Pixel(5, 5), 0u);
}

TEST(LightDrawing, HiddenWidgetsDrawNothingNotEvenTheirChildren) {
  Canvas canvas(10, 10);
  CTestWidget parent({10, 10}), child({5, 5});
  parent.AddChild(&child, 0, nullptr);
  parent.Show(false);
  parent.GetGraphics()->Draw(*canvas.surface);
  // Neither count can go below zero, so a sum of 0 proves both are 0.
  EXPECT_EQ(parent.content.draws + child.content.draws, 0);
}

// The draw counters tell a cache hit from a repaint: they stay put when the bitmap is reused and
// go up when the subtree is drawn into it again. The pixels show that the reused or rebuilt bitmap
// holds the right picture.
TEST(LightDrawing, TheOffscreenCacheIsReusedUntilSomethingInsideIsInvalidated) {
  Canvas canvas(20, 20);
  CTestWidget parent({20, 20}), child({5, 5});
  parent.AddChild(&child, 0, nullptr);
  child.SetPosition({3, 3});
  parent.SetOffscreenBuffering(true);
  parent.GetGraphics()->Draw(*canvas.surface);
  parent.GetGraphics()->Draw(*canvas.surface);
  EXPECT_EQ(parent.content.draws, 1);
  EXPECT_EQ(child.content.draws, 1);
  EXPECT_EQ(canvas.Pixel(4, 4), 0xFFFF0000u);
  child.content.color = {0, 255, 0};
  // The child is invalidated, yet the cache belongs to the parent, so the mark has to travel up
  // the tree. If it stopped at the child, the next Draw would show the old red.
  child.InvalidateAll();
  parent.GetGraphics()->Draw(*canvas.surface);
  EXPECT_EQ(child.content.draws, 2);
  EXPECT_EQ(canvas.Pixel(4, 4), 0xFF00FF00u);
  // A move inside the cached subtree dirties it as well.
  child.SetPosition({8, 8});
  parent.GetGraphics()->Draw(*canvas.surface);
  // Three paints so far: the first drawing, the one after the invalidation and the one after the
  // move. Pixel (9, 9) is the child's local (1, 1) at its new place (8, 8).
  EXPECT_EQ(parent.content.draws, 3);
  EXPECT_EQ(canvas.Pixel(9, 9), 0xFF00FF00u);

  auto* graphics = dynamic_cast<CLightWidget::CRecursiveGraphics*>(parent.GetGraphics());
  // The bitmap is sized in device pixels, so at scale 2 the 20 x 20 widget needs 40 x 40. Reusing
  // the old bitmap would stretch it, and the new one starts empty, which is why the parent is
  // drawn a fourth time.
  cairo_surface_set_device_scale(cairo_get_target(canvas.Context()), 2.0, 2.0);
  parent.GetGraphics()->Draw(*canvas.surface);
  ASSERT_NE(graphics->GetCachedBitmap(), nullptr);
  EXPECT_EQ(graphics->GetCachedBitmap()->GetSize(), (Core::C2DSize{40, 40})) << "a new scale, a new bitmap";
  EXPECT_EQ(parent.content.draws, 4);
  parent.SetOffscreenBuffering(false);
  // Switching the buffering off drops the bitmap at once, without waiting for another drawing.
  EXPECT_EQ(graphics->GetCachedBitmap(), nullptr);
}

// The background pass cuts fully opaque children out of the clip before the parent
// draws, and leaves alone those drawn with opacity or another mode.
TEST(LightDrawing, TheParentDoesNotPaintUnderFullyOpaqueChildren) {
  struct Case {
    const char* what;
    float opacity;
    int mode;
    bool covered;
  };
  const Case cases[] = {
      {"opaque", 1.0f, 2, true}, {"half opacity", 0.5f, 2, false}, {"mode 3", 1.0f, 3, false}};
  for (const Case& c : cases) {
    Canvas canvas(20, 20);
    CTestWidget parent({20, 20}), child({6, 6});
    parent.AddChild(&child, 0, nullptr);
    child.SetPosition({10, 10});
    child.SetOpacity(c.opacity);
    child.SetDrawMode(c.mode);
    // Both flags start at the value opposite to that of a covered child, so a callback that is not
    // run cannot pass: elsewhere would stay false in every case.
    bool underChild = true, elsewhere = false;
    parent.content.onDraw = [&](Graphics::IDrawSurface& s) {
      // The child covers 10 to 15 on both axes, so (13, 13) lies under it and (3, 3) on bare
      // parent.
      underChild = s.GetClipping().IsInClip(13, 13);
      elsewhere = s.GetClipping().IsInClip(3, 3);
    };
    parent.GetGraphics()->Draw(*canvas.surface);
    EXPECT_EQ(underChild, !c.covered) << c.what;
    EXPECT_TRUE(elsewhere) << c.what;
    // At half opacity the alpha reaches 255 because the parent was painted beneath. Had the
    // parent's clip been cut there, the child alone would leave about 128.
    EXPECT_EQ(canvas.Pixel(12, 12) >> 24, 255u) << c.what;
  }
}

// Past a few dozen opaque children the parent paints under the rest, and they cover it.
TEST(LightDrawing, ManyOpaqueChildrenStillCoverTheirParent) {
  Canvas canvas(100, 40);
  CTestWidget parent({100, 40});
  std::vector<std::unique_ptr<CTestWidget>> children;
  for (int i = 0; i < 100; ++i) {
    children.push_back(std::make_unique<CTestWidget>(Core::C2DSize{6, 6}));
    children.back()->content.color = {0, 255, 0};
    // The grid has 25 columns 4 apart and 4 rows 10 apart, so child 26 sits at (4, 10). Being 6
    // wide, neighbours in a row overlap by 2 pixels.
    children.back()->SetPosition({(i % 25) * 4, (i / 25) * 10});
    parent.AddChild(children.back().get(), 0, nullptr);
  }
  bool firstCut = false;
  // Point (1, 1) is under the first child. It shows that some children are still cut out of the
  // clip when there are too many to cut them all.
  parent.content.onDraw = [&](Graphics::IDrawSurface& s) { firstCut = !s.GetClipping().IsInClip(1, 1); };
  parent.GetGraphics()->Draw(*canvas.surface);
  EXPECT_TRUE(firstCut);
  for (const auto& child : children) {
    const Core::C2DPoint at = child->GetPosition();
    // The offset 3 avoids the overlaps: the left neighbour ends at x + 1 and the right one starts
    // at x + 4. The pixel therefore belongs to this child alone, and an undrawn child cannot hide
    // behind its neighbour.
    EXPECT_EQ(canvas.Pixel(at.x + 3, at.y + 3), 0xFF00FF00u) << at.x << "," << at.y;
  }
  EXPECT_EQ(canvas.Pixel(50, 8), 0xFFFF0000u) << "between the rows";
}

// The clip is the damaged area, 0 to 9 on both axes. The first child spans 5 to 14 and crosses it;
// the second starts at y = 20 and is skipped. Pixel (12, 12) lies in the first child but outside
// the clip, so it stays 0.
TEST(LightDrawing, OnlyChildrenThatReachIntoTheDamagedAreaAreDrawn) {
  Canvas canvas(40, 40);
  CTestWidget parent({40, 40}), inside({10, 10}), outside({10, 10});
  parent.AddChild(&inside, 0, nullptr);
  parent.AddChild(&outside, 0, nullptr);
  inside.SetPosition({5, 5});
  inside.content.color = {0, 255, 0};
  outside.SetPosition({10, 20});
  Graphics::ClipToRectangle(*canvas.surface, {0, 0, 10, 10});
  parent.GetGraphics()->Draw(*canvas.surface);
  EXPECT_EQ(inside.content.draws, 1);
  EXPECT_EQ(outside.content.draws, 0);
  EXPECT_EQ(canvas.Pixel(8, 8), 0xFF00FF00u);
  EXPECT_EQ(canvas.Pixel(3, 3), 0xFFFF0000u);
  EXPECT_EQ(canvas.Pixel(12, 12), 0u);
}

// A repaint inside a panel over a background picture: the background, an opaque child, is
// not drawn where a later child covers it with opaque pixels, and the pixels are the same.
TEST(LightDrawing, AnOpaqueChildIsNotDrawnWhereALaterChildCoversIt) {
  struct Case {
    const char* name;
    Core::C2DRectangle damage;
    // This sets only what the panel's content reports. It still fills with green, so the
    // background is drawn because of the flag, while the pixels stay those of an opaque panel.
    bool panelTransparent;
    float panelOpacity;
    int backDraws;
  } cases[] = {{"inside the panel", {12, 12, 5, 5}, false, 1.0f, 0},
               {"reaching past it", {5, 5, 10, 10}, false, 1.0f, 1},
               {"a see-through panel", {12, 12, 5, 5}, true, 1.0f, 1},
               {"a half-opaque panel", {12, 12, 5, 5}, false, 0.5f, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(40, 40);
    CTestWidget parent({40, 40}), back({40, 40}), panel({20, 20});
    // With nothing painted by the parent, red pixels can come from the background child alone.
    parent.content.fill = false;
    parent.content.transparent = true;
    parent.AddChild(&back, 0, nullptr);
    parent.AddChild(&panel, 0, nullptr);
    panel.SetPosition({10, 10});
    panel.content.color = {0, 255, 0};
    panel.content.transparent = c.panelTransparent;
    panel.SetOpacity(c.panelOpacity);
    Graphics::ClipToRectangle(*canvas.surface, c.damage);
    parent.GetGraphics()->Draw(*canvas.surface);
    EXPECT_EQ(back.content.draws, c.backDraws);
    EXPECT_EQ(panel.content.draws, 1);
    // The half-opaque blend is not computed here. One damaged panel pixel serves as the reference,
    // so the loop checks that the blend is even across the damage.
    const std::uint32_t green = c.panelOpacity < 1 ? canvas.Pixel(12, 12) : 0xFF00FF00u;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        const bool damaged = x >= c.damage.x && x < c.damage.x + c.damage.width && y >= c.damage.y &&
                             y < c.damage.y + c.damage.height;
        const bool onPanel = x >= 10 && x < 30 && y >= 10 && y < 30;
        EXPECT_EQ(canvas.Pixel(x, y), !damaged ? 0u : onPanel ? green : 0xFFFF0000u) << x << "," << y;
      }
  }
}

TEST(LightDrawing, OpaqueChildrenMakeTheirParentOpaqueWhereTheyLie) {
  CTestWidget parent({40, 40}), child({5, 5});
  parent.content.opaque = false;
  parent.AddChild(&child, 0, nullptr);
  child.SetPosition({10, 10});
  Graphics::I2DGraphics* graphics = parent.GetGraphics();
  // The child's first column and row count as opaque: (10, 10) is inside, (9, 10) is not.
  EXPECT_TRUE(graphics->IsOpaque({10, 10}));
  EXPECT_FALSE(graphics->IsOpaque({9, 10}));
  // The result tells whether the opacity was taken. With the offscreen cache on, the subtree is
  // one bitmap that can be faded as a whole, so the same call then succeeds and the widget reports
  // 0.5.
  EXPECT_FALSE(graphics->SetOpacity(0.5)) << "with children and no cache the host must compose";
  parent.SetOffscreenBuffering(true);
  EXPECT_TRUE(graphics->SetOpacity(0.5));
  EXPECT_EQ(parent.GetOpacity(), 0.5f);
}

// The parent keeps where its children lie between drawings; a change after one drawing
// must show in the next, in the children drawn and in what the parent paints under them.
TEST(LightDrawing, AChangeToAChildAfterADrawingShowsInTheNext) {
  constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
  // A fresh tree is built for each case, so no change carries over. The member other gets a
  // position but is not yet a child; the "added" case attaches it.
  struct Tree {
    CTestWidget parent{{20, 20}}, child{{6, 6}}, grandchild{{2, 2}}, other{{4, 4}};
    Tree() {
      child.content.color = {0, 255, 0};
      grandchild.content.color = {0, 0, 255};
      other.content.color = {0, 255, 0};
      parent.AddChild(&child, 0, nullptr);
      child.SetPosition({2, 2});
      child.AddChild(&grandchild, 0, nullptr);
      grandchild.SetPosition({0, 0});
      other.SetPosition({14, 14});
    }
  };
  struct Probe {
    int x, y;
    std::uint32_t pixel;
  };
  struct Case {
    const char* what;
    std::function<void(Tree&)> change;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {"moved",
       [](Tree& t) {
         // The old place must turn red again, so the parent has to paint where it was cut out
         // before. The child now spans 12 to 17, which holds (14, 15).
         t.child.SetPosition({12, 12});
       },
       {{6, 6, kRed}, {14, 15, kGreen}}},
      {"resized",
       [](Tree& t) {
         // The size changes through the content, not through the widget. The child then spans 2 to
         // 13, so (10, 10) turns green.
         t.child.content.SetSize({12, 12});
       },
       {{10, 10, kGreen}}},
      {"hidden", [](Tree& t) { t.child.Show(false); }, {{6, 6, kRed}}},
      {"shown again",
       [](Tree& t) {
         t.child.Show(false);
         Canvas hidden(20, 20);
         // The drawing while hidden matters: it makes the parent keep a layout without the child,
         // which showing it again must then replace.
         t.parent.GetGraphics()->Draw(*hidden.surface);
         t.child.Show(true);
       },
       {{6, 6, kGreen}}},
      {"added", [](Tree& t) { t.parent.AddChild(&t.other, 0, nullptr); }, {{15, 15, kGreen}}},
      {"removed", [](Tree& t) { t.parent.RemoveChild(&t.child); }, {{6, 6, kRed}}},
      {"grandchild moved",
       [](Tree& t) {
         // An empty child lets the parent show through around the grandchild. The extra drawing
         // records that state before the move, which happens two levels below the parent: from (2,
         // 2) to (5, 5) on the canvas.
         t.child.content.fill = false;
         t.child.content.transparent = true;
         Canvas first(20, 20);
         t.parent.GetGraphics()->Draw(*first.surface);
         t.grandchild.SetPosition({3, 3});
       },
       {{2, 2, kRed}, {5, 5, kBlue}}},
  };
  for (const Case& c : cases) {
    Tree tree;
    Canvas before(20, 20);
    tree.parent.GetGraphics()->Draw(*before.surface);
    ASSERT_EQ(before.Pixel(6, 6), kGreen) << c.what;
    c.change(tree);
    // A new canvas starts blank, so pixels of the first drawing cannot stand in for ones the
    // second failed to paint.
    Canvas after(20, 20);
    tree.parent.GetGraphics()->Draw(*after.surface);
    for (const Probe& p : c.probes)
      EXPECT_EQ(after.Pixel(p.x, p.y), p.pixel) << c.what << " at " << p.x << "," << p.y;
  }
}

}  // namespace
}  // namespace Wexel::GUI::Testing
