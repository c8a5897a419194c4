// The two passes of a skin load through the skin UI factory, with a headless host and
// test elements: what pass 1 records, what pass 2 builds and in which order, the load
// messages, failures that do not stop the parse, and the state between loads.
#include <cairo.h>

#include <cstdlib>

#include "appengine/skinui/elements/WindowAttributes.h"
#include "appengine/skinui/handler/GLLightWidgetHost.h"
#include "appengine/skinui/handler/WindowController.h"
#include "gui/controls/Tooltip.h"
#include "gui/graphics/surface/CairoDrawSurface.h"
#include "gui/layout/WidgetLayoutCell.h"
#include "gui/lightwidgets/LightWidgetAdapter.h"
#include "gui/windowing/FrameWindow.h"
#include "tests/appengine/skinui/SkinUITestHost.h"

namespace SkinUITest {
namespace {

// GoogleTest makes a new fixture for each test, but the cases looped over inside one test share
// its factory, widget and log. Such loops therefore undo the previous load themselves.
class SkinUIFactoryTest : public CSkinFixture {};

// One skin body for pass 1, with the ids that must be recorded as referred to and the ids that
// must not be.
struct CPreParseCase {
  const char* name;
  const char* body;
  std::vector<const char*> required;
  std::vector<const char*> notRequired;
};

TEST_F(SkinUIFactoryTest, PassOneRecordsWhatTheSkinRefersToAndCreatesNothing) {
  const std::vector<CPreParseCase> cases = {
      {"a sub-object only when referred to",
       R"(<COLOR_WIDGET id="w" refers="w.opacity"/><COLOR_WIDGET id="v"/>)",
       {"w.opacity"},
       {"v.opacity"}},
      {"a drop target records alive and its file strings",
       R"(<WIDGET drop_target_ids="a;b" dropped_file_name_string_ids="n" dropped_file_path_string_ids="p"/>)",
       {"a", "b", "alive", "n", "p"},
       {}},
      {"a drag source alone records no alive",
       R"(<IMAGE drag_source_ids="s" dropped_file_name_string_ids="n"/>)",
       {"s"},
       {"alive", "n"}},
      {"controls record their parameters",
       R"(<IMAGE_PARAM_KNOB param_id="gain"/><XY_PARAM_PAD x_param_id="x"
         y_param_id="y"/><CURVE_GRAPH curve_id="c"/><MENU_ITEM checked_param_id="on" action_id="go"/>)",
       {"gain", "x", "y", "c", "on", "go"},
       {}},
      {"a file menu records no drag and drop ids",
       R"(<FILE_SELECT_MENU file_path_string_id="path" drop_target_ids="d"/>)",
       {"path"},
       {"d", "alive"}},
      {"a persistent 3D viewpoint",
       R"(<VIEW_3D id="view" persistent_viewpoint="true"/>)",
       {"view.transform.tx", "view.transform.rz"},
       {}},
      {"a canvas records what its script requires",
       R"(<CANVAS requires="level;meter"/>)",
       {"level", "meter"},
       {}},
      {"model elements are pre-parsed too",
       R"(<MODEL><PARAM id="kept" persistent="true"/><PARAM id="p"/></MODEL>)",
       {"kept"},
       {"p"}},
  };
  for (const CPreParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Recorded ids add up over the cases unless they are cleared. The drop target case records
    // "alive", which the drag source case right after it requires to be absent.
    dynamic_cast<CSkinModelExposure&>(widget.skin.Model().GetReferencedIdentifiers()).Clear();
    ASSERT_TRUE(factory->PreParseModelString(Skin(c.body).c_str()));
    for (const char* id : c.required) EXPECT_TRUE(Required(id)) << id;
    for (const char* id : c.notRequired) EXPECT_FALSE(Required(id)) << id;
    // The last case records "kept" because the parameter is persistent, yet even there the id has
    // no object behind it.
    EXPECT_FALSE(Has("kept")) << "pass 1 creates no model object";
  }
  // The first case holds two COLOR_WIDGET elements, so a count of 0 shows that pass 1 went over
  // them without creating their widgets.
  EXPECT_EQ(color.created, 0);
  EXPECT_TRUE(widget.skin.Model().GetExposedIdentifiers().IsExposed("level") ||
              widget.skin.Model().GetExposedIdentifiers().IsExposed("meter"))
      << "a canvas's requirements are the script's too";
}

TEST_F(SkinUIFactoryTest, PassTwoBuildsTheModelAndTheWidgetsInDocumentOrder) {
  // "gain" is referred to by widget "a" and "unused" by nothing, which is what separates the two
  // parameters in the checks below. TEST_CELL adds a layout cell but no light widget, so the
  // widget tree and the cell tree differ in shape.
  const std::string path = Write("order.wexml", Skin(R"(
    <MODEL><PARAM id="gain"/><PARAM id="unused"/></MODEL>
    <COLOR_WIDGET id="a" refers="gain">
      <COLOR_WIDGET id="b"/>
      <TEST_CELL><COLOR_WIDGET id="c"/><COLOR_WIDGET id="c2"/></TEST_CELL>
      <COLOR_WIDGET id="d"/>
    </COLOR_WIDGET>
    <COLOR_WIDGET id="e"/>)"));
  ASSERT_TRUE(factory->ParseSkin(path.c_str(), nullptr));
  EXPECT_TRUE(Has("gain"));
  EXPECT_FALSE(Has("unused")) << "only what the skin refers to is built";
  EXPECT_EQ(ChildIds(widget.root), (std::vector<std::string>{"a", "e"}));
  auto* a = dynamic_cast<GUI::ILightWidget*>(widget.skin.lightWidgets.at(0));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(ChildIds(*a), (std::vector<std::string>{"b", "c", "c2", "d"}))
      << "the widgets of a cell inside a light widget go after its last light widget";
  // The cell tree mirrors the nesting: root > (a > (b, TEST_CELL > (c, c2), d), e).
  auto* root = dynamic_cast<Layout::CGroupLayoutCell*>(RootCell());
  ASSERT_NE(root, nullptr);
  // Holds the number of direct child cells for each cell in the root: "a" has b, TEST_CELL and d,
  // which makes 3, and "e" has 0. The cells of c and c2 lie one level deeper and are not counted.
  std::vector<int> counts;
  auto children = root->CreateChildIterator();
  for (children->First(); !children->IsDone(); children->Next()) {
    auto* group = dynamic_cast<Layout::CGroupLayoutCell*>(children->Current());
    int n = 0;
    if (group) {
      auto inner = group->CreateChildIterator();
      for (inner->First(); !inner->IsDone(); inner->Next()) ++n;
    }
    counts.push_back(n);
  }
  EXPECT_EQ(counts, (std::vector<int>{3, 0}));
  EXPECT_TRUE(RootCell()->IsLayoutDone());
  EXPECT_EQ(widget.skin.enableSourceCalls, 1);
  EXPECT_EQ(widget.skin.enableSource, nullptr) << "a top-level skin runs its own open list";
}

TEST_F(SkinUIFactoryTest, LoadMessagesComeInTheirOrderForFilesTextsAndModelOnlyBuilds) {
  // Holds the messages of both entries, six in all, while one load gives four of them. The file
  // entry and the text entry name their two passes differently, so a message from the wrong entry
  // would show up in the comparison.
  const std::vector<std::string> wanted = {"Pre-Parsing the model...",     "Pre-Parsing the skin...",
                                           "Parsing the skin...",          "Parsing the string...",
                                           "Executing Post Open Commands", "Building widgets..."};
  const std::string body =
      Skin(R"(<COLOR_WIDGET id="a"/><POST_OPEN name="first"/><POST_OPEN name="second"/>)");
  ASSERT_TRUE(factory->ParseSkin(Write("m.wexml", body).c_str(), nullptr));
  EXPECT_EQ(log.Infos(wanted),
            (std::vector<std::string>{"Pre-Parsing the model...", "Parsing the skin...",
                                      "Executing Post Open Commands", "Building widgets..."}));
  EXPECT_EQ(postOpen.ran, (std::vector<std::string>{"first", "second"}));

  // The same body is loaded again as text. The log is cleared along with the skin, so that the
  // file load's messages do not mix with those of this load.
  widget.CloseSkin();
  factory->ResetState();
  log.lines.clear();
  ASSERT_TRUE(factory->ParseSkinString(body.c_str(), nullptr));
  EXPECT_EQ(log.Infos(wanted),
            (std::vector<std::string>{"Pre-Parsing the skin...", "Parsing the string...",
                                      "Executing Post Open Commands", "Building widgets..."}));

  // Model only (a collection's prototype): the messages and commands still run, but
  // nothing is laid out and no open list changes hands.
  widget.CloseSkin();
  factory->ResetState();
  log.lines.clear();
  postOpen.ran.clear();
  // The two loads before have already handed over an open list, so the model-only build is checked
  // against this number and not against zero.
  const int handed = widget.skin.enableSourceCalls;
  // Switches the model factory to the model-only build before the parse starts. The text is the
  // same as before, so the differences checked below come from this mode.
  Handler().GetModelFactory().BeginItemModel(true);
  ASSERT_TRUE(factory->ParseSkinString(body.c_str(), nullptr));
  EXPECT_EQ(log.Infos(wanted),
            (std::vector<std::string>{"Pre-Parsing the skin...", "Parsing the string...",
                                      "Executing Post Open Commands", "Building widgets..."}));
  EXPECT_EQ(postOpen.ran.size(), 2u);
  EXPECT_EQ(widget.skin.enableSourceCalls, handed);
  // The root cell is still created in this mode; only its layout is left undone.
  ASSERT_NE(RootCell(), nullptr);
  EXPECT_FALSE(RootCell()->IsLayoutDone());
}

TEST_F(SkinUIFactoryTest, FailuresReportOnceAndLetTheRestOfTheSkinBuild) {
  // The number of widgets includes the one whose creation fails: the second case expects 2 for
  // "x", which fails, and "y", which does not.
  struct CCase {
    const char* name;
    const char* body;
    int created;
    std::vector<std::string> postOpen;
  };
  const std::vector<CCase> cases = {
      {"a failing link still runs the post-open commands and lays out",
       R"(<LINK result="false"/><COLOR_WIDGET/><POST_OPEN name="p"/>)",
       1,
       {"p"}},
      {"a failing creator does not stop the parse",
       R"(<COLOR_WIDGET id="x" fail="true"/><COLOR_WIDGET id="y"/><POST_OPEN name="q"/>)",
       2,
       {"q"}},
      {"a failing post-open command does not stop the others",
       R"(<POST_OPEN name="1" result="false"/><POST_OPEN name="2"/>)",
       0,
       {"1", "2"}},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.name);
    widget.CloseSkin();
    factory->ResetState();
    log.lines.clear();
    // The element counters belong to the fixture and keep counting over the loads, so they start
    // again from nothing for each case.
    color.created = 0;
    postOpen.ran.clear();
    // The load reports failure as a whole even though the rest of the skin is built, so a false
    // result does not mean an empty widget tree. The checks below look at what was built
    // regardless.
    EXPECT_FALSE(factory->ParseSkin(Write("f.wexml", Skin(c.body)).c_str(), nullptr));
    EXPECT_EQ(log.Count("error Fatal error: skin loading failed"), 1);
    EXPECT_EQ(color.created, c.created);
    EXPECT_EQ(postOpen.ran, c.postOpen);
    ASSERT_NE(RootCell(), nullptr);
    EXPECT_TRUE(RootCell()->IsLayoutDone());
    // A failed load clears the mark as well, or the next load would skip pass 1 and work with the
    // ids recorded for this skin.
    EXPECT_FALSE(factory->IsModelParsed());
  }
}

TEST_F(SkinUIFactoryTest, BothEntriesClearTheModelParsedMarkSoEveryLoadRunsPassOneAgain) {
  const std::string path = Write("twice.wexml", Skin(R"(<COLOR_WIDGET id="a"/>)"));
  const std::string text = Skin(R"(<COLOR_WIDGET id="a"/>)");
  ASSERT_TRUE(factory->PreParseModel(path.c_str()));
  EXPECT_TRUE(factory->IsModelParsed());
  // The mark set by the explicit pass 1 lets this load go straight to pass 2, and the load then
  // clears it. That is why the message count stays at 1 here and the loop below adds one for each
  // of its two loads: 1 + 2 = 3.
  ASSERT_TRUE(factory->ParseSkin(path.c_str(), nullptr));
  EXPECT_EQ(log.Count("info Pre-Parsing the model..."), 1) << "an explicit pass 1 is not repeated";
  EXPECT_FALSE(factory->IsModelParsed());
  for (int load = 0; load < 2; ++load) {
    widget.CloseSkin();
    factory->ResetState();
    ASSERT_TRUE(factory->ParseSkin(path.c_str(), nullptr));
  }
  EXPECT_EQ(log.Count("info Pre-Parsing the model..."), 3) << "the same file loaded twice runs pass 1 twice";

  ASSERT_TRUE(factory->PreParseModelString(text.c_str()));
  widget.CloseSkin();
  factory->ResetState();
  ASSERT_TRUE(factory->ParseSkinString(text.c_str(), nullptr));
  EXPECT_FALSE(factory->IsModelParsed()) << "the text entry clears the mark too";
  widget.CloseSkin();
  factory->ResetState();
  // If the text entry had left the mark set, this load would skip pass 1 and the count below would
  // come out one short.
  ASSERT_TRUE(factory->ParseSkinString(text.c_str(), nullptr));
  EXPECT_EQ(log.Count("info Pre-Parsing the skin..."), 2);
}

TEST_F(SkinUIFactoryTest, AFailedParseLeavesNoPointerForTheNextLoad) {
  // Not well-formed: the document stops inside two open elements.
  EXPECT_FALSE(factory->ParseSkinString("<SKIN><COLOR_WIDGET id=\"a\"><TEST_CELL></SKIN>", nullptr));
  // Checked before the reset, so it is the failed parse itself that must have emptied the stacks
  // of the two elements still open.
  EXPECT_EQ(Handler().GetStackDepth(), 0u) << "a failed pass empties every stack";
  factory->ResetState();
  // Checked before the skin is closed, so the reset alone must have dropped the pointer to the
  // failed load's root cell.
  EXPECT_EQ(RootCell(), nullptr);
  widget.CloseSkin();
  ASSERT_TRUE(factory->ParseSkinString(Skin(R"(<COLOR_WIDGET id="b"/>)").c_str(), nullptr));
  EXPECT_EQ(ChildIds(widget.root), (std::vector<std::string>{"b"}));
  EXPECT_EQ(Handler().GetStackDepth(), 0u) << "a finished skin leaves its stacks empty";
  // The same reset after a load that succeeded: the root cell pointer goes here too, and the
  // stacks, already empty, stay so.
  factory->ResetState();
  EXPECT_EQ(RootCell(), nullptr);
  EXPECT_EQ(Handler().GetStackDepth(), 0u);
}

TEST_F(SkinUIFactoryTest, EndHandlersPopOnlyWhatTheirElementPushed) {
  struct CCase {
    const char* name;
    const char* body;
  };
  // Each skin puts "inner" into "outer" and "after" beside "outer", whatever the broken
  // element between them pushed or popped.
  const std::vector<CCase> cases = {
      {"balanced",
       R"(<COLOR_WIDGET id="outer"><COLOR_WIDGET id="inner"/></COLOR_WIDGET><COLOR_WIDGET id="after"/>)"},
      {"pushes nothing, pops a placement and two cells",
       R"(<COLOR_WIDGET id="outer"><UNBALANCED pop="2"/><COLOR_WIDGET id="inner"/></COLOR_WIDGET>
          <COLOR_WIDGET id="after"/>)"},
      {"pushes two cells, pops one",
       R"(<COLOR_WIDGET id="outer"><UNBALANCED push="2" pop="1"/><COLOR_WIDGET id="inner"/></COLOR_WIDGET>
          <COLOR_WIDGET id="after"/>)"},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.name);
    widget.CloseSkin();
    factory->ResetState();
    // The result is not checked, because only the place where the neighbouring widgets end up
    // matters here.
    factory->ParseSkinString(Skin(c.body).c_str(), nullptr);
    EXPECT_EQ(ChildIds(widget.root), (std::vector<std::string>{"outer", "after"}));
    // Calling front on an empty vector is undefined, so a load that built no widget gives a null
    // pointer and a clear assertion failure.
    auto* outer = widget.skin.lightWidgets.empty() ? nullptr : widget.skin.lightWidgets.front();
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(ChildIds(*outer), (std::vector<std::string>{"inner"}));
    EXPECT_EQ(Handler().GetStackDepth(), 0u);
    auto* root = dynamic_cast<Layout::CGroupLayoutCell*>(RootCell());
    ASSERT_NE(root, nullptr);
    int cells = 0;
    auto children = root->CreateChildIterator();
    for (children->First(); !children->IsDone(); children->Next()) ++cells;
    // If the extra pops took the cell of "outer" off the stack, the cell of "inner" would land in
    // the root and make 3. If the cell of "outer" stayed on, "after" would go into it and leave 1.
    EXPECT_EQ(cells, 2) << "the root cell holds the cells of outer and after only";
  }
}

TEST_F(SkinUIFactoryTest, ALoadGivesTheModelStateToRestore) {
  // Nothing in the skin refers to "level"; being persistent is what gets it recorded in pass 1 and
  // so built in pass 2. The value 7 set below lies under the maximum of 10.
  const std::string body = Skin(R"(<MODEL><PARAM id="level" persistent="true" max="10"/></MODEL>)");
  ASSERT_TRUE(factory->ParseSkinString(body.c_str(), nullptr));
  auto* level = FindObjectOrReport<ICaptureParam>(widget.skin.Model().GetObjectsDictionary(), "level", false);
  ASSERT_NE(level, nullptr);
  level->SetValue(7.0);
  CModelState state;
  ASSERT_TRUE(widget.skin.Model().SaveState(state, nullptr, false));
  widget.CloseSkin();
  factory->ResetState();
  // The model is emptied as well, so the value found after the second load can come only from the
  // saved state passed to it.
  widget.skin.Model().Reset();
  ASSERT_TRUE(factory->ParseSkinString(body.c_str(), &state));
  // The object is looked up again because the earlier pointer belongs to the model content that
  // the reset dropped.
  level = FindObjectOrReport<ICaptureParam>(widget.skin.Model().GetObjectsDictionary(), "level", false);
  ASSERT_NE(level, nullptr);
  EXPECT_DOUBLE_EQ(level->GetValue(), 7.0);
}

}  // namespace
}  // namespace SkinUITest

