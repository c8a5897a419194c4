// CURVE_GRAPH: a model curve drawn as a line, bar graph or filled area over its x and y
// mappings.
#include "widgets/display/GraphElements.h"

#include <climits>

#include "appengine/skinui/SkinAttributeTables.h"
#include "appengine/skinui/SkinUIAttributes.h"
#include "appengine/skinui/TextAttributes.h"
#include "widgets/controls/ControlElementReaders.h"
#include "widgets/display/CurveGraph.h"

namespace Wexel::DataModel::GUIWidgets {

namespace {

using namespace ElementReaders;

// Cairo's fast and best anti-aliasing.
constexpr int kAntiAliasFast = 4, kAntiAliasBest = 6;

// id.x_extra_pixels and id.y_extra_pixels: read-only, following the drawing.
template <class TDrawing>
bool ExposeExtraPixels(H& h, TDrawing& drawing, const A& a) {
  const char* id = a.GetAttribute("id");
  if (!id || !*id) return true;
  AppEngine::CSkinModelFactory& f = h.GetModelFactory();
  bool ok = true;
  for (int axis = 0; axis < 2; ++axis) {
    const std::string name = std::string(id) + (axis == 0 ? ".x_extra_pixels" : ".y_extra_pixels");
    if (!f.IsRequired(name.c_str())) continue;
    using Wrapper = TConstCaptureValueWrapper<TDrawing, IConstParamInfo, Objects::CParamInfo, int>;
    auto get = [axis](TDrawing& d) {
      return static_cast<int>(axis == 0 ? d.GetXExtraPixels() : d.GetYExtraPixels());
    };
    auto* wrapper = new Wrapper(&drawing, get, &drawing.GetExtraPixelsEvents());
    wrapper->GetInfoObject().CopyFrom(Objects::CParamInfo(kInteger, 0, INT_MAX, get(drawing), name.c_str()));
    ok = f.GetSkinModel()->AddConstParam(name.c_str(), wrapper, &f.GetRequiredObjects(), 1) && ok;
  }
  return ok;
}

// "width" and "height", -1 counting as 0 and as automatic.
bool PlacePlot(H& h, GUI::CLightWidget* plot, const A& a) {
  const double scale = h.GetPixelScale();
  const int width = IntOr(a.GetAttribute("width"), -1);
  const int height = IntOr(a.GetAttribute("height"), -1);
  const Core::C2DSize size{H::ToDevicePixels(std::max(width, 0), scale),
                           H::ToDevicePixels(std::max(height, 0), scale)};
  plot->SetSize(size);
  return h.PlaceLightWidget(plot, a, size, width == -1, height == -1);
}

bool CreateCurveGraph(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* graph = new CGUICurveViewer();
  BindTo<IConstCaptureCurve>(h, graph->GetViewer(), a, "curve_id", "");
  AppEngine::CSkinModelFactory& f = h.GetModelFactory();
  bool ok = ReadXYValueAttributes(f, graph->GetViewer(), a, "");
  CCurveGraphics& drawing = graph->GetDrawing();
  drawing.SetColor(AppEngine::SkinUI::ToRGB(
      AppEngine::SkinUI::ReadColor(a.GetAttribute("color"), h.GetCurrentTextColor())));
  drawing.SetPenStyle(AppEngine::SkinUI::ReadPenStyle(a.GetAttribute("pen_style")));
  drawing.SetGraphStyle(AppEngine::SkinUI::ReadGraphStyle(a.GetAttribute("graph_style")));
  drawing.SetAntiAlias(!AppEngine::IsNegated(a.GetAttribute("anti_alias")));
  drawing.SetAntiAliasMode(Equals(a.GetAttribute("anti_alias_mode"), "fast") ? kAntiAliasFast
                                                                             : kAntiAliasBest);
  drawing.SetSampleRate(static_cast<float>(AppEngine::RealOr(a.GetAttribute("sample_rate"), 1)));
  drawing.SetLineWidth(AppEngine::RealOr(a.GetAttribute("line_width"), 1) * h.GetPixelScale());
  ok = ExposeExtraPixels(h, drawing, a) && ok;
  ok = AppEngine::ExposeBooleanSetting<CCurveGraphics>(
           f, drawing, a, a.GetAttribute("id"), "anti_alias", "Off;On",
           [](CCurveGraphics& d) { return d.IsAntiAlias(); },
           [](CCurveGraphics& d, bool v) { d.SetAntiAlias(v); }) &&
       ok;
  return PlacePlot(h, graph, a) && ok;
}

const std::vector<const char*> kCurveId{"curve_id"};

CElementRow g_elements[] = {
    {"CURVE_GRAPH", {&CreateCurveGraph, kCurveId}},
};

}  // namespace

void AddDisplayElements(AppEngine::CSkinUIElementsHandler& handler) {
  for (CElementRow& row : g_elements) handler.AddCustomElement(row.name, &row.element);
}

}  // namespace Wexel::DataModel::GUIWidgets
