/*
 * Builds the skin's 3D scenes and ties their attributes to the model. Each row of g_elements pairs
 * a tag with a C3DElement, which checks where the element stands and forwards to a Begin function.
 * These functions share the handler's 3D stack: the viewer pushes its root, and an object joins
 * the entry on top, then is the top itself until End pops it. Attributes set the starting state
 * first; the row tables near the end then publish the same state under the element's id. Script
 * objects also take a callback that the model owns and the scene only borrows.
 */
#include "widgets/opengl/View3DElements.h"

#include <climits>
#include <cmath>
#include <memory>

#include "appengine/skinui/attributes/SkinUIAttributes.h"
#include "appengine/skinui/attributes/WidgetPropertyExposure.h"
#include "appengine/skinui/elements/TextAttributes.h"
#include "appengine/skinui/load/SkinUIElementTables.h"
#include "core/Ownership.h"
#include "datamodel/Action.h"
#include "datamodel/StringInfo.h"
#include "widgets/controls/elements/ControlElementReaders.h"
#include "widgets/opengl/ColorSurface3D.h"
#include "widgets/opengl/Curves3D.h"
#include "widgets/opengl/ScriptObject3D.h"

namespace Wexel::DataModel::GUIWidgets {

using GUI::OpenGL::C3DCompositeObject;
using GUI::OpenGL::C3DGLScriptObject;
using GUI::OpenGL::CGUI3DObjectViewer;
using GUI::OpenGL::COpenGLWidget;
using GUI::OpenGL::I3DObject;
using Objects::CParamInfo;

namespace {

using namespace ElementReaders;
using AppEngine::RealOr;

// An object of the scene that the handler can also keep on its 3D stack.
template <class T>
class TSkin3D : public T, public AppEngine::ISkin3DObject {
 public:
  using T::T;
};

// The fallback is a packed colour number that takes the same path through ReadColor and ToRGB as a
// colour given in the skin.
Graphics::CRGBColor ColorOr(const A& a, const char* name, std::uint32_t fallback) {
  return AppEngine::SkinUI::ToRGB(AppEngine::SkinUI::ReadColor(a.GetAttribute(name), fallback));
}

// Reported by C3DElement::Begin, which stops the element before its Begin function runs.
const char* const kOutsideViewer = "Cannot create 3D Object outside of a 3D Viewer";

// The object goes into the current container and becomes the container of what follows.
template <class T>
T* Add3DObject(H& h, T* object) {
  // The current container is dereferenced unchecked; C3DElement::Begin has already refused an
  // object element without one. The child must be added before the push, since afterwards the
  // current container would be the object itself.
  Get3DObject(h.GetCurrent3DContainer())->AddChild(object);
  h.Push3DObject(object);
  return object;
}

// ---- VIEW_3D

bool ExposeGLText(AppEngine::CSkinModelFactory& f, CGUI3DObjectViewer& viewer, const std::string& id,
                  const char* name, const char* (CGUI3DObjectViewer::*get)() const noexcept) {
  // For id "view" and name "vendor" the model gets a constant string "view.vendor".
  const std::string subId = id + "." + name;
  // Nothing in the skin refers to this name, so leaving it out counts as success.
  if (!f.IsRequired(subId.c_str())) return true;
  using Wrapper =
      TConstCaptureValueWrapper<CGUI3DObjectViewer, IConstStringInfo, Objects::CStringInfo, const char*>;
  // The wrapper is given a getter, not the text: the viewer's strings start empty, and the getter
  // returns what they hold at the time of the call.
  auto* wrapper = new Wrapper(&viewer, [get](CGUI3DObjectViewer& v) { return (v.*get)(); });
  wrapper->GetInfoObject().Assign(Objects::CStringInfo(subId.c_str()));
  return f.GetSkinModel()->AddConstString(subId.c_str(), wrapper, &f.GetRequiredObjects(), 1);
}

// Publishes the viewer's ratios, viewpoint and OpenGL strings under its id. Without an id there is
// no name to publish under, which is no error.
bool ExposeView(H& h, CGUI3DObjectViewer& viewer, const A& a) {
  const char* id = a.GetAttribute("id");
  if (!id || !*id) return true;
  AppEngine::CSkinModelFactory& f = h.GetModelFactory();
  COpenGLWidget& view = viewer;
  bool ok = AppEngine::SkinUI::ExposeProperties(f, view, a, ViewRatioRows());
  // Edits of the viewpoint count as the skin's.
  h.GetHost().AddCaptureSource(&viewer.GetViewpointCapture());
  // The call stands before "&& ok" here and below so that it runs even after a failure; the other
  // way round, the first failure would keep the later properties from being published.
  ok = AppEngine::SkinUI::ExposeProperties(f, view, a, ViewpointRows()) && ok;
  // Marks all six names of the viewpoint table, "view.transform.rx" to "view.transform.tz" for id
  // "view". The ratios are not marked.
  if (AppEngine::SkinUI::IsTrue(a.GetAttribute("persistent_viewpoint"))) {
    for (const auto& row : ViewpointRows()) f.MarkPersistent((std::string(id) + "." + row.name).c_str());
  }
  ok = ExposeGLText(f, viewer, id, "vendor", &CGUI3DObjectViewer::GetGLVendor) && ok;
  ok = ExposeGLText(f, viewer, id, "renderer", &CGUI3DObjectViewer::GetGLRenderer) && ok;
  return ExposeGLText(f, viewer, id, "version", &CGUI3DObjectViewer::GetGLVersion) && ok;
}

// Builds the viewer in a fixed order: ratios and default viewpoint, ResetView, size, published
// properties, and last the placement in the layout. C3DElement::End undoes the 3D stack entry, the
// placement and the scope.
bool BeginView3D(H& h, const A& a) {
  h.OpenElementScope(a, false);
  // A non-null container means that an enclosing viewer is still open, as each viewer pushes its
  // root and pops it only in End.
  if (h.GetCurrent3DContainer()) {
    h.Error("Cannot instantiate a 3D viewer within another");
    return false;
  }
  auto* root = new TSkin3D<C3DCompositeObject>();
  auto* viewer = new CGUI3DObjectViewer(root);
  // The root goes on the stack, not the viewer: the elements inside add themselves to it through
  // Add3DObject.
  h.Push3DObject(root);
  viewer->SetScaleX(static_cast<float>(RealOr(a.GetAttribute("x_ratio"), 1)));
  viewer->SetScaleY(static_cast<float>(RealOr(a.GetAttribute("y_ratio"), 1)));
  viewer->SetScaleZ(static_cast<float>(RealOr(a.GetAttribute("z_ratio"), 1)));
  // These set only the defaults of the viewpoint. Without attributes the scene is unrotated and
  // moved by -2 along z.
  viewer->SetDefaultTranslateX(static_cast<float>(RealOr(a.GetAttribute("transform.tx"), 0)));
  viewer->SetDefaultTranslateY(static_cast<float>(RealOr(a.GetAttribute("transform.ty"), 0)));
  viewer->SetDefaultTranslateZ(static_cast<float>(RealOr(a.GetAttribute("transform.tz"), -2)));
  viewer->SetDefaultRotateX(static_cast<float>(RealOr(a.GetAttribute("transform.rx"), 0)));
  viewer->SetDefaultRotateY(static_cast<float>(RealOr(a.GetAttribute("transform.ry"), 0)));
  viewer->SetDefaultRotateZ(static_cast<float>(RealOr(a.GetAttribute("transform.rz"), 0)));
  // Has to follow the six defaults above, since it is what puts the view at them; called earlier,
  // it would miss the skin's values.
  viewer->ResetView();
  const double scale = h.GetPixelScale();
  // -1 stands for a size that was not given. The device size then starts at 0 through std::max,
  // and the test against -1 in the placement call below tells the layout which of the two sizes is
  // open.
  const double width = RealOr(a.GetAttribute("width"), -1);
  const double height = RealOr(a.GetAttribute("height"), -1);
  const Core::C2DSize size{H::ToDevicePixels(std::max(width, 0.0), scale),
                           H::ToDevicePixels(std::max(height, 0.0), scale)};
  viewer->SetSize(size);
  // Kept apart from the return value so that a property that could not be published still leaves
  // the viewer placed; the failure is reported at the end.
  const bool exposed = ExposeView(h, *viewer, a);
  viewer->SetMouseSensitive(true);
  h.GetHost().AddWidget(viewer);
  return h.PlaceNativeWidget(viewer, viewer, nullptr, a, size, width == -1, height == -1, true) && exposed;
}

// ---- The objects

bool BeginGrid3D(H& h, const A& a) {
  // Each axis reads its own set of attributes, told apart by prefix: pass 0 pairs the x
  // configuration with "x_", pass 1 y with "y_", pass 2 z with "z_". The two arrays must keep the
  // same order.
  auto* grid = Add3DObject(h, new TSkin3D<C3DGrid>());
  AppEngine::CSkinModelFactory& f = h.GetModelFactory();
  bool ok = Read3DObjectAttributes(f, *grid, a);
  Controls::CParamViewerConfig* axes[] = {&grid->GetXConfig(), &grid->GetYConfig(), &grid->GetZConfig()};
  const char* prefixes[] = {"x_", "y_", "z_"};
  for (int i = 0; i < 3; ++i) {
    // ReadValueMapping comes first so that a bad x axis does not keep y and z from being read.
    ok = ReadValueMapping(f, *axes[i], a, prefixes[i]) && ok;
    BindParamInfo(h, *axes[i], a, prefixes[i]);
  }
  return ok;
}

// "points" 0 and "wireframe" 1 are the only other styles.
int ReadDrawStyle(const char* text) {
  // The result is also the number that ColorSurfaceRows publishes, where "points;wireframe;solid"
  // are 0, 1 and 2. Text that is neither of the first two gives solid.
  if (Equals(text, "points")) return C3DColorSurface::Points;
  if (Equals(text, "wireframe")) return C3DColorSurface::Wireframe;
  return C3DColorSurface::Solid;
}

// The surface's data and its three value mappings belong to the inner surface viewer; colours and
// draw style belong to the 3D object itself.
bool BeginColorSurface3D(H& h, const A& a) {
  auto* surface = Add3DObject(h, new TSkin3D<C3DColorSurface>());
  AppEngine::CSkinModelFactory& f = h.GetModelFactory();
  bool ok = Read3DObjectAttributes(f, *surface, a);
  Controls::CSurfaceViewer& viewer = surface->GetSurfaceViewer();
  BindSurfaceViewer(h, viewer, a, "surface_id", "");
  ok = ReadValueMapping(f, viewer.GetXConfig(), a, "x_") && ok;
  ok = ReadValueMapping(f, viewer.GetYConfig(), a, "y_") && ok;
  ok = ReadValueMapping(f, viewer.GetZConfig(), a, "z_") && ok;
  // Without attributes the colours run from black for low to white for high.
  surface->SetLowColor(ColorOr(a, "low_color", 0x000000));
  surface->SetHighColor(ColorOr(a, "high_color", 0xFFFFFF));
  surface->SetDrawStyle(ReadDrawStyle(a.GetAttribute("draw_style")));
  // The row table is typed on C3DColorSurface, so the object is passed as that base and not as its
  // TSkin3D type.
  C3DColorSurface& target = *surface;
  return AppEngine::SkinUI::ExposeProperties(f, target, a, ColorSurfaceRows()) && ok;
}

// One 3D object fed by two bound curves: "x_curve_id" names the source of one and "y_curve_id"
// that of the other, while prefixes "x_curve." and "y_curve." keep their value attributes apart.
bool BeginXYCurves3D(H& h, const A& a) {
  auto* curves = Add3DObject(h, new TSkin3D<C3DXYZCurves>());
  AppEngine::CSkinModelFactory& f = h.GetModelFactory();
  bool ok = Read3DObjectAttributes(f, *curves, a);
  BindCurveViewer(h, curves->GetXCurve(), a, "curve_id", "x_");
  BindCurveViewer(h, curves->GetYCurve(), a, "curve_id", "y_");
  ok = ReadXYValueAttributes(f, curves->GetXCurve(), a, "x_curve.") && ok;
  ok = ReadXYValueAttributes(f, curves->GetYCurve(), a, "y_curve.") && ok;
  // A curve without a colour of its own takes the text colour in force at this point of the skin.
  curves->SetColor(ColorOr(a, "color", h.GetCurrentTextColor()));
  curves->SetPositionsCount(IntOr(a.GetAttribute("positions_count"), 1024));
  C3DXYZCurves& target = *curves;
  return AppEngine::SkinUI::ExposeProperties(f, target, a, XYZCurvesRows()) && ok;
}

// The script's command, run with the viewer's context current.
class CScriptRenderFunction : public GUI::OpenGL::I3DRenderCallback {
 public:
  // Takes ownership of the command, which is destroyed with this function.
  explicit CScriptRenderFunction(Core::ICommand* command) : m_command(command) {}
  void Render() override { m_command->Execute(); }

