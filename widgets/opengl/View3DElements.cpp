#include "widgets/opengl/View3DElements.h"

#include <climits>
#include <memory>

#include "appengine/skinui/SkinUIAttributes.h"
#include "appengine/skinui/TextAttributes.h"
#include "appengine/skinui/WidgetProperties.h"
#include "core/Ownership.h"
#include "datamodel/Action.h"
#include "datamodel/StringInfo.h"
#include "widgets/controls/ControlElementReaders.h"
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

Graphics::CRGBColor ColorOr(const A& a, const char* name, std::uint32_t fallback) {
  return AppEngine::SkinUI::ToRGB(AppEngine::SkinUI::ReadColor(a.GetAttribute(name), fallback));
}

const char* const kOutsideViewer = "Cannot create 3D Object outside of a 3D Viewer";

// The object goes into the current container and becomes the container of what follows.
template <class T>
T* Add3DObject(H& h, T* object) {
  Get3DObject(h.GetCurrent3DContainer())->AddChild(object);
  h.Push3DObject(object);
  return object;
}

// id.<name> over a number of the target when the skin refers to it.
template <class T, class TProp>
bool ExposeNumber(AppEngine::CSkinModelFactory& f, T& target, const A& a, const char* name, CParamInfo info,
                  bool range, std::function<TProp(T&)> get, std::function<void(T&, TProp)> set,
                  Core::IEventProvider* changed = nullptr, Core::ICapture* capture = nullptr) {
  const char* id = a.GetAttribute("id");
  if (!id || !*id) return true;
  const std::string subId = std::string(id) + "." + name;
  if (!f.IsRequired(subId.c_str())) return true;
  info.SetName(subId.c_str());
  const bool read =
      range ? f.ReadSubObjectRangeAttributes(info, a, name) : f.ReadSubObjectInfoAttributes(info, a, name);
  auto* setting =
      new AppEngine::TSetting<T, TProp>(&target, std::move(get), std::move(set), changed, capture);
  setting->GetInfoObject().CopyFrom(info);
  return f.GetSkinModel()->AddParam(subId.c_str(), setting, &f.GetRequiredObjects(), 1) && read;
}

// ---- VIEW_3D

struct CViewValue {
  const char* name;
  double min, max;
  bool range;
  float (COpenGLWidget::*get)() const noexcept;
  void (COpenGLWidget::*set)(float);
  Core::IEventProvider& (COpenGLWidget::*events)() noexcept;
};

using V = COpenGLWidget;
// In the order they are exposed: ratios, rotations, translations.
const CViewValue kRatios[] = {
    {"x_ratio", 0, 1, false, &V::GetScaleX, &V::SetScaleX, nullptr},
    {"y_ratio", 0, 1, false, &V::GetScaleY, &V::SetScaleY, nullptr},
    {"z_ratio", 0, 1, false, &V::GetScaleZ, &V::SetScaleZ, nullptr},
};
const CViewValue kViewpoint[] = {
    {"transform.rx", -180, 180, false, &V::GetRotateX, &V::SetRotateX, &V::GetRotateXEvents},
    {"transform.ry", -180, 180, false, &V::GetRotateY, &V::SetRotateY, &V::GetRotateYEvents},
    {"transform.rz", -180, 180, false, &V::GetRotateZ, &V::SetRotateZ, &V::GetRotateZEvents},
    {"transform.tx", -10, 10, true, &V::GetTranslateX, &V::SetTranslateX, &V::GetTranslateXEvents},
    {"transform.ty", -10, 10, true, &V::GetTranslateY, &V::SetTranslateY, &V::GetTranslateYEvents},
    {"transform.tz", -20, 0, true, &V::GetTranslateZ, &V::SetTranslateZ, &V::GetTranslateZEvents},
};

bool ExposeViewValue(AppEngine::CSkinModelFactory& f, CGUI3DObjectViewer& viewer, const A& a,
                     const CViewValue& v, bool persistent) {
  const auto get = v.get;
  const auto set = v.set;
  Core::IEventProvider* events = v.events ? &(viewer.*v.events)() : nullptr;
  Core::ICapture* capture = v.events ? &viewer.GetViewpointCapture() : nullptr;
  const bool ok = ExposeNumber<COpenGLWidget, float>(
      f, viewer, a, v.name, CParamInfo(kReal, v.min, v.max, (viewer.*get)()), v.range,
      [get](COpenGLWidget& w) { return (w.*get)(); }, [set](COpenGLWidget& w, float x) { (w.*set)(x); },
      events, capture);
  if (persistent) f.MarkPersistent((std::string(a.GetAttribute("id")) + "." + v.name).c_str());
  return ok;
}