namespace SkinUITest {
namespace {

// The built tree draws: a row of three colours, each where the layout put it, and a
// widget inside another drawn over its parent, at 1x and at 2x.
TEST_F(SkinUIFactoryTest, TheBuiltTreeDrawsInDocumentOrder) {
  // The skin is 30 by 10 in its own units, three squares of 10 in a row. At scale 2 the picture
  // becomes 60 by 20 pixels, and the same points are checked in skin units.
  for (const int scale : {1, 2}) {
    SCOPED_TRACE(scale);
    widget.CloseSkin();
    factory->ResetState();
    widget.skin.SetScaling(scale);
    ASSERT_TRUE(factory->ParseSkinString(Skin(R"(<TEST_CELL row="true">
        <COLOR_WIDGET color="#ff0000" width="10" height="10"/>
        <COLOR_WIDGET color="#00ff00" width="10" height="10"><COLOR_WIDGET color="#ffffff" width="4" height="4"/>
        </COLOR_WIDGET>
        <COLOR_WIDGET color="#0000ff" width="10" height="10"/></TEST_CELL>)")
                                             .c_str(),
                                         nullptr));
    // This size is in device pixels, hence the factor. It is set before the layout and the
    // drawing, so the content graphics cover the whole image.
    widget.root.GetContentGraphics()->SetSize({30 * scale, 10 * scale});
    RootCell()->LayoutAt({0.0, 0.0});
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 30 * scale, 10 * scale);
    cairo_t* context = cairo_create(image);
    {
      // The block ends the draw surface's life before the cairo context it draws into is
      // destroyed.
      Graphics::CairoDrawSurface surface(context);
      widget.root.GetGraphics()->Draw(surface);
    }
    // Cairo requires a flush before the pixels of an image surface are read directly, as pending
    // drawing may not have reached the memory yet.
    cairo_surface_flush(image);
    // Setting this environment variable to a path prefix keeps the pictures for a look by eye: the
    // prefix "out" gives out1.png and out2.png.
    if (const char* keep = std::getenv("SKINUI_KEEP_PNG"))
      cairo_surface_write_to_png(image, (std::string(keep) + std::to_string(scale) + ".png").c_str());
    // ARGB32 stores a pixel as one 32-bit number in the machine's byte order. Reading whole
    // numbers therefore gives the colour as red, green, blue on either byte order.
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(image));
    // Cairo gives the stride in bytes and may pad the rows; divided by 4 it counts pixels, the
    // unit in which the pointer above moves.
    const int stride = cairo_image_surface_get_stride(image) / 4;
    // Takes skin units: at(5, 5) at scale 2 reads row 10, column 10. The mask drops the alpha
    // byte, leaving the colour alone to compare.
    auto at = [&](int x, int y) { return pixels[y * scale * stride + x * scale] & 0xffffffu; };
    EXPECT_EQ(at(5, 5), 0xff0000u);
    // The green square spans 10 to 20 across, and this point lies to the right of and below the
    // inner widget, so the parent must show here.
    EXPECT_EQ(at(18, 8), 0x00ff00u);
    EXPECT_EQ(at(25, 5), 0x0000ffu);
    // The inner widget is centred in its parent's cell both ways (13..17, 3..7), drawn over it.
    EXPECT_EQ(at(15, 5), 0xffffffu);
    // Above the inner widget, which starts at 3, so the parent's green must still be there.
    EXPECT_EQ(at(15, 1), 0x00ff00u);
    cairo_destroy(context);
    cairo_surface_destroy(image);
  }
}

}  // namespace
}  // namespace SkinUITest

