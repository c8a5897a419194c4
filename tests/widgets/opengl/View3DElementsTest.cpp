// VIEW_3D and the 3D object elements over a model of test parameters, curves and a
// surface: what each creator sets on its object, the scene tree the nesting builds, the
// exposed values and the refusals, headless.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "appengine/model/ObjectLookup.h"
#include "datamodel/Action.h"
#include "gui/windowing/ResourcesManager.h"
#include "tests/appengine/skinui/PropertyRowsWalk.h"
#include "tests/appengine/skinui/SkinPictureDoubles.h"
#include "tests/appengine/skinui/SkinUITestHost.h"
#include "tests/gui/windowing/LambdaCommands.h"
#include "widgets/opengl/ColorSurface3D.h"
#include "widgets/opengl/Curves3D.h"
#include "widgets/opengl/ScriptObject3D.h"
#include "widgets/opengl/View3DElements.h"

namespace SkinUITest {
namespace {

using namespace Wexel::DataModel::GUIWidgets;
namespace GW = Wexel::DataModel::GUIWidgets;
using Wexel::GUI::OpenGL::C3DGLScriptObject;
using Wexel::GUI::OpenGL::C3DObjectBase;
using Wexel::GUI::OpenGL::CGUI3DObjectViewer;
using Wexel::GUI::OpenGL::I3DObject;

// The ids that the skins below refer to. gain and steps have different maxima, 10 and 4, so a test
// can tell which of them an axis is bound to.
constexpr const char* kModel = R"(<MODEL><PARAM id="gain" min="0" max="10" default="5"/>
<PARAM id="steps" type="integer" min="0" max="4"/>
<CURVE id="sx" x_min="0" x_max="1" y_default="0.5"/><CURVE id="sy" x_min="0" x_max="1" y_default="0.25"/>
<SURFACE id="field" z_default="0.5"/></MODEL>)";

// Loads skins that hold the model above and gives access to the viewer, its scene and the
// published objects. COLOR_WIDGET is a plain element that shows whether parsing went on after a
// refusal, and its refers attribute names the values to publish.
class View3DElementsTest : public CSkinFixture {
 protected:
  View3DElementsTest() {
    factory = std::make_unique<CSkinUIFactory>(&log, &parser, &widget, &resources, nullptr);
    Handler().AddCustomElement("COLOR_WIDGET", &color);
    GW::AddOpenGLElements(Handler());
  }
  bool Load(const std::string& body) {
    // The previous skin is closed first, so viewers, objects and parameters taken from it are gone
    // after a new load and must be fetched again. Clearing the log makes each message count that
    // of this load alone.
    widget.CloseSkin();
    factory->ResetState();
    log.lines.clear();
    path = Write("skin.wexml", Skin(std::string(kModel) + body));
    // A model that fails the first pass stops the load, and the skin itself is then not parsed.
    return factory->PreParseModel(path.c_str()) && factory->ParseSkin(path.c_str(), nullptr);
  }
  ::testing::AssertionResult Loads(const std::string& body) {
    if (Load(body)) return ::testing::AssertionSuccess();
    // A failed load puts the parser's log into the assertion's message, so the cause shows in the
    // test's output.
    std::string lines;
    for (const std::string& line : log.lines) lines += line + "\n";
    return ::testing::AssertionFailure() << lines;
  }
  std::vector<CGUI3DObjectViewer*> Viewers() {
    std::vector<CGUI3DObjectViewer*> found;
    for (auto& native : widget.skin.widgets)
      if (auto* viewer = dynamic_cast<CGUI3DObjectViewer*>(native.get())) found.push_back(viewer);
    return found;
  }
  // Null for no viewer and for more than one, so a check against null also proves that there is no
  // second viewer.
  CGUI3DObjectViewer* Viewer() {
    auto all = Viewers();
    return all.size() == 1 ? all[0] : nullptr;
  }
  // The root's children, or the children of child i of the root.
  const std::vector<I3DObject*>& Scene() {
    // Gives the root's own children; deeper levels are reached through GetChildren of an object.
    // It needs a skin with exactly one viewer, and a root of another type makes the cast throw.
    return dynamic_cast<C3DObjectBase&>(Viewer()->GetRoot()).GetChildren();
  }
  // Null when nothing is published under the id, which the tests use to show that a value was not
  // exposed.
  Wexel::Runtime::IDynamicObject* Object(const char* id) {
    return widget.skin.Model().GetObjectsDictionary().GetObject(id);
  }
  ICaptureParam* Param(const char* id) {
    return GetParamObjectById(widget.skin.Model().GetObjectsDictionary(), id, false);
  }