 private:
  std::unique_ptr<Core::ICommand> m_command;
};

// The action behind "id.Invalidate". It ends in NotifyWhenVisible, so running it while the object
// is hidden asks for no redraw.
class CInvalidateObject : public Core::ICommand {
 public:
  explicit CInvalidateObject(C3DGLScriptObject& object) noexcept : m_object(object) {}
  void Execute() override { m_object.Invalidate(); }

 private:
  // Not owned; the object must still exist whenever the action runs.
  C3DGLScriptObject& m_object;
};

// The function the engine made from render_script, kept by the model; null when none.
CScriptRenderFunction* CompileRenderScript(H& h, AppEngine::IAppScriptEngine& engine, const char* script,
                                           const char* id) {
  AppEngine::CSkinModelFactory& f = h.GetModelFactory();
  // A prototype build compiles nothing. The caller then makes its object with a null callback,
  // which draws nothing.
  if (f.IsPrototypeBuild()) return nullptr;
  AppEngine::CSkinParser& parser = h.GetParser();
  // The id, file and line give the engine a place to name in its messages. The line goes in one
  // lower than the parser's: 12 becomes 11.
  Core::ICommand* command = engine.CompileCommand(script, id ? id : "", parser.GetCurrentFile(),
                                                  parser.GetCurrentLine() - 1, f.GetMessageLog());
  if (!command) return nullptr;
  auto* function = new CScriptRenderFunction(command);
  // Hands the function to the model, so the pointer returned below is only borrowed and is valid
  // no longer than the model keeps it.
  f.GetSkinModel()->AddOwnedObject(new CoreUtilities::TDestroyAdapter<CScriptRenderFunction>(function));
  return function;
}

// Ends in one of three ways: without an engine it logs an error but lets the load go on, without a
// script it fails, and with a script that does not compile it still adds an object, one that draws
// nothing.
bool BeginGLObject3D(H& h, const A& a) {
  AppEngine::CSkinModelFactory& f = h.GetModelFactory();
  // Only an engine the skin already has: this element makes none.
  AppEngine::ISkinModel* owner = f.GetParentModel() ? f.GetParentModel() : f.GetSkinModel();
  // A model with a parent uses the parent's engine, though the function, the action and the
  // disconnect entry below go to the model being built.
  AppEngine::IAppScriptEngine* engine = owner->GetScriptEngine();
  if (!engine) {
    h.Error("no script engine available, cannot use script.");
    return true;
  }
  const char* script = a.GetAttribute("render_script");
  if (!script || !*script) {
    h.Error("render_script attribute is empty");
    return false;
  }
  // With a pre-parse pass this is already done, as C3DElement::PreParse passes script elements to
  // PreParseRequires. Otherwise the "requires" names are collected here, before the script is
  // compiled.
  if (!f.IsPreParsed() && f.GetExposedObjects())
    f.AddIdentifierList(a.GetAttribute("requires"), f.GetExposedObjects());
  // Asked for before the compile, so that the script can use the OpenGL names.
  engine->RequireNamespace("OpenGL", f.GetMessageLog());
  const char* id = a.GetAttribute("id");
  CScriptRenderFunction* function = CompileRenderScript(h, *engine, script, id);
  auto* object = Add3DObject(h, new TSkin3D<C3DGLScriptObject>(function));
  const bool ok = Read3DObjectAttributes(f, *object, a);
  // The function goes with the model, which may go first.
  if (function) f.GetSkinModel()->AddDisconnectable(object, 0);
  if (!id || !*id) return ok;
  const std::string name = std::string(id) + ".Invalidate";
  // The action is made only when the skin refers to it; for id "mesh" the name is
  // "mesh.Invalidate".
  if (!f.IsRequired(name.c_str())) return ok;
  auto* action = new Objects::CAction(new CInvalidateObject(*object), 1);
  action->GetActionInfo().SetName("Invalidate");
  return f.GetSkinModel()->AddAction(name.c_str(), action, &f.GetRequiredObjects(), 1) && ok;
}

// ---- The vocabulary

using Begin3D = bool (*)(H&, const A&);

// Adapts a plain Begin function to the handler's element interface. It keeps nothing about the
// element being read, because one instance serves each occurrence of its tag, nested ones
// included; what differs per occurrence lives on the handler's stacks.
class C3DElement : public AppEngine::ISkinCustomElement {
 public:
  enum Kind { kView, kObject, kScript };
  C3DElement(Begin3D begin, Kind kind, std::vector<const char*> ids)
      : m_begin(begin), m_kind(kind), m_ids(std::move(ids)) {}