bool ExposeGLText(AppEngine::CSkinModelFactory& f, CGUI3DObjectViewer& viewer, const std::string& id,
                  const char* name, const char* (CGUI3DObjectViewer::*get)() const noexcept) {
  const std::string subId = id + "." + name;
  if (!f.IsRequired(subId.c_str())) return true;
  using Wrapper =
      TConstCaptureValueWrapper<CGUI3DObjectViewer, IConstStringInfo, Objects::CStringInfo, const char*>;
  auto* wrapper = new Wrapper(&viewer, [get](CGUI3DObjectViewer& v) { return (v.*get)(); });
  wrapper->GetInfoObject().Assign(Objects::CStringInfo(subId.c_str()));
  return f.GetSkinModel()->AddConstString(subId.c_str(), wrapper, &f.GetRequiredObjects(), 1);
}

bool ExposeView(H& h, CGUI3DObjectViewer& viewer, const A& a) {
  const char* id = a.GetAttribute("id");
  if (!id || !*id) return true;
  AppEngine::CSkinModelFactory& f = h.GetModelFactory();
  bool ok = true;
  for (const CViewValue& v : kRatios) ok = ExposeViewValue(f, viewer, a, v, false) && ok;
  // Edits of the viewpoint count as the skin's.
  h.GetHost().AddCaptureSource(&viewer.GetViewpointCapture());
  const bool persistent = AppEngine::SkinUI::IsTrue(a.GetAttribute("persistent_viewpoint"));
  for (const CViewValue& v : kViewpoint) ok = ExposeViewValue(f, viewer, a, v, persistent) && ok;
  ok = ExposeGLText(f, viewer, id, "vendor", &CGUI3DObjectViewer::GetGLVendor) && ok;
  ok = ExposeGLText(f, viewer, id, "renderer", &CGUI3DObjectViewer::GetGLRenderer) && ok;
  return ExposeGLText(f, viewer, id, "version", &CGUI3DObjectViewer::GetGLVersion) && ok;
}

bool BeginView3D(H& h, const A& a) {
  h.OpenElementScope(a, false);
  if (h.GetCurrent3DContainer()) {
    h.Error("Cannot instantiate a 3D viewer within another");
    return false;
  }
  auto* root = new TSkin3D<C3DCompositeObject>();
  auto* viewer = new CGUI3DObjectViewer(root);
  h.Push3DObject(root);
  viewer->SetScaleX(static_cast<float>(RealOr(a.GetAttribute("x_ratio"), 1)));
  viewer->SetScaleY(static_cast<float>(RealOr(a.GetAttribute("y_ratio"), 1)));
  viewer->SetScaleZ(static_cast<float>(RealOr(a.GetAttribute("z_ratio"), 1)));
  viewer->SetDefaultTranslateX(static_cast<float>(RealOr(a.GetAttribute("transform.tx"), 0)));
  viewer->SetDefaultTranslateY(static_cast<float>(RealOr(a.GetAttribute("transform.ty"), 0)));
  viewer->SetDefaultTranslateZ(static_cast<float>(RealOr(a.GetAttribute("transform.tz"), -2)));
  viewer->SetDefaultRotateX(static_cast<float>(RealOr(a.GetAttribute("transform.rx"), 0)));
  viewer->SetDefaultRotateY(static_cast<float>(RealOr(a.GetAttribute("transform.ry"), 0)));
  viewer->SetDefaultRotateZ(static_cast<float>(RealOr(a.GetAttribute("transform.rz"), 0)));
  viewer->ResetView();
  const double scale = h.GetPixelScale();
  const double width = RealOr(a.GetAttribute("width"), -1);
  const double height = RealOr(a.GetAttribute("height"), -1);
  const Core::C2DSize size{H::ToDevicePixels(std::max(width, 0.0), scale),
                           H::ToDevicePixels(std::max(height, 0.0), scale)};
  viewer->SetSize(size);
  const bool exposed = ExposeView(h, *viewer, a);
  viewer->SetMouseSensitive(true);
  h.GetHost().AddWidget(viewer);
  return h.PlaceNativeWidget(viewer, viewer, nullptr, a, size, width == -1, height == -1, true) && exposed;
}

// ---- The objects

bool BeginGrid3D(H& h, const A& a) {
  auto* grid = Add3DObject(h, new TSkin3D<C3DGrid>());
  AppEngine::CSkinModelFactory& f = h.GetModelFactory();
  bool ok = Read3DObjectAttributes(f, *grid, a);
  Controls::CParamViewerConfig* axes[] = {&grid->GetXConfig(), &grid->GetYConfig(), &grid->GetZConfig()};
  const char* prefixes[] = {"x_", "y_", "z_"};
  for (int i = 0; i < 3; ++i) {
    ok = ReadValueMapping(f, *axes[i], a, prefixes[i]) && ok;
    BindParamInfo(h, *axes[i], a, prefixes[i]);
  }
  return ok;
}