  GUI::CResourcesManager resources;
  std::string path;
};

TEST_F(View3DElementsTest, ObjectsOutsideAViewerAndViewersInsideOneAreRefusedAndTheSkinGoesOn) {
  for (const char* element : {"GRID_3D", "COLOR_SURFACE_3D", "XY_CURVES_3D", "GL_OBJECT_3D"}) {
    SCOPED_TRACE(element);
    // The load as a whole reports failure, yet the element after the refused one is still created:
    // a refusal costs only its own element.
    EXPECT_FALSE(Load(std::string("<") + element + " render_script=\"x();\"/><COLOR_WIDGET id=\"after\"/>"));
    EXPECT_EQ(log.Count("error Cannot create 3D Object outside of a 3D Viewer"), 1);
    EXPECT_TRUE(Viewers().empty());
    EXPECT_EQ(ChildIds(widget.root), std::vector<std::string>{"after"});
  }
  // The grids stand before, inside and after the refused viewer. Its closing tag must not end the
  // outer viewer, or the third grid would be refused and the scene would hold two.
  EXPECT_FALSE(
      Load(R"(<VIEW_3D width="50" height="40"><GRID_3D/><VIEW_3D><GRID_3D/></VIEW_3D><GRID_3D/></VIEW_3D>
<COLOR_WIDGET id="after"/>)"));
  EXPECT_EQ(log.Count("error Cannot instantiate a 3D viewer within another"), 1);
  ASSERT_NE(Viewer(), nullptr) << "the inner viewer is not made";
  EXPECT_EQ(Scene().size(), 3u) << "what the refused viewer held goes to the outer scene";
  EXPECT_EQ(ChildIds(widget.root), std::vector<std::string>{"after"});
  // After the viewer closed, objects are refused again.
  EXPECT_FALSE(Load("<VIEW_3D/><GRID_3D/>"));
  EXPECT_EQ(log.Count("error Cannot create 3D Object outside of a 3D Viewer"), 1);
}

TEST_F(View3DElementsTest, TheViewerTakesItsCameraAndSize) {
  ASSERT_TRUE(Loads("<VIEW_3D/>"));
  CGUI3DObjectViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_FLOAT_EQ(viewer->GetTranslateZ(), -2) << "2 units in front of the scene";
  EXPECT_FLOAT_EQ(viewer->GetTranslateX(), 0);
  EXPECT_FLOAT_EQ(viewer->GetRotateY(), 0);
  EXPECT_FLOAT_EQ(viewer->GetScaleX(), 1);
  EXPECT_TRUE(viewer->IsMouseSensitive());

  // The ratios become the viewer's scales, and the size is multiplied by the scaling attribute:
  // 100 x 1.5 = 150 and 60 x 1.5 = 90.
  ASSERT_TRUE(Loads(R"(<VIEW_3D x_ratio="0.5" y_ratio="0.25" z_ratio="2" transform.tx="1" transform.ty="-1"
transform.tz="-5" transform.rx="30" transform.ry="-45" transform.rz="90" width="100" height="60" scaling="1.5"/>)"));
  viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_FLOAT_EQ(viewer->GetScaleX(), 0.5f);
  EXPECT_FLOAT_EQ(viewer->GetScaleY(), 0.25f);
  EXPECT_FLOAT_EQ(viewer->GetScaleZ(), 2);
  EXPECT_FLOAT_EQ(viewer->GetTranslateX(), 1);
  EXPECT_FLOAT_EQ(viewer->GetTranslateY(), -1);
  EXPECT_FLOAT_EQ(viewer->GetTranslateZ(), -5);
  EXPECT_NEAR(viewer->GetRotateX(), 30, 1e-4);
  EXPECT_NEAR(viewer->GetRotateY(), -45, 1e-4);
  EXPECT_NEAR(viewer->GetRotateZ(), 90, 1e-4);
  EXPECT_EQ(viewer->GetSize(), Core::C2DSize(150, 90));
  // A reset goes back to the skin's viewpoint.
  viewer->SetTranslateZ(-9);
  viewer->ResetView();
  EXPECT_FLOAT_EQ(viewer->GetTranslateZ(), -5);
}

TEST_F(View3DElementsTest, NestedObjectsAreChildrenOfTheirContainerWithTheCommonAttributes) {
  ASSERT_TRUE(Loads(R"(<VIEW_3D>
  <GRID_3D x_position="0.5" y_position="-1" z_position="2" opacity="0.4">
    <GRID_3D visible="false"/><XY_CURVES_3D x_curve_id="sx" y_curve_id="sy" visible="0"/>
  </GRID_3D>
  <COLOR_SURFACE_3D surface_id="field" opacity="1.5" visible="False"/>
</VIEW_3D>)"));
  ASSERT_NE(Viewer(), nullptr);
  const auto& scene = Scene();
  ASSERT_EQ(scene.size(), 2u);
  auto* outer = dynamic_cast<C3DGrid*>(scene[0]);
  ASSERT_NE(outer, nullptr);
  EXPECT_FLOAT_EQ(outer->GetPositionX(), 0.5f);
  EXPECT_FLOAT_EQ(outer->GetPositionY(), -1);
  EXPECT_FLOAT_EQ(outer->GetPositionZ(), 2);
  EXPECT_FLOAT_EQ(outer->GetOpacity(), 0.4f);
  // The two inner objects belong to the grid and not to the root, and each keeps a visibility of
  // its own while their container is visible.
  ASSERT_EQ(outer->GetChildren().size(), 2u);
  EXPECT_NE(dynamic_cast<C3DGrid*>(outer->GetChildren()[0]), nullptr);
  EXPECT_FALSE(outer->GetChildren()[0]->IsVisible());
  EXPECT_NE(dynamic_cast<C3DXYZCurves*>(outer->GetChildren()[1]), nullptr);
  EXPECT_FALSE(outer->GetChildren()[1]->IsVisible());
  auto* surface = dynamic_cast<C3DColorSurface*>(scene[1]);
  ASSERT_NE(surface, nullptr);
  // 1.5 is cut to 1, and the comparison with false heeds case, so \"False\" leaves the surface
  // visible.
  EXPECT_FLOAT_EQ(surface->GetOpacity(), 1) << "clamped";
  EXPECT_TRUE(surface->IsVisible()) << "only false or 0 hide";
  EXPECT_FLOAT_EQ(surface->GetPositionX(), 0);
}

TEST_F(View3DElementsTest, TheObjectsFollowTheModelObjectsTheyName) {
  ASSERT_TRUE(Loads(R"(<VIEW_3D>
  <GRID_3D x_param_info_id="gain.info" z_param_info_id="steps.info" y_positions_count="3"/>
  <COLOR_SURFACE_3D surface_id="field" low_color="#102030" high_color="#A0B0C0" draw_style="wireframe"
    x_positions_count="5"/>
  <XY_CURVES_3D x_curve_id="sx" y_curve_id="sy" color="#00FF00" positions_count="16" x_curve.y_zoom="2"/>
  <XY_CURVES_3D x_curve_id="sy" y_curve_id="sx"/>
</VIEW_3D>)"));
  const auto& scene = Scene();
  ASSERT_EQ(scene.size(), 4u);
  auto* grid = dynamic_cast<C3DGrid*>(scene[0]);
  ASSERT_NE(grid, nullptr);
  EXPECT_DOUBLE_EQ(grid->GetXConfig().GetParamInfo()->GetMax(), 10);
  // An axis without a named description has none, but still takes its positions count from the
  // skin.
  EXPECT_EQ(grid->GetYConfig().GetParamInfo(), nullptr);
  EXPECT_EQ(grid->GetYConfig().GetPositionsCount(), 3);
  EXPECT_DOUBLE_EQ(grid->GetZConfig().GetParamInfo()->GetMax(), 4);

  auto* surface = dynamic_cast<C3DColorSurface*>(scene[1]);
  ASSERT_NE(surface, nullptr);
  EXPECT_NE(surface->GetSurfaceViewer().GetSurface(), nullptr);
  EXPECT_EQ(surface->GetLowColor(), Graphics::CRGBColor(0x10, 0x20, 0x30));
  EXPECT_EQ(surface->GetHighColor(), Graphics::CRGBColor(0xA0, 0xB0, 0xC0));
  EXPECT_EQ(surface->GetDrawStyle(), C3DColorSurface::Wireframe);
  EXPECT_EQ(surface->GetSurfaceViewer().GetXConfig().GetPositionsCount(), 5);

  auto* curves = dynamic_cast<C3DXYZCurves*>(scene[2]);
  ASSERT_NE(curves, nullptr);
  EXPECT_NE(curves->GetXCurve().GetCurve(), nullptr);
  EXPECT_NE(curves->GetYCurve().GetCurve(), nullptr);
  // Each side is bound to the curve it names; the element below names them the other way round, so
  // its x curve must be the very object that is the y curve here.
  EXPECT_NE(curves->GetXCurve().GetCurve(), curves->GetYCurve().GetCurve());
  EXPECT_EQ(curves->GetColor(), Graphics::CRGBColor(0, 255, 0));
  EXPECT_EQ(curves->GetPositionsCount(), 16);
  // The x_curve prefix addresses one curve's axes, so the zoom of 2 must not reach the y curve,
  // which stays at 1.
  EXPECT_DOUBLE_EQ(curves->GetXCurve().GetYConfig().GetZoom(), 2);
  EXPECT_DOUBLE_EQ(curves->GetYCurve().GetYConfig().GetZoom(), 1);

  auto* plain = dynamic_cast<C3DXYZCurves*>(scene[3]);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetPositionsCount(), 1024);
  EXPECT_EQ(plain->GetXCurve().GetCurve(), curves->GetYCurve().GetCurve());

  struct CCase {
    const char* style;
    int expected;
  };
  // Style names heed case: \"Points\" is not recognised and ends as 2, the same as a missing
  // attribute.
  for (const CCase& c : {CCase{"points", 0}, CCase{"wireframe", 1}, CCase{"solid", 2}, CCase{"Points", 2},
                         CCase{nullptr, 2}}) {
    SCOPED_TRACE(c.style ? c.style : "none");
    const std::string attribute = c.style ? std::string(" draw_style=\"") + c.style + "\"" : "";
    // Each load closes the skin that grid, surface and curves above belong to, so those pointers
    // are not used from here on.
    ASSERT_TRUE(Loads("<VIEW_3D><COLOR_SURFACE_3D surface_id=\"field\"" + attribute + "/></VIEW_3D>"));
    EXPECT_EQ(dynamic_cast<C3DColorSurface*>(Scene().at(0))->GetDrawStyle(), c.expected);
  }
}

TEST_F(View3DElementsTest, TheViewerAndTheObjectsPublishWhatTheSkinRefersTo) {
  ASSERT_TRUE(Loads(
      R"(<COLOR_WIDGET refers="v.x_ratio;v.transform.rx;v.transform.tx;v.transform.tz;v.vendor;v.renderer;v.version;g.opacity;g.visible;s.draw_style;c.positions_count"/>
<VIEW_3D id="v" transform.tx.min="-3" transform.tx.max="4" transform.rx="10">
  <GRID_3D id="g" opacity="0.5"/><COLOR_SURFACE_3D id="s" surface_id="field" draw_style="points"/>
  <XY_CURVES_3D id="c" x_curve_id="sx" y_curve_id="sy" positions_count="64" positions_count.max="128"/><GRID_3D id="unused"/>
</VIEW_3D>)"));
  CGUI3DObjectViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  struct CRow {
    const char* id;
    double min, max, value;
  };
  // The .min and .max attributes replace a default range: tx runs from -3 to 4, and
  // positions_count ends at 128. Values without an attribute show the object's default, such as -2
  // for tz and 1 for g.visible.
  const std::vector<CRow> rows = {
      {"v.x_ratio", 0, 1, 1},         {"v.transform.rx", -180, 180, 10}, {"v.transform.tx", -3, 4, 0},
      {"v.transform.tz", -20, 0, -2}, {"g.opacity", 0, 1, 0.5},          {"g.visible", 0, 1, 1},
      {"s.draw_style", 0, 2, 0},      {"c.positions_count", 0, 128, 64},
  };
  for (const CRow& row : rows) {
    SCOPED_TRACE(row.id);
    ICaptureParam* param = Param(row.id);
    ASSERT_NE(param, nullptr);
    EXPECT_DOUBLE_EQ(param->GetInfo().GetMin(), row.min);
    EXPECT_DOUBLE_EQ(param->GetInfo().GetMax(), row.max);
    EXPECT_NEAR(param->GetValue(), row.value, 1e-5);
  }
  // Publishing goes by value and not by element: v is referred to, but not its y_ratio, and the
  // grid named unused publishes nothing.
  EXPECT_EQ(Object("v.y_ratio"), nullptr) << "not referred to";
  EXPECT_EQ(Object("unused.opacity"), nullptr);
  EXPECT_NE(Object("v.vendor"), nullptr);
  // The text comes back as an array that the caller has to delete, hence the array form of
  // unique_ptr.
  std::unique_ptr<char[]> style(Param("s.draw_style")->GetValueAsText());
  EXPECT_STREQ(style.get(), "points") << "the style the attribute gave reads back";

  // Writes go through to the viewer and the objects, and their changes come back.
  Param("v.x_ratio")->SetValue(0.25);
  EXPECT_FLOAT_EQ(viewer->GetScaleX(), 0.25f);
  Param("v.transform.tz")->SetValue(-7);
  EXPECT_FLOAT_EQ(viewer->GetTranslateZ(), -7);
  // This is the other direction: the viewer is turned directly and the published parameter has to
  // follow.
  viewer->SetRotateX(45);
  EXPECT_NEAR(Param("v.transform.rx")->GetValue(), 45, 1e-4);
  auto* grid = dynamic_cast<C3DGrid*>(Scene().at(0));
  Param("g.visible")->SetValue(0);
  EXPECT_FALSE(grid->IsVisible());
  Param("g.opacity")->SetValue(0.75);
  EXPECT_FLOAT_EQ(grid->GetOpacity(), 0.75f);
  Param("s.draw_style")->SetValue(2);
  EXPECT_EQ(dynamic_cast<C3DColorSurface*>(Scene().at(1))->GetDrawStyle(), 2);
  Param("c.positions_count")->SetValue(100);
  EXPECT_EQ(dynamic_cast<C3DXYZCurves*>(Scene().at(2))->GetPositionsCount(), 100);

  // A turn of the view is one edit of the skin: its capture is the viewpoint's.
  const auto& sources = widget.skin.captureSources;
  EXPECT_NE(std::find(sources.begin(), sources.end(), &viewer->GetViewpointCapture()), sources.end());
  // The rotation has no separate capture: beginning an edit on it starts the viewpoint's, which
  // the skin lists among its capture sources. The end has to follow, or the viewpoint would stay
  // captured.
  ICaptureParam* rx = Param("v.transform.rx");
  rx->BeginCapture();
  EXPECT_TRUE(viewer->GetViewpointCapture().IsCapturing());
  rx->EndCapture();
  EXPECT_FALSE(viewer->GetViewpointCapture().IsCapturing());
}

TEST_F(View3DElementsTest, BrokenAttributesKeepTheirDefaultsAndWrongIdentifiersAreReported) {
  // Values that cannot be read do not fail the load. Each falls back to its default, as if the
  // attribute were absent: scale 1, z -2, opacity 1 and 1024 positions.
  ASSERT_TRUE(Loads(R"(<VIEW_3D x_ratio="wide" transform.tz="far" width="big" height="">
  <GRID_3D opacity="half" x_position="left" visible="no"/>
  <XY_CURVES_3D x_curve_id="sx" y_curve_id="sy" positions_count="many" color="green"/>
</VIEW_3D>)"));
  CGUI3DObjectViewer* viewer = Viewer();
  ASSERT_NE(viewer, nullptr);
  EXPECT_FLOAT_EQ(viewer->GetScaleX(), 1);
  EXPECT_FLOAT_EQ(viewer->GetTranslateZ(), -2);
  auto* grid = dynamic_cast<C3DGrid*>(Scene().at(0));
  ASSERT_NE(grid, nullptr);
  EXPECT_FLOAT_EQ(grid->GetOpacity(), 1);
  EXPECT_FLOAT_EQ(grid->GetPositionX(), 0);
  EXPECT_TRUE(grid->IsVisible()) << "only false or 0 hide";
  auto* curves = dynamic_cast<C3DXYZCurves*>(Scene().at(1));
  ASSERT_NE(curves, nullptr);
  EXPECT_EQ(curves->GetPositionsCount(), 1024);

  struct CCase {
    const char* element;
    const char* message;
  };
  // An id has to name an object of the right kind. A curve given as a surface, a surface given as
  // a curve, and a parameter given without .info are reported as Unknown, just like an id that
  // does not exist.
  const std::vector<CCase> cases = {
      {R"(<COLOR_SURFACE_3D surface_id="nowhere"/>)", "nowhere: Unknown"},
      {R"(<COLOR_SURFACE_3D surface_id="sx"/>)", "sx: Unknown"},
      {R"(<XY_CURVES_3D x_curve_id="sx" y_curve_id="field"/>)", "field: Unknown"},
      {R"(<GRID_3D x_param_info_id="gain"/>)", "gain: Unknown"},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.element);
    // Unlike an unreadable value, a wrong identifier makes the load fail.
    EXPECT_FALSE(Load(std::string("<VIEW_3D>") + c.element + "</VIEW_3D>"));
    bool reported = false;
    for (const std::string& line : log.lines)
      reported = reported || line.find(c.message) != std::string::npos;
    EXPECT_TRUE(reported);
  }
}

TEST_F(View3DElementsTest, EveryPublishedRowBuildsExactlyItsObjectWhenReferred) {
  // WalkRows gets the fixture as four functions: load a skin, read a parameter, write one, and ask
  // whether an id is published. The read function names its return type because Param returns the
  // writable interface and the walk reads through the const one.
  auto load = [this](const std::string& body) { return Load(body); };
  auto read = [this](const std::string& id) -> IConstCaptureParam* { return Param(id.c_str()); };
  auto write = [this](const std::string& id) { return Param(id.c_str()); };
  auto has = [this](const std::string& id) { return Object(id.c_str()) != nullptr; };
  // The rows common to 3D objects are walked on a grid and again on a surface, since both kinds
  // must publish them. The skins give their element the id panel, which is the prefix of the
  // published names.
  WalkRows(Object3DRows(), R"(<VIEW_3D><GRID_3D id="panel"/></VIEW_3D>)", load, read, write, has);
  WalkRows(Object3DRows(), R"(<VIEW_3D><COLOR_SURFACE_3D id="panel" surface_id="field"/></VIEW_3D>)", load,
           read, write, has);
  WalkRows(ViewRatioRows(), R"(<VIEW_3D id="panel"/>)", load, read, write, has);
  WalkRows(ViewpointRows(), R"(<VIEW_3D id="panel"/>)", load, read, write, has);
  WalkRows(ColorSurfaceRows(), R"(<VIEW_3D><COLOR_SURFACE_3D id="panel" surface_id="field"/></VIEW_3D>)",
           load, read, write, has);
  WalkRows(XYZCurvesRows(),
           R"(<VIEW_3D><XY_CURVES_3D id="panel" x_curve_id="sx" y_curve_id="sy"/></VIEW_3D>)", load, read,
           write, has);
  // The viewpoint is edited under the view's capture; the ratios under their own.
  for (const auto& row : ViewpointRows()) {
    SCOPED_TRACE(row.name);
    const std::string name = std::string("panel.") + row.name;
    // Each viewpoint row is referred to together with the x ratio, so both captures can be
    // compared on one viewer.
    ASSERT_TRUE(Loads("<COLOR_WIDGET refers=\"" + name + ";panel.x_ratio\"/><VIEW_3D id=\"panel\"/>"));
    Param(name.c_str())->BeginCapture();
    EXPECT_TRUE(Viewer()->GetViewpointCapture().IsCapturing());
    // The first capture has to be ended before the ratio's begins, or the viewpoint would still be
    // capturing and the check below would fail.
    Param(name.c_str())->EndCapture();
    Param("panel.x_ratio")->BeginCapture();
    EXPECT_FALSE(Viewer()->GetViewpointCapture().IsCapturing());
    Param("panel.x_ratio")->EndCapture();
  }
}

TEST_F(View3DElementsTest, APersistentViewpointIsSavedWithTheModel) {
  struct CCase {
    const char* attribute;
    bool persistent;
  };
  for (const CCase& c :
       {CCase{R"(persistent_viewpoint="true")", true}, CCase{R"(persistent_viewpoint="1")", true},
        CCase{R"(persistent_viewpoint="yes")", false}, CCase{"", false}}) {
    // Only \"true\" and \"1\" turn persistence on; \"yes\" counts as off, like an absent
    // attribute.
    SCOPED_TRACE(c.attribute);
    ASSERT_TRUE(Loads(std::string("<VIEW_3D id=\"v\" ") + c.attribute + "/>"));
    auto& saved = widget.skin.Model().GetPersistentObjects();
    for (const char* id : {"v.transform.tx", "v.transform.ty", "v.transform.tz", "v.transform.rx",
                           "v.transform.ry", "v.transform.rz"}) {
      EXPECT_EQ(saved.GetObject(id) != nullptr, c.persistent) << id;
      // This skin has no refers attribute, so a value found in the dictionary can have been
      // published for the persistence alone.
      EXPECT_EQ(Object(id) != nullptr, c.persistent) << id << ": exposed only for the persistence";
    }
    // The ratios are not part of the viewpoint, so they are not saved even when it is.
    EXPECT_EQ(saved.GetObject("v.x_ratio"), nullptr);
  }
}

TEST_F(View3DElementsTest, AScriptObjectWithoutEngineIsNotMadeAndItsEndClosesNothingElse) {
  // The load succeeds although neither script object is made: the missing engine is logged once
  // for each of them and does not fail the skin.
  ASSERT_TRUE(Loads(R"(<VIEW_3D><GRID_3D><GL_OBJECT_3D render_script="draw();"/><GRID_3D/></GRID_3D>
<GL_OBJECT_3D render_script="draw();"/><GRID_3D/></VIEW_3D>)"));
  EXPECT_EQ(log.Count("error no script engine available, cannot use script."), 2);
  const auto& scene = Scene();
  ASSERT_EQ(scene.size(), 2u) << "the second grid stays at the root";
  // The first script object sits inside a grid. If its end closed that grid, the grid after it
  // would land at the root, giving a scene of three and an outer grid without children.
  EXPECT_EQ(dynamic_cast<C3DObjectBase*>(scene[0])->GetChildren().size(), 1u);
}

// Adds a fake engine factory to the model, so scripts are recorded instead of run. The tests read
// what was compiled, and in which order, from the last engine made.
class GLObjectWithEngineTest : public View3DElementsTest {
 protected:
  GLObjectWithEngineTest() { widget.skin.Model().SetScriptEngineFactory(&engines); }
  CFakeEngineFactory engines;
};

TEST_F(GLObjectWithEngineTest, TheRenderScriptIsCompiledWhereItStandsAndInvalidateRedraws) {
  // The CANVAS before it makes the engine this element uses.
  ASSERT_TRUE(Loads(R"(<COLOR_WIDGET refers="o.Invalidate;o.opacity"/><CANVAS render_script="c();"/>
<VIEW_3D><GL_OBJECT_3D id="o" render_script="draw();" requires="gain" x_position="0.5"/></VIEW_3D>)"));
  ASSERT_NE(engines.last, nullptr);
  CFakeEngine& engine = *engines.last;
  // The canvas comes first in the skin and so compiles first; index 1 is the 3D object's script,
  // named after the element's id.
  ASSERT_EQ(engine.compiled.size(), 2u);
  EXPECT_EQ(engine.compiled[1].code, "draw();");
  EXPECT_EQ(engine.compiled[1].name, "o");
  EXPECT_EQ(engine.compiled[1].path, path);
  // The model takes up several lines before the element, so a line break added to kModel or to the
  // text around it changes this number.
  EXPECT_EQ(engine.compiled[1].line, 5) << "the element's line minus 1";
  EXPECT_EQ(engine.namespaces.back(), "OpenGL");
  const auto& scene = Scene();
  ASSERT_EQ(scene.size(), 1u);
  auto* object = dynamic_cast<C3DGLScriptObject*>(scene[0]);
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(object->HasCallback());
  EXPECT_FLOAT_EQ(object->GetPositionX(), 0.5f);
  EXPECT_NE(Param("o.opacity"), nullptr);

  int changes = 0;
  GUI::Testing::CLambdaCommand counter([&] { ++changes; });
  Viewer()->GetRoot().GetChangedEvents().AddListener(&counter);
  // The cast is right only because the interface asked for by id is the one cast to.
  auto* invalidate = static_cast<DataModel::Objects::IConstAction*>(
      Object("o.Invalidate")->GetInterface(DataModel::Objects::IConstAction::InterfaceId));
  ASSERT_NE(invalidate, nullptr);
  EXPECT_STREQ(invalidate->GetInfo().GetName(), "Invalidate");
  invalidate->Execute();
  EXPECT_EQ(changes, 1) << "the viewer hears the object's change";
  object->SetVisible(false);
  // Hiding is itself a change that the root hears, so the count is set back before the action runs
  // on the hidden object.
  changes = 0;
  invalidate->Execute();
  EXPECT_EQ(changes, 0) << "a hidden object asks for nothing";
  // counter is a local while the viewer lives on in the fixture, so it is removed before the test
  // ends.
  Viewer()->GetRoot().GetChangedEvents().RemoveListener(&counter);

  // The object outlives the model's scripts: it stays in the scene and must answer HasCallback
  // without them.
  widget.skin.Model().Disconnect();
  EXPECT_FALSE(object->HasCallback()) << "the model's script goes, the object keeps no pointer to it";
}

TEST_F(GLObjectWithEngineTest, TheElementMakesNoEngineWhereACanvasWould) {
  // The 3D object comes before the canvas here, when no engine has been made yet. It is left out
  // with a logged error, while the load succeeds and the canvas's script is the only one compiled.
  ASSERT_TRUE(
      Loads(R"(<VIEW_3D><GL_OBJECT_3D render_script="draw();"/></VIEW_3D><CANVAS render_script="c();"/>)"));
  EXPECT_EQ(log.Count("error no script engine available, cannot use script."), 1);
  EXPECT_TRUE(Scene().empty());
  ASSERT_NE(engines.last, nullptr) << "the canvas after it has the engine made";
  ASSERT_EQ(engines.last->compiled.size(), 1u);
  EXPECT_EQ(engines.last->compiled[0].code, "c();");
}

TEST_F(GLObjectWithEngineTest, AnEmptyRenderScriptFailsTheElementOnly) {
  // The canvas loads without error on its own, so the failure of the next load comes from the
  // empty script.
  ASSERT_TRUE(Loads(R"(<CANVAS render_script="c();"/>)"));
  EXPECT_FALSE(
      Load(R"(<CANVAS render_script="c();"/><VIEW_3D><GL_OBJECT_3D render_script=""/><GRID_3D/></VIEW_3D>
<COLOR_WIDGET id="after"/>)"));
  EXPECT_EQ(log.Count("error render_script attribute is empty"), 1);
  // The object with the empty script is not made, but its viewer is, and so are the grid beside it
  // and the widget after it.
  ASSERT_EQ(Scene().size(), 1u);
  EXPECT_NE(dynamic_cast<C3DGrid*>(Scene()[0]), nullptr);
  EXPECT_EQ(color.created, 1);
}

}  // namespace
}  // namespace SkinUITest