namespace SkinUITest {
namespace {

// TEST_WINDOW: a window whose content is a colour light widget (in its own native host,
// having no light parent), as the window elements place theirs.
class CWindowElement : public ISkinCustomElement {
 public:
  bool PreParse(CSkinUIElementsHandler&, const IConstNamedAttributes&) override { return true; }
  // Two scopes are opened in turn: one for the window and its attributes, then one for the
  // content, which takes its own copy of them. The window's open list comes from its controller,
  // so the attributes have to be read before the window begins.
  bool Begin(CSkinUIElementsHandler& handler, const IConstNamedAttributes& a) override {
    handler.OpenElementScope(a, true);
    windows.push_back(std::make_unique<GUI::CGenericWindow>());
    bool ok = true;
    controllers.push_back(SkinUI::ReadWindowAttributes(handler, *windows.back(), a, ok));
    // The call stands to the left of the && so that it runs even when reading the attributes
    // failed. The window is then begun in either case, which the EndWindow call in End relies on.
    ok = handler.BeginWindow(windows.back().get(), &controllers.back()->GetOpenList()) && ok;
    Containers::CNamedAttributes content;
    CSkinUIElementsHandler::CopyWindowContentAttributes(a, content);
    handler.OpenElementScope(content, false);
    // An attribute that is absent reads as null, so the widget gets an empty id in that case.
    const char* id = content.GetAttribute("id");
    ok = handler.PlaceLightWidget(new CColorLight(id ? id : "", 0xffffff), content, {40, 30}, false, false) &&
         ok;
    return ok;
  }
  bool End(CSkinUIElementsHandler& handler) override { return handler.EndWindow(); }
  // The windows belong to this element and the skin works with plain pointers to them, so they
  // have to last until the skin is closed.
  std::vector<std::unique_ptr<GUI::CGenericWindow>> windows;
  // Owned by the skin model.
  std::vector<CWindowController*> controllers;
};

TEST_F(SkinUIFactoryTest, AWindowsContentOpensThroughItsControllerAndLaysOutOnItsOwn) {
  CWindowElement windowElement;
  Handler().AddCustomElement("TEST_WINDOW", &windowElement);
  ASSERT_TRUE(factory->ParseSkinString(
      Skin(R"(<COLOR_WIDGET id="before"/><TEST_WINDOW id="prefs" visible="false" h_position="3"/>
              <COLOR_WIDGET id="after"/>)")
          .c_str(),
      nullptr));
  EXPECT_EQ(ChildIds(widget.root), (std::vector<std::string>{"before", "after"}))
      << "the window's content is not in the skin's root";
  EXPECT_EQ(widget.skin.windows, 1);
  // The list holds one entry because the window and its content are queued in the controller's
  // list and not here; the two entries counted next are in that list.
  EXPECT_EQ(widget.skin.openList.GetEntryCount(), 1u) << "the window's controller opens with the skin";
  EXPECT_EQ(windowElement.controllers.at(0)->GetOpenList().GetEntryCount(), 2u)
      << "the window, then its content, open through the controller";
  ASSERT_EQ(widget.skin.widgets.size(), 1u);
  // The content has no light parent to draw in, so it is expected inside a native adapter, the
  // only native widget of this skin.
  auto* host = dynamic_cast<GUI::CLightWidgetAdapter*>(widget.skin.widgets[0].get());
  ASSERT_NE(host, nullptr);
  // Looks through the top cells for the one that holds the adapter. The skin's own root cell may
  // be among them, so the position is not assumed.
  bool topCell = false;
  for (const auto& cell : widget.skin.topCells) {
    auto* hosted = dynamic_cast<GUI::CWidgetLayoutCell*>(cell.get());
    topCell = topCell || (hosted && hosted->GetWidget() == host);
  }
  EXPECT_TRUE(topCell) << "the content's cell is a top cell of its own";
  EXPECT_TRUE(widget.skin.topCells.back()->IsLayoutDone());
  EXPECT_EQ(Handler().GetStackDepth(), 0u);

  // The copying rule on its own, without a load: the five attributes that concern the window are
  // left out, the id gets the suffix ".content", mouse_sensitive is added and others such as width
  // pass through.
  Containers::CNamedAttributes window, content;
  for (const char* name : {"display", "visible", "opacity", "h_position", "v_position", "width"})
    window.SetAttribute(name, "1");
  window.SetAttribute("id", "prefs");
  CSkinUIElementsHandler::CopyWindowContentAttributes(window, content);
  EXPECT_STREQ(content.GetAttribute("id"), "prefs.content");
  EXPECT_STREQ(content.GetAttribute("mouse_sensitive"), "true");
  EXPECT_STREQ(content.GetAttribute("width"), "1");
  for (const char* name : {"display", "visible", "opacity", "h_position", "v_position"})
    EXPECT_EQ(content.GetAttribute(name), nullptr) << name;
  // The window element is local to this test and goes before the fixture does, so the skin is
  // closed while its windows still exist.
  widget.CloseSkin();
}

}  // namespace
}  // namespace SkinUITest