// "points" 0 and "wireframe" 1 are the only other styles.
int ReadDrawStyle(const char* text) {
  if (Equals(text, "points")) return C3DColorSurface::Points;
  if (Equals(text, "wireframe")) return C3DColorSurface::Wireframe;
  return C3DColorSurface::Solid;
}

bool BeginColorSurface3D(H& h, const A& a) {
  auto* surface = Add3DObject(h, new TSkin3D<C3DColorSurface>());
  AppEngine::CSkinModelFactory& f = h.GetModelFactory();
  bool ok = Read3DObjectAttributes(f, *surface, a);
  Controls::CSurfaceViewer& viewer = surface->GetSurfaceViewer();
  BindSurfaceViewer(h, viewer, a, "surface_id", "");
  ok = ReadValueMapping(f, viewer.GetXConfig(), a, "x_") && ok;
  ok = ReadValueMapping(f, viewer.GetYConfig(), a, "y_") && ok;
  ok = ReadValueMapping(f, viewer.GetZConfig(), a, "z_") && ok;
  surface->SetLowColor(ColorOr(a, "low_color", 0x000000));
  surface->SetHighColor(ColorOr(a, "high_color", 0xFFFFFF));
  surface->SetDrawStyle(ReadDrawStyle(a.GetAttribute("draw_style")));
  // Every style the attribute gives, "points" too, so that reading and writing it back keeps it.
  const CParamInfo info =
      AppEngine::SkinUI::MakeRowInfo("", nullptr, kInteger, 0, 2, AppEngine::SkinUI::EValueText::kList,
                                     "points;wireframe;solid", surface->GetDrawStyle());
  return ExposeNumber<C3DColorSurface, int>(
             f, *surface, a, "draw_style", info, false, [](C3DColorSurface& s) { return s.GetDrawStyle(); },
             [](C3DColorSurface& s, int style) { s.SetDrawStyle(style); }) &&
         ok;
}

bool BeginXYCurves3D(H& h, const A& a) {
  auto* curves = Add3DObject(h, new TSkin3D<C3DXYZCurves>());
  AppEngine::CSkinModelFactory& f = h.GetModelFactory();
  bool ok = Read3DObjectAttributes(f, *curves, a);
  BindCurveViewer(h, curves->GetXCurve(), a, "curve_id", "x_");
  BindCurveViewer(h, curves->GetYCurve(), a, "curve_id", "y_");
  ok = ReadXYValueAttributes(f, curves->GetXCurve(), a, "x_curve.") && ok;
  ok = ReadXYValueAttributes(f, curves->GetYCurve(), a, "y_curve.") && ok;
  curves->SetColor(ColorOr(a, "color", h.GetCurrentTextColor()));
  curves->SetPositionsCount(IntOr(a.GetAttribute("positions_count"), 1024));
  return ExposeNumber<C3DXYZCurves, int>(
             f, *curves, a, "positions_count", CParamInfo(kInteger, 0, INT_MAX, curves->GetPositionsCount()),
             true, [](C3DXYZCurves& c) { return c.GetPositionsCount(); },
             [](C3DXYZCurves& c, int count) { c.SetPositionsCount(count); }) &&
         ok;
}

// The script's command, run with the viewer's context current.
class CScriptRenderFunction : public GUI::OpenGL::I3DRenderCallback {
 public:
  explicit CScriptRenderFunction(Core::ICommand* command) : m_command(command) {}
  void Render() override { m_command->Execute(); }

 private:
  std::unique_ptr<Core::ICommand> m_command;
};

class CInvalidateObject : public Core::ICommand {
 public:
  explicit CInvalidateObject(C3DGLScriptObject& object) noexcept : m_object(object) {}
  void Execute() override { m_object.Invalidate(); }

 private:
  C3DGLScriptObject& m_object;
};

// The function the engine made from render_script, kept by the model; null when none.
CScriptRenderFunction* CompileRenderScript(H& h, AppEngine::IAppScriptEngine& engine, const char* script,
                                           const char* id) {
  AppEngine::CSkinModelFactory& f = h.GetModelFactory();
  if (f.IsPrototypeBuild()) return nullptr;
  AppEngine::CSkinParser& parser = h.GetParser();
  Core::ICommand* command = engine.CompileCommand(script, id ? id : "", parser.GetCurrentFile(),
                                                  parser.GetCurrentLine() - 1, f.GetMessageLog());
  if (!command) return nullptr;
  auto* function = new CScriptRenderFunction(command);
  f.GetSkinModel()->AddOwnedObject(new CoreUtilities::TDestroyAdapter<CScriptRenderFunction>(function));
  return function;
}