  bool PreParse(H& h, const A& a) override {
    // Declares the objects named by these attributes as required, so that they are known before
    // the build pass binds to them.
    for (const char* id : m_ids) h.GetModelFactory().RequireAttribute(a, id);
    if (m_kind == kView) return AppEngine::SkinUI::PreParseView3D(h, a);
    if (m_kind == kScript) return AppEngine::SkinUI::PreParseRequires(h, a, false);
    return true;
  }
  bool Begin(H& h, const A& a) override {
    // Only objects need an enclosing viewer. For a view the rule is the reverse, and BeginView3D
    // checks it.
    if (m_kind != kView && !h.GetCurrent3DContainer()) {
      h.Error(kOutsideViewer);
      return false;
    }
    return m_begin(h, a);
  }
  // Pops only what Begin pushed: the handler's frame bounds each pop.
  bool End(H& h) override {
    h.Pop3DObject();
    // Objects push a 3D entry and nothing else. Only a view also opened a scope and a placement,
    // which are popped in reverse order.
    if (m_kind != kView) return true;
    h.PopPlacement();
    h.PopStyleAndCell();
    return true;
  }

 private:
  Begin3D m_begin;
  Kind m_kind;
  // Names of attributes whose values are ids of model objects, not the ids themselves.
  std::vector<const char*> m_ids;
};

struct C3DElementRow {
  const char* name;
  C3DElement element;
};

// Not const, and never copied: AddOpenGLElements hands out pointers to the elements in this array,
// which lasts as long as the program.
C3DElementRow g_elements[] = {
    {"VIEW_3D", {&BeginView3D, C3DElement::kView, {}}},
    {"GRID_3D",
     {&BeginGrid3D, C3DElement::kObject, {"x_param_info_id", "y_param_info_id", "z_param_info_id"}}},
    {"COLOR_SURFACE_3D", {&BeginColorSurface3D, C3DElement::kObject, {"surface_id"}}},
    {"XY_CURVES_3D", {&BeginXYCurves3D, C3DElement::kObject, {"x_curve_id", "y_curve_id"}}},
    {"GL_OBJECT_3D", {&BeginGLObject3D, C3DElement::kScript, {}}},
};

}  // namespace

// A cast across two unrelated bases: TSkin3D joins them, so the entry's dynamic type leads from
// one to the other. Null gives null, and so does an entry that is no I3DObject.
GUI::OpenGL::I3DObject* Get3DObject(AppEngine::ISkin3DObject* entry) {
  return dynamic_cast<I3DObject*>(entry);
}

// Shared by the object elements. Without attributes an object is opaque, visible and at the
// origin. The position is set here only; Object3DRows publishes opacity and visibility but no
// position.
bool Read3DObjectAttributes(AppEngine::CSkinModelFactory& f, I3DObject& object, const A& a) {
  object.SetOpacity(static_cast<float>(RealOr(a.GetAttribute("opacity"), 1)));
  object.SetVisible(!AppEngine::IsNegated(a.GetAttribute("visible")));
  object.SetPosition(static_cast<float>(RealOr(a.GetAttribute("x_position"), 0)),
                     static_cast<float>(RealOr(a.GetAttribute("y_position"), 0)),
                     static_cast<float>(RealOr(a.GetAttribute("z_position"), 0)));
  return AppEngine::SkinUI::ExposeProperties(f, object, a, Object3DRows());
}

namespace {

using AppEngine::SkinUI::EPropertyKind;
using AppEngine::SkinUI::EValueText;
constexpr EPropertyKind RW = EPropertyKind::kParam;
constexpr EValueText kNoText = EValueText::kNone;
constexpr EValueText kList = EValueText::kList;

Core::IEventProvider* TranslateX(COpenGLWidget& v) { return &v.GetTranslateXEvents(); }
Core::IEventProvider* TranslateY(COpenGLWidget& v) { return &v.GetTranslateYEvents(); }
Core::IEventProvider* TranslateZ(COpenGLWidget& v) { return &v.GetTranslateZEvents(); }
Core::IEventProvider* RotateX(COpenGLWidget& v) { return &v.GetRotateXEvents(); }
Core::IEventProvider* RotateY(COpenGLWidget& v) { return &v.GetRotateYEvents(); }
Core::IEventProvider* RotateZ(COpenGLWidget& v) { return &v.GetRotateZEvents(); }
// The rows of ViewpointRows all return this one capture, so edits of different angles and
// translations count as edits of the same thing. ExposeView registers it with the host.
Core::ICapture* Viewpoint(COpenGLWidget& v) { return &v.GetViewpointCapture(); }
float ToFloat(double v) { return static_cast<float>(v); }

}  // namespace

// Like the tables below, built on the first call and then shared, so the returned reference stays
// valid and the rows must not depend on one particular object.
const std::vector<TPropertyRow<I3DObject>>& Object3DRows() {
  using O = I3DObject;
  static const std::vector<TPropertyRow<O>> rows = {
      {"opacity", RW, nullptr, kReal, 0, 1, kNoText, nullptr, false,
       [](O& o) { return double(o.GetOpacity()); },
       [](O& o, double v) {
         // A value that is not a number is dropped and the object keeps its last opacity.
         if (!std::isnan(v)) o.SetOpacity(ToFloat(v));
       }},
      {"visible", RW, nullptr, kBoolean, 0, 1, kList, "false;true", false,
       [](O& o) { return o.IsVisible() ? 1.0 : 0.0; },
       [](O& o, double v) { o.SetVisible(ConvertNumberTo<bool>(v)); }},
  };
  return rows;
}

// Each ratio is published with the range 0 to 1, and 1 is also what BeginView3D sets when the
// attribute is missing.
const std::vector<TPropertyRow<COpenGLWidget>>& ViewRatioRows() {
  using W = COpenGLWidget;
  static const std::vector<TPropertyRow<W>> rows = {
      {"x_ratio", RW, nullptr, kReal, 0, 1, kNoText, nullptr, false,
       [](W& w) { return double(w.GetScaleX()); }, [](W& w, double v) { w.SetScaleX(ToFloat(v)); }},
      {"y_ratio", RW, nullptr, kReal, 0, 1, kNoText, nullptr, false,
       [](W& w) { return double(w.GetScaleY()); }, [](W& w, double v) { w.SetScaleY(ToFloat(v)); }},
      {"z_ratio", RW, nullptr, kReal, 0, 1, kNoText, nullptr, false,
       [](W& w) { return double(w.GetScaleZ()); }, [](W& w, double v) { w.SetScaleZ(ToFloat(v)); }},
  };
  return rows;
}

// Each row also names its own event source, so a rotation about x signals "transform.rx" alone,
// while the capture is common to the table.
const std::vector<TPropertyRow<COpenGLWidget>>& ViewpointRows() {
  using W = COpenGLWidget;
  // The angles first, then the translations, whose range the element's attributes can change.
  static const std::vector<TPropertyRow<W>> rows = {
      {"transform.rx", RW, nullptr, kReal, -180, 180, kNoText, nullptr, false,
       [](W& w) { return double(w.GetRotateX()); }, [](W& w, double v) { w.SetRotateX(ToFloat(v)); },
       &RotateX, nullptr, false, 0, nullptr, &Viewpoint},
      {"transform.ry", RW, nullptr, kReal, -180, 180, kNoText, nullptr, false,
       [](W& w) { return double(w.GetRotateY()); }, [](W& w, double v) { w.SetRotateY(ToFloat(v)); },
       &RotateY, nullptr, false, 0, nullptr, &Viewpoint},
      {"transform.rz", RW, nullptr, kReal, -180, 180, kNoText, nullptr, false,
       [](W& w) { return double(w.GetRotateZ()); }, [](W& w, double v) { w.SetRotateZ(ToFloat(v)); },
       &RotateZ, nullptr, false, 0, nullptr, &Viewpoint},
      {"transform.tx", RW, nullptr, kReal, -10, 10, kNoText, nullptr, true,
       [](W& w) { return double(w.GetTranslateX()); }, [](W& w, double v) { w.SetTranslateX(ToFloat(v)); },
       &TranslateX, nullptr, false, 0, nullptr, &Viewpoint},
      {"transform.ty", RW, nullptr, kReal, -10, 10, kNoText, nullptr, true,
       [](W& w) { return double(w.GetTranslateY()); }, [](W& w, double v) { w.SetTranslateY(ToFloat(v)); },
       &TranslateY, nullptr, false, 0, nullptr, &Viewpoint},
      {"transform.tz", RW, nullptr, kReal, -20, 0, kNoText, nullptr, true,
       [](W& w) { return double(w.GetTranslateZ()); }, [](W& w, double v) { w.SetTranslateZ(ToFloat(v)); },
       &TranslateZ, nullptr, false, 0, nullptr, &Viewpoint},
  };
  return rows;
}

// The order of the list texts must follow the numbers of the styles: a value of 1 reads as
// "wireframe" and must be the Wireframe that ReadDrawStyle returns.
const std::vector<TPropertyRow<C3DColorSurface>>& ColorSurfaceRows() {
  using S = C3DColorSurface;
  // Every style the attribute gives, "points" too, so that reading and writing it back keeps it.
  static const std::vector<TPropertyRow<S>> rows = {
      {"draw_style", RW, nullptr, kInteger, 0, 2, kList, "points;wireframe;solid", false,
       [](S& s) { return double(s.GetDrawStyle()); },
       [](S& s, double v) { s.SetDrawStyle(ConvertNumberTo<int>(v)); }},
  };
  return rows;
}

const std::vector<TPropertyRow<C3DXYZCurves>>& XYZCurvesRows() {
  using C = C3DXYZCurves;
  // The upper bound is the largest 32-bit int, so a value within the range fits the conversion to
  // int in the setter.
  static const std::vector<TPropertyRow<C>> rows = {
      {"positions_count", RW, nullptr, kInteger, 0, 2147483647.0, kNoText, nullptr, true,
       [](C& c) { return double(c.GetPositionsCount()); },
       [](C& c, double v) { c.SetPositionsCount(ConvertNumberTo<int>(v)); }},
  };
  return rows;
}

void AddOpenGLElements(AppEngine::CSkinUIElementsHandler& handler) {
  // The loop variable must be a reference: the handler receives the element's address, and that of
  // a copy would be dead after the pass.
  for (C3DElementRow& row : g_elements) handler.AddCustomElement(row.name, &row.element);
}

}  // namespace Wexel::DataModel::GUIWidgets