namespace SkinUITest {
namespace {

TEST_F(SkinUIFactoryTest, ALightWidgetGetsANativeHostWhenAskedOrOutsideLightMode) {
  // Gives the ids expected directly inside "outer" and the number of native hosts. A hosted widget
  // is not a child of the light widget around it, so "inner" leaves the list as soon as it gets a
  // host.
  struct CCase {
    const char* name;
    std::string text;
    std::vector<std::string> inOuter;
    std::size_t hosts;
  };
  const std::vector<CCase> cases = {
      {"light mode",
       Skin(R"(<COLOR_WIDGET id="outer"><COLOR_WIDGET id="inner"/></COLOR_WIDGET>)"),
       {"inner"},
       0},
      {"system_widget",
       Skin(R"(<COLOR_WIDGET id="outer"><COLOR_WIDGET id="inner" system_widget="true"/></COLOR_WIDGET>)"),
       {},
       1},
      {"light_mode false",
       R"(<SKIN light_mode="false"><COLOR_WIDGET id="outer"><COLOR_WIDGET id="inner"/></COLOR_WIDGET></SKIN>)",
       {},
       2},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.name);
    widget.CloseSkin();
    factory->ResetState();
    // Measured before the load, so entries already in the list are not taken for those of this
    // case.
    const std::size_t queued = widget.skin.openList.GetEntryCount();
    ASSERT_TRUE(factory->ParseSkinString(c.text.c_str(), nullptr));
    EXPECT_EQ(widget.skin.widgets.size(), c.hosts);
    // With fewer than two hosts "outer" is still a light widget of the root and its children can
    // be compared. With light mode off both widgets are hosted, outer and inner, which makes 2 and
    // leaves the root without children.
    if (c.hosts < 2) {
      ASSERT_FALSE(widget.skin.lightWidgets.empty());
      EXPECT_EQ(ChildIds(*widget.skin.lightWidgets.front()), c.inOuter);
    } else {
      EXPECT_TRUE(ChildIds(widget.root).empty()) << "every light widget in a host of its own";
    }
    // A hosted light widget opens with its host.
    EXPECT_EQ(widget.skin.openList.GetEntryCount() - queued, c.hosts);
  }
}

}  // namespace
}  // namespace SkinUITest