bool BeginGLObject3D(H& h, const A& a) {
  AppEngine::CSkinModelFactory& f = h.GetModelFactory();
  // Only an engine the skin already has: this element makes none.
  AppEngine::ISkinModel* owner = f.GetParentModel() ? f.GetParentModel() : f.GetSkinModel();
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
  if (!f.IsPreParsed() && f.GetExposedObjects())
    f.AddIdentifierList(a.GetAttribute("requires"), f.GetExposedObjects());
  engine->RequireNamespace("OpenGL", f.GetMessageLog());
  const char* id = a.GetAttribute("id");
  CScriptRenderFunction* function = CompileRenderScript(h, *engine, script, id);
  auto* object = Add3DObject(h, new TSkin3D<C3DGLScriptObject>(function));
  const bool ok = Read3DObjectAttributes(f, *object, a);
  // The function goes with the model, which may go first.
  if (function) f.GetSkinModel()->AddDisconnectable(object, 0);
  if (!id || !*id) return ok;
  const std::string name = std::string(id) + ".Invalidate";
  if (!f.IsRequired(name.c_str())) return ok;
  auto* action = new Objects::CAction(new CInvalidateObject(*object), 1);
  action->GetActionInfo().SetName("Invalidate");
  return f.GetSkinModel()->AddAction(name.c_str(), action, &f.GetRequiredObjects(), 1) && ok;
}

// ---- The vocabulary

using Begin3D = bool (*)(H&, const A&);

class C3DElement : public AppEngine::ISkinCustomElement {
 public:
  enum Kind { kView, kObject, kScript };
  C3DElement(Begin3D begin, Kind kind, std::vector<const char*> ids)
      : m_begin(begin), m_kind(kind), m_ids(std::move(ids)) {}

  bool PreParse(H& h, const A& a) override {
    for (const char* id : m_ids) h.GetModelFactory().RequireAttribute(a, id);
    if (m_kind == kView) return h.PreParseView3D(a);
    if (m_kind == kScript) return h.PreParseRequires(a, false);
    return true;
  }
  bool Begin(H& h, const A& a) override {
    if (m_kind != kView && !h.GetCurrent3DContainer()) {
      h.Error(kOutsideViewer);
      return false;
    }
    return m_begin(h, a);
  }
  // Pops only what Begin pushed: the handler's frame bounds each pop.
  bool End(H& h) override {
    h.Pop3DObject();
    if (m_kind != kView) return true;
    h.PopPlacement();
    h.PopStyleAndCell();
    return true;
  }

 private:
  Begin3D m_begin;
  Kind m_kind;
  std::vector<const char*> m_ids;
};

struct C3DElementRow {
  const char* name;
  C3DElement element;
};

C3DElementRow g_elements[] = {
    {"VIEW_3D", {&BeginView3D, C3DElement::kView, {}}},
    {"GRID_3D",
     {&BeginGrid3D, C3DElement::kObject, {"x_param_info_id", "y_param_info_id", "z_param_info_id"}}},
    {"COLOR_SURFACE_3D", {&BeginColorSurface3D, C3DElement::kObject, {"surface_id"}}},
    {"XY_CURVES_3D", {&BeginXYCurves3D, C3DElement::kObject, {"x_curve_id", "y_curve_id"}}},
    {"GL_OBJECT_3D", {&BeginGLObject3D, C3DElement::kScript, {}}},
};

}  // namespace

GUI::OpenGL::I3DObject* Get3DObject(AppEngine::ISkin3DObject* entry) {
  return dynamic_cast<I3DObject*>(entry);
}

bool Read3DObjectAttributes(AppEngine::CSkinModelFactory& f, I3DObject& object, const A& a) {
  object.SetOpacity(static_cast<float>(RealOr(a.GetAttribute("opacity"), 1)));
  object.SetVisible(!AppEngine::IsNegated(a.GetAttribute("visible")));
  object.SetPosition(static_cast<float>(RealOr(a.GetAttribute("x_position"), 0)),
                     static_cast<float>(RealOr(a.GetAttribute("y_position"), 0)),
                     static_cast<float>(RealOr(a.GetAttribute("z_position"), 0)));
  const bool opacity = ExposeNumber<I3DObject, float>(
      f, object, a, "opacity", CParamInfo(kReal, 0, 1, object.GetOpacity()), false,
      [](I3DObject& o) { return o.GetOpacity(); }, [](I3DObject& o, float v) { o.SetOpacity(v); });
  const bool visible = AppEngine::ExposeBooleanSetting<I3DObject>(
      f, object, a, a.GetAttribute("id"), "visible", "false;true", [](I3DObject& o) { return o.IsVisible(); },
      [](I3DObject& o, bool v) { o.SetVisible(v); });
  return opacity && visible;
}

void AddOpenGLElements(AppEngine::CSkinUIElementsHandler& handler) {
  for (C3DElementRow& row : g_elements) handler.AddCustomElement(row.name, &row.element);
}

}  // namespace Wexel::DataModel::GUIWidgets