namespace SkinUITest {
namespace {

// The host an OpenGL view would supply, told apart by its class.
class CMadeGLHost : public GUI::CLightWidgetAdapter {
 public:
  explicit CMadeGLHost(GUI::ILightWidget* root) : GUI::CLightWidgetAdapter(root, 1) {}
};

// The function the handler is given as its maker. The host it allocates is handed to the caller
// and is later found among the skin's native widgets.
GUI::CLightWidgetAdapter* MakeTestGLHost(GUI::ILightWidget* root) { return new CMadeGLHost(root); }

TEST_F(SkinUIFactoryTest, AnOpenGLLightWidgetGetsTheHostTheMakerMakes) {
  // The list of flags also gives the number of hosts expected. In the nested case it has one entry
  // for two opengl elements, as the inner one draws in the host that the outer one got.
  struct CCase {
    const char* name;
    bool maker;
    std::string text;
    // For each native host in order: whether the maker made it.
    std::vector<bool> made;
  };
  const std::vector<CCase> cases = {
      {"opengl in light mode",
       true,
       Skin(R"(<COLOR_WIDGET id="outer"><COLOR_WIDGET opengl="true"/></COLOR_WIDGET>)"),
       {true}},
      {"opengl inside an OpenGL host takes no second host",
       true,
       Skin(
           R"(<COLOR_WIDGET id="outer"><COLOR_WIDGET opengl="true"><COLOR_WIDGET opengl="true"/></COLOR_WIDGET>
               </COLOR_WIDGET>)"),
       {true}},
      {"system_widget without opengl",
       true,
       Skin(R"(<COLOR_WIDGET id="outer"><COLOR_WIDGET system_widget="true"/></COLOR_WIDGET>)"),
       {false}},
      {"no maker: the ordinary host",
       false,
       Skin(R"(<COLOR_WIDGET id="outer"><COLOR_WIDGET opengl="true"/></COLOR_WIDGET>)"),
       {false}},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the parse, since hosts are made while the widgets are built. A null maker stands
    // for a program without OpenGL hosts and must lead to the ordinary adapter.
    SetGLLightWidgetAdapterMaker(c.maker ? &MakeTestGLHost : nullptr);
    widget.CloseSkin();
    factory->ResetState();
    ASSERT_TRUE(factory->ParseSkinString(c.text.c_str(), nullptr));
    // A fatal check, because the loop below uses one index for both lists.
    ASSERT_EQ(widget.skin.widgets.size(), c.made.size());
    for (std::size_t i = 0; i < c.made.size(); ++i) {
      auto* host = dynamic_cast<GUI::CLightWidgetAdapter*>(widget.skin.widgets[i].get());
      ASSERT_NE(host, nullptr);
      // Only the class tells the two kinds of host apart, as the test's host adds nothing to the
      // adapter it derives from.
      EXPECT_EQ(dynamic_cast<CMadeGLHost*>(host) != nullptr, c.made[i]) << i;
      EXPECT_NE(dynamic_cast<CColorLight*>(host->GetRootLightWidget()), nullptr)
          << "hosts the element's widget";
    }
  }
  // The maker is set through a free function and not on this fixture's handler, so it is taken
  // back for the tests that run after this one.
  SetGLLightWidgetAdapterMaker(nullptr);
}

}  // namespace
}  // namespace SkinUITest

namespace SkinUITest {
namespace {

TEST_F(SkinUIFactoryTest, TheDefaultTooltipFontIsTheTooltipsOwnMadeOnceForTheHandlersLifetime) {
  // Kept as a reference over the whole test; comparing its address at the end shows that the
  // handler still returns the same object and has not made an equal one.
  const Graphics::IFont& font = Handler().GetDefaultTooltipFont();
  GUI::Widgets::CTooltip tip(0);
  // The handler's font and the tooltip's are compared by description, so two separate font objects
  // count as equal when they describe the same font.
  EXPECT_TRUE(Graphics::CFontDescription::Equals(font.GetDescription(), tip.GetFont().GetDescription()));
  EXPECT_NE(dynamic_cast<const Graphics::CSharedFont*>(&font), nullptr);
  ASSERT_TRUE(factory->ParseSkinString(Skin("<COLOR_WIDGET/>").c_str(), nullptr));
  factory->ResetState();
  EXPECT_EQ(&Handler().GetDefaultTooltipFont(), &font) << "kept over loads and resets";
}

}  // namespace
}  // namespace SkinUITest
