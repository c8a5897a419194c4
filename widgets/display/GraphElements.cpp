// CURVE_GRAPH (a model curve as a line, bar graph or filled area), XY_CURVES_GRAPH (two
// curves against each other), CURVE_OVER_TIME_COLOR_MAP (a curve's states scrolling as
// colour lines) and SURFACE_COLORMAP_2DPLOT (a surface as a colour map); GRID, RULER and
// COLOR_SCALE over parameter descriptions, CURVE_GRID, CURVE_XSCALE and CURVE_YSCALE over a
// curve's view; the pads XY_PARAM_PAD and XY_ZOOM_SELECT_PAD.
#include "widgets/display/GraphElements.h"

#include <climits>

#include "appengine/skinui/attributes/SkinAttributeTables.h"
#include "appengine/skinui/attributes/SkinUIAttributes.h"
#include "appengine/skinui/elements/SharedExposures.h"
#include "appengine/skinui/elements/TextAttributes.h"
#include "widgets/controls/elements/ControlElementReaders.h"
#include "widgets/display/ColorMaps.h"
#include "widgets/display/CurveGraph.h"
#include "widgets/display/CurveOverTime.h"
#include "widgets/display/Grid.h"
#include "widgets/display/Ruler.h"
#include "widgets/display/XYCurves.h"
#include "widgets/display/XYPads.h"

namespace Wexel::DataModel::GUIWidgets {

namespace {

using namespace ElementReaders;

// Cairo's fast and best anti-aliasing.
constexpr int kAntiAliasFast = 4, kAntiAliasBest = 6;

// id.x_extra_pixels and id.y_extra_pixels: read-only, following the drawing.
template <class TDrawing>
bool ExposeExtraPixels(H& h, TDrawing& drawing, Core::IEventProvider& changed, const A& a) {
  const char* id = a.GetAttribute("id");
  // The parameter names are built from the id, so an element without one, or with an empty one,
  // has nothing to publish; that counts as success, not as a failed read.
  if (!id || !*id) return true;
  AppEngine::CSkinModelFactory& f = h.GetModelFactory();
  bool ok = true;
  for (int axis = 0; axis < 2; ++axis) {
    const std::string name = std::string(id) + (axis == 0 ? ".x_extra_pixels" : ".y_extra_pixels");
    // Only names the skin refers to get a parameter. For id "g" the two passes test
    // "g.x_extra_pixels" and "g.y_extra_pixels", and one may be published without the other.
    if (!f.IsRequired(name.c_str())) continue;
    using Wrapper = TConstCaptureValueWrapper<TDrawing, IConstParamInfo, Objects::CParamInfo, int>;
    // The axis is captured by value because the getter is kept in the wrapper and runs after this
    // loop has ended. The cast drops the fraction: 3.7 extra pixels read as 3.
    auto get = [axis](TDrawing& d) {
      return static_cast<int>(axis == 0 ? d.GetXExtraPixels() : d.GetYExtraPixels());
    };
    // The wrapper gets the addresses of the drawing and of its event provider, not copies, so both
    // have to exist for as long as the parameter is read.
    auto* wrapper = new Wrapper(&drawing, get, &changed);
    // The default is what the drawing reports at this moment. The creators therefore call this
    // after setting the drawing's attributes, though still before PlacePlot gives the widget its
    // size.
    wrapper->GetInfoObject().CopyFrom(Objects::CParamInfo(kInteger, 0, INT_MAX, get(drawing), name.c_str()));
    // The call stands left of && so that a failure on the x axis does not keep the y axis from
    // being added.
    ok = f.GetSkinModel()->AddConstParam(name.c_str(), wrapper, &f.GetRequiredObjects(), 1) && ok;
  }
  return ok;
}

// "width" and "height", -1 counting as 0 and as automatic.
bool PlacePlot(H& h, GUI::CLightWidget* plot, const A& a) {
  const double scale = h.GetPixelScale();
  // A missing attribute and an explicit "-1" give the same result. With no width and height="40"
  // the size is made from 0 and 40, and only the width is reported as automatic. Other negative
  // numbers are also clamped to 0, but are not automatic: width="-5" is a fixed width of 0.
  const int width = IntOr(a.GetAttribute("width"), -1);
  const int height = IntOr(a.GetAttribute("height"), -1);
  const Core::C2DSize size{H::ToDevicePixels(std::max(width, 0), scale),
                           H::ToDevicePixels(std::max(height, 0), scale)};
  plot->SetSize(size);
  return h.PlaceLightWidget(plot, a, size, width == -1, height == -1);
}

// Shows the pattern the other creators share: open the element's scope, allocate the widget, bind
// it, read its attributes, expose settings, place it. Failures gather in ok and do not stop the
// work. Nothing here deletes the widget and placing is what hands it over, so an early return
// would leave it allocated and unplaced.
bool CreateCurveGraph(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* graph = new CGUICurveViewer();
  BindCurveViewer(h, graph->GetViewer(), a, "curve_id", "");
  AppEngine::CSkinModelFactory& f = h.GetModelFactory();
  bool ok = ReadXYValueAttributes(f, graph->GetViewer(), a, "");
  CCurveGraphics& drawing = graph->GetDrawing();
  drawing.SetColor(AppEngine::SkinUI::ToRGB(
      AppEngine::SkinUI::ReadColor(a.GetAttribute("color"), h.GetCurrentTextColor())));
  drawing.SetPenStyle(AppEngine::SkinUI::ReadPenStyle(a.GetAttribute("pen_style")));
  drawing.SetGraphStyle(AppEngine::SkinUI::ReadGraphStyle(a.GetAttribute("graph_style")));
  // Anti-aliasing is on by default: only text that IsNegated accepts turns it off. The mode below
  // works alike, with "fast" the one word that leaves the best quality.
  drawing.SetAntiAlias(!AppEngine::IsNegated(a.GetAttribute("anti_alias")));
  drawing.SetAntiAliasMode(Equals(a.GetAttribute("anti_alias_mode"), "fast") ? kAntiAliasFast
                                                                             : kAntiAliasBest);
  drawing.SetSampleRate(static_cast<float>(AppEngine::RealOr(a.GetAttribute("sample_rate"), 1)));
  // Line widths are given in skin pixels and scaled as real numbers, without rounding:
  // line_width="1.5" at a pixel scale of 1.5 gives 2.25. The sample rate above is a ratio and is
  // not scaled.
  drawing.SetLineWidth(AppEngine::RealOr(a.GetAttribute("line_width"), 1) * h.GetPixelScale());
  ok = ExposeExtraPixels(h, drawing, drawing.GetExtraPixelsEvents(), a) && ok;
  // The getter and setter work on the drawing itself, so the parameter has no state of its own
  // that could drift from it. The texts name the false state first, then the true one.
  ok = AppEngine::ExposeBooleanSetting<CCurveGraphics>(
           f, drawing, a, a.GetAttribute("id"), "anti_alias", "Off;On",
           [](CCurveGraphics& d) { return d.IsAntiAlias(); },
           [](CCurveGraphics& d, bool v) { d.SetAntiAlias(v); }) &&
       ok;
  // Placing comes first in the expression: with ok on the left, a bad attribute would keep the
  // widget from being placed at all. The failure still reaches the caller through the result.
  return PlacePlot(h, graph, a) && ok;
}

// Takes the fallback as a packed colour but returns the drawing type. A caller that wants one
// colour as the fallback for others has to keep the packed value from ReadColor, as ReadGridLines
// does with its main colour.
Graphics::CRGBColor ColorOr(const A& a, const char* name, std::uint32_t fallback) {
  return AppEngine::SkinUI::ToRGB(AppEngine::SkinUI::ReadColor(a.GetAttribute(name), fallback));
}

bool CreateXYCurvesGraph(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* graph = new CXYCurvesViewer();
  // Two prefix styles meet here: the ids are "x_curve_id" and "y_curve_id", while the value
  // attributes of the same viewers start with "x_curve." and "y_curve.".
  BindCurveViewer(h, graph->GetXViewer(), a, "curve_id", "x_");
  BindCurveViewer(h, graph->GetYViewer(), a, "curve_id", "y_");
  AppEngine::CSkinModelFactory& f = h.GetModelFactory();
  bool ok = ReadXYValueAttributes(f, graph->GetXViewer(), a, "x_curve.");
  ok = ReadXYValueAttributes(f, graph->GetYViewer(), a, "y_curve.") && ok;
  CXYCurvesGraphics& drawing = graph->GetDrawing();
  drawing.SetColor(ColorOr(a, "color", h.GetCurrentTextColor()));
  drawing.SetPenStyle(AppEngine::SkinUI::ReadPenStyle(a.GetAttribute("pen_style")));
  // This graph knows two styles only, 1 for "curve" and 0 for dots with any other text. It does
  // not go through ReadGraphStyle, so the further styles of CURVE_GRAPH do not apply.
  drawing.SetGraphStyle(Equals(a.GetAttribute("graph_style"), "curve") ? 1 : 0);
  drawing.SetAntiAlias(!AppEngine::IsNegated(a.GetAttribute("anti_alias")));
  drawing.SetAntiAliasMode(Equals(a.GetAttribute("anti_alias_mode"), "fast") ? kAntiAliasFast
                                                                             : kAntiAliasBest);
  drawing.SetLineWidth(AppEngine::RealOr(a.GetAttribute("line_width"), 1) * h.GetPixelScale());
  drawing.SetPositionsCount(IntOr(a.GetAttribute("positions_count"), 1024));
  ok = ExposeExtraPixels(h, drawing, drawing.GetContentEvents(), a) && ok;
  const char* id = a.GetAttribute("id");
  using D = CXYCurvesGraphics;
  ok = AppEngine::ExposeBooleanSetting<D>(
           f, drawing, a, id, "anti_alias", "Off;On", [](D& d) { return d.IsAntiAlias(); },
           [](D& d, bool v) { d.SetAntiAlias(v); }) &&
       ok;
  // Presents the integer style as a switch: true is style 1, the curve, and false is style 0, the
  // dots, in the order of the two texts.
  ok = AppEngine::ExposeBooleanSetting<D>(
           f, drawing, a, id, "graph_style", "Dots;Curve", [](D& d) { return d.GetGraphStyle() == 1; },
           [](D& d, bool v) { d.SetGraphStyle(v ? 1 : 0); }) &&
       ok;
  if (id && *id) {
    const std::string subId = std::string(id) + ".positions_count";
    if (f.IsRequired(subId.c_str())) {
      // The default is read back from the drawing after SetPositionsCount above, so the parameter
      // starts from the count in use, taken from the attribute or from the fallback of 1024.
      Objects::CParamInfo info(kInteger, 0, INT_MAX, drawing.GetPositionsCount(), subId.c_str());
      // The range attributes have to be read into info before CopyFrom passes it to the setting;
      // later changes to this local would not reach the parameter. A failed read is reported, but
      // the parameter is still added.
      ok = f.ReadSubObjectRangeAttributes(info, a, "positions_count") && ok;
      auto* setting = new AppEngine::TSetting<D, int>(
          &drawing, [](D& d) { return d.GetPositionsCount(); }, [](D& d, int v) { d.SetPositionsCount(v); });
      setting->GetInfoObject().CopyFrom(info);
      ok = f.GetSkinModel()->AddParam(subId.c_str(), setting, &f.GetRequiredObjects(), 1) && ok;
    }
  }
  return PlacePlot(h, graph, a) && ok;
}

bool CreateCurveOverTime(H& h, const A& a) {
  h.OpenElementScope(a, false);
  AppEngine::CSkinModelFactory& f = h.GetModelFactory();
  // The timer provider belongs to the skin model and is only borrowed. No clock is passed, so the
  // drawer measures time with the system's monotonic clock.
  auto* map = new CGUICurveOverTimeColorMap(f.GetSkinModel()->GetTimerProvider());
  BindCurveViewer(h, map->GetViewer(), a, "curve_id", "");
  // The prefixes are shifted by one against the viewer's axes. Time takes the first axis of the
  // image, so the curve's x range is the image's y and is read from "y_", while the curve's values
  // become colours and are read from "z_".
  bool ok = ReadValueMapping(f, map->GetViewer().GetXConfig(), a, "y_");
  ok = ReadValueMapping(f, map->GetViewer().GetYConfig(), a, "z_") && ok;
  CGUICurveOverTimeColorMapDrawer& drawing = map->GetDrawing();
  drawing.SetLowColor(ColorOr(a, "low_color", 0x000000));
  drawing.SetHighColor(ColorOr(a, "high_color", 0xFFFFFF));
  // The drawer starts with orientation 0, so only "vertical" needs a call; any other text keeps
  // the initial layout.
  if (Equals(a.GetAttribute("orientation"), "vertical")) drawing.SetOrientation(1);
  drawing.SetDuration(IntOr(a.GetAttribute("duration_ms"), 5000));
  // The default is the reverse of anti_alias: the map runs unless the text is affirmed. An element
  // that starts paused shows no history until the exposed setting below resumes it.
  drawing.SetPaused(AppEngine::IsAffirmed(a.GetAttribute("paused")));
  drawing.SetSampleRate(static_cast<float>(AppEngine::RealOr(a.GetAttribute("sample_rate"), 1)));
  ok = ExposeExtraPixels(h, drawing, drawing.GetContentEvents(), a) && ok;
  using D = CGUICurveOverTimeColorMapDrawer;
  ok = AppEngine::ExposeBooleanSetting<D>(
           f, drawing, a, a.GetAttribute("id"), "paused", "running;paused", [](D& d) { return d.IsPaused(); },
           [](D& d, bool v) { d.SetPaused(v); }) &&
       ok;
  return PlacePlot(h, map, a) && ok;
}

bool CreateSurfaceColorMap(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* map = new CGUISurfaceColorMap();
  BindSurfaceViewer(h, map->GetViewer(), a, "surface_id", "");
  AppEngine::CSkinModelFactory& f = h.GetModelFactory();
  Controls::CSurfaceViewer& viewer = map->GetViewer();
  // Here the prefixes match the viewer's axes one to one, as a surface already has two axes for
  // the image and a third for the colour. CURVE_OVER_TIME_COLOR_MAP has to shift them.
  bool ok = ReadValueMapping(f, viewer.GetXConfig(), a, "x_");
  ok = ReadValueMapping(f, viewer.GetYConfig(), a, "y_") && ok;
  ok = ReadValueMapping(f, viewer.GetZConfig(), a, "z_") && ok;
  CGUISurfaceColorMapDrawer& drawing = map->GetDrawing();
  drawing.SetLowColor(ColorOr(a, "low_color", 0x000000));
  drawing.SetHighColor(ColorOr(a, "high_color", 0xFFFFFF));
  drawing.SetOrientation(Equals(a.GetAttribute("orientation"), "vertical") ? 1 : 0);
  drawing.SetSampleRate(static_cast<float>(AppEngine::RealOr(a.GetAttribute("sample_rate"), 1)));
  ok = ExposeExtraPixels(h, drawing, drawing.GetContentEvents(), a) && ok;
  return PlacePlot(h, map, a) && ok;
}

// id.<axis>subdiv_count over the grid's count, when the skin refers to it.
bool ExposeSubdivCount(H& h, CGridGraphics& grid, const A& a, bool x) {
  const char* id = a.GetAttribute("id");
  AppEngine::CSkinModelFactory& f = h.GetModelFactory();
  const std::string name = x ? "x_subdiv_count" : "y_subdiv_count";
  if (!id || !*id) return true;
  const std::string subId = std::string(id) + "." + name;
  // A count the skin never refers to needs no parameter, so leaving it out is success. The grid
  // keeps the value ReadGridLines gave it.
  if (!f.IsRequired(subId.c_str())) return true;
  // Reads the grid's current count as the default, which is why CreateGrid calls ReadGridLines
  // first. Exposed earlier, the parameter would start from the count before the attribute was
  // applied.
  const int count = x ? grid.GetXSubdivCount() : grid.GetYSubdivCount();
  Objects::CParamInfo info(kInteger, 0, INT_MAX, count, subId.c_str());
  // The result is held back until the parameter has been added, so a bad range attribute is
  // reported without taking away a parameter the skin refers to.
  const bool read = f.ReadSubObjectRangeAttributes(info, a, name);
  // One function serves both axes: x is captured by value, since the two lambdas are called long
  // after this function has returned.
  auto* setting = new AppEngine::TSetting<CGridGraphics, int>(
      &grid, [x](CGridGraphics& g) { return x ? g.GetXSubdivCount() : g.GetYSubdivCount(); },
      [x](CGridGraphics& g, int v) { x ? g.SetXSubdivCount(v) : g.SetYSubdivCount(v); });
  setting->GetInfoObject().CopyFrom(info);
  return f.GetSkinModel()->AddParam(subId.c_str(), setting, &f.GetRequiredObjects(), 1) && read;
}

// Main, origin and subdivision lines: colours, pens and widths (scaled), the counts.
void ReadGridLines(H& h, CGridGraphics& grid, const A& a) {
  const double scale = h.GetPixelScale();
  // Stays packed because it is also the fallback for the origin and subdivision colours: with
  // color set alone, all three kinds of line share it.
  const std::uint32_t main = AppEngine::SkinUI::ReadColor(a.GetAttribute("color"), h.GetCurrentTextColor());
  // Kept unscaled, as it is the fallback for the other two widths and each is scaled where it is
  // set. With line_width="2" and a scale of 1.5 the origin lines get 2 * 1.5 = 3; a width scaled
  // here would make them 4.5.
  const double width = AppEngine::RealOr(a.GetAttribute("line_width"), 1);
  grid.SetColor(AppEngine::SkinUI::ToRGB(main));
  grid.SetPenStyle(AppEngine::SkinUI::ReadPenStyle(a.GetAttribute("pen_style")));
  grid.SetLineWidth(width * scale);
  grid.SetOriginColor(ColorOr(a, "origin_color", main));
  // Unlike colour and width, the pen style does not fall back to the main lines: pen_style="..."
  // alone leaves the origin and subdivision styles to ReadPenStyle's own default.
  grid.SetOriginPenStyle(AppEngine::SkinUI::ReadPenStyle(a.GetAttribute("origin_pen_style")));
  grid.SetOriginLineWidth(AppEngine::RealOr(a.GetAttribute("origin_line_width"), width) * scale);
  grid.SetSubdivColor(ColorOr(a, "subdiv_color", main));
  grid.SetSubdivPenStyle(AppEngine::SkinUI::ReadPenStyle(a.GetAttribute("subdiv_pen_style")));
  grid.SetSubdivLineWidth(AppEngine::RealOr(a.GetAttribute("subdiv_line_width"), width) * scale);
  grid.SetXSubdivCount(IntOr(a.GetAttribute("x_subdiv_count"), 0));
  grid.SetYSubdivCount(IntOr(a.GetAttribute("y_subdiv_count"), 0));
}

bool CreateGrid(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* grid = new CGUIGrid();
  AppEngine::CSkinModelFactory& f = h.GetModelFactory();
  bool ok = true;
  // Tests whether the attribute is there, not what it holds. An axis without it is neither bound
  // nor has its mapping read, and its lines are hidden below.
  const bool x = a.GetAttribute("x_param_info_id") != nullptr;
  const bool y = a.GetAttribute("y_param_info_id") != nullptr;
  if (x) {
    BindParamInfo(h, grid->GetXConfig(), a, "x_");
    ok = ReadValueMapping(f, grid->GetXConfig(), a, "x_") && ok;
  }
  if (y) {
    BindParamInfo(h, grid->GetYConfig(), a, "y_");
    ok = ReadValueMapping(f, grid->GetYConfig(), a, "y_") && ok;
  }
  CGridGraphics& drawing = grid->GetDrawing();
  drawing.SetXLinesVisible(x);
  drawing.SetYLinesVisible(y);
  // Only a warning: ok is left alone, and the grid is still created and placed, with both sets of
  // lines hidden.
  if (!x && !y)
    h.Warning("Line " + std::to_string(h.GetParser().GetCurrentLine()) +
              ", not connected to any parameter information (x or y)");
  ReadGridLines(h, drawing, a);
  ok = ExposeExtraPixels(h, drawing, drawing.GetExtraPixelsEvents(), a) && ok;
  ok = ExposeSubdivCount(h, drawing, a, true) && ok;
  ok = ExposeSubdivCount(h, drawing, a, false) && ok;
  return PlacePlot(h, grid, a) && ok;
}

bool CreateRuler(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* ruler = new CGUIRuler();
  AppEngine::CSkinModelFactory& f = h.GetModelFactory();
  BindParamInfo(h, ruler->GetConfig(), a, "");
  bool ok = ReadValueMapping(f, ruler->GetConfig(), a, "");
  CGUIRulerGraphics& drawing = ruler->GetDrawing();
  ok = f.ReadTextFormat(drawing.GetLabelText().GetConverter(), a, "") && ok;
  // A reference into the drawing, so ReadTextAttributes changes the ruler's own labels. The
  // alignment defaults below come after it because they apply only where the skin gave none.
  Graphics::CTextDrawer& labels = drawing.GetLabelDrawer();
  ok = AppEngine::SkinUI::ReadTextAttributes(h, labels, a) && ok;
  drawing.SetColor(ColorOr(a, "color", h.GetCurrentTextColor()));
  const bool vertical = Equals(a.GetAttribute("orientation"), "vertical");
  // A copy: the changes take effect only with SetTextFormat below.
  Graphics::CTextFormat format = labels.GetTextFormat();
  // The default concerns the alignment across the ruler: text_h_align for a vertical one,
  // text_v_align for a horizontal one. The alignment along the ruler is left as read and decides
  // the centring further down.
  if (vertical) {
    drawing.SetVertical(1);
    if (!a.GetAttribute("text_h_align")) format.hAlign = 2;
  } else if (!a.GetAttribute("text_v_align")) {
    format.vAlign = 0;
  }
  labels.SetTextFormat(format);
  const int margin = IntOr(a.GetAttribute("margin"), 0);
  // The margin along the ruler prefers the attribute of its own direction, then the common one,
  // then 0. With margin="4" and h_margin="10" a horizontal ruler uses 10 and a vertical one 4.
  const int along = IntOr(a.GetAttribute(vertical ? "v_margin" : "h_margin"), margin);
  const double scale = h.GetPixelScale();
  drawing.SetMargin(H::ToDevicePixels(along, scale));
  drawing.SetCentered(Equals(a.GetAttribute(vertical ? "text_v_align" : "text_h_align"), "center"));
  // The font has to be set before the height is fitted, because the height of a label line depends
  // on it.
  drawing.SetFont(Graphics::CSharedFont(&Graphics::GetFontManager(), h.GetCurrentFont()));
  // One label line high unless "height" says otherwise.
  drawing.FitHeightToText();
  // Has to be read after the fit. It is in device pixels, while the attributes are in skin pixels,
  // so a natural side is converted back before both take the same path to the final size.
  const Core::C2DSize natural = drawing.GetSize();
  const int width = IntOr(a.GetAttribute("width"), -1);
  const int height = IntOr(a.GetAttribute("height"), -1);
  const int skinWidth = width != -1 ? width : H::ToSkinPixels(natural.width, scale);
  const int skinHeight = height != -1 ? height : H::ToSkinPixels(natural.height, scale);
  const Core::C2DSize size{H::ToDevicePixels(skinWidth, scale), H::ToDevicePixels(skinHeight, scale)};
  ruler->SetSize(size);
  // PlacePlot is not used because it would turn a missing height into an automatic height of 0.
  // Here the natural height stands in for it, so only the width can be automatic.
  return h.PlaceLightWidget(ruler, a, size, width == -1, false) && ok;
}

bool CreateColorScale(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* scale = new CGUIColorScaleViewer();
  BindParamInfo(h, scale->GetConfig(), a, "");
  const bool ok = ReadValueMapping(h.GetModelFactory(), scale->GetConfig(), a, "");
  CColorScaleGraphics& drawing = scale->GetDrawing();
  // The same fallbacks as in the two colour maps, so a scale beside a map agrees with it when
  // neither sets its colours.
  drawing.SetLowColor(ColorOr(a, "low_color", 0x000000));
  drawing.SetHighColor(ColorOr(a, "high_color", 0xFFFFFF));
  drawing.SetOrientation(Equals(a.GetAttribute("orientation"), "vertical") ? 1 : 0);
  return PlacePlot(h, scale, a) && ok;
}

bool CreateXYPad(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* pad = new CGUIParamMouseCoordinates();
  // As in CreateGrid, the presence of the attribute decides whether an axis is bound. The control
  // attributes below are read for both axes either way, and a pad with no axis at all is still
  // placed after the warning.
  const bool x = a.GetAttribute("x_param_id") != nullptr;
  const bool y = a.GetAttribute("y_param_id") != nullptr;
  if (x) BindParamControl(h, pad->GetXControl(), a, "param_id", "x_");
  if (y) BindParamControl(h, pad->GetYControl(), a, "param_id", "y_");
  if (!x && !y)
    h.Warning("Line " + std::to_string(h.GetParser().GetCurrentLine()) +
              ", not connected to any parameter (x or y)");
  bool ok = ReadParamControlAttributes(h, pad->GetXControl(), a, "x_");
  ok = ReadParamControlAttributes(h, pad->GetYControl(), a, "y_") && ok;
  return PlacePlot(h, pad, a) && ok;
}

bool CreateZoomSelectPad(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* pad = new CGUIXYZoomSelector();
  // Runs parallel to kPrefixes: entry i of one belongs to entry i of the other, so "x_zoom_" at
  // index 2 has to meet the x zoom control. A new control needs both arrays, the bound of both
  // loops and an id in kZoomPadIds.
  Controls::CParamControl* axes[] = {&pad->GetXControl(),       &pad->GetYControl(),
                                     &pad->GetXZoomControl(),   &pad->GetYZoomControl(),
                                     &pad->GetXOffsetControl(), &pad->GetYOffsetControl()};
  static constexpr const char* kPrefixes[] = {"x_", "y_", "x_zoom_", "y_zoom_", "x_offset_", "y_offset_"};
  // Binds only the controls whose id is given: for i = 4 the attribute looked for is
  // "x_offset_param_id". A partly connected pad is accepted without a warning.
  for (int i = 0; i < 6; ++i)
    if (PrefixedAttribute(a, kPrefixes[i], "param_id"))
      BindParamControl(h, *axes[i], a, "param_id", kPrefixes[i]);
  pad->GetDrawing().GetOutline().SetColor(ColorOr(a, "color", 0xFFFFFF));
  pad->GetMouseControl().SetResetModifier(ResetModifier(a));
  bool ok = true;
  // A second loop, so that the bindings are all made before any control attributes are read. It
  // covers unbound controls too, and the call stands left of && so that one failure does not skip
  // the rest.
  for (int i = 0; i < 6; ++i) ok = ReadParamControlAttributes(h, *axes[i], a, kPrefixes[i]) && ok;
  return PlacePlot(h, pad, a) && ok;
}

bool CreateCurveGrid(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* grid = new CGUICurveGridViewer();
  BindCurveViewer(h, grid->GetViewer(), a, "curve_id", "");
  bool ok = ReadXYValueAttributes(h.GetModelFactory(), grid->GetViewer(), a, "");
  CGridGraphics& drawing = grid->GetDrawing();
  const std::uint32_t text = h.GetCurrentTextColor();
  // The origin falls back to the text colour, not to the main colour as in GRID. With color set
  // and origin_color missing, a GRID draws its origin in that colour, while here it keeps the text
  // colour.
  drawing.SetOriginColor(ColorOr(a, "origin_color", text));
  drawing.SetOriginPenStyle(AppEngine::SkinUI::ReadPenStyle(a.GetAttribute("origin_pen_style")));
  const std::uint32_t main = AppEngine::SkinUI::ReadColor(a.GetAttribute("color"), text);
  drawing.SetColor(AppEngine::SkinUI::ToRGB(main));
  drawing.SetPenStyle(AppEngine::SkinUI::ReadPenStyle(a.GetAttribute("pen_style")));
  // The subdivisions do follow the main colour. No width attributes are read for this grid, so its
  // line widths stay as the drawing has them.
  drawing.SetSubdivColor(ColorOr(a, "subdiv_color", main));
  drawing.SetSubdivPenStyle(AppEngine::SkinUI::ReadPenStyle(a.GetAttribute("subdiv_pen_style")));
  drawing.SetXSubdivCount(IntOr(a.GetAttribute("x_subdiv_count"), 0));
  drawing.SetYSubdivCount(IntOr(a.GetAttribute("y_subdiv_count"), 0));
  ok = ExposeExtraPixels(h, drawing, drawing.GetExtraPixelsEvents(), a) && ok;
  return PlacePlot(h, grid, a) && ok;
}

// The labels of a curve view's axis; the margin is in pixels, not scaled.
bool ReadCurveRuler(H& h, CGUICurveRuler& ruler, const A& a, bool yAxis) {
  BindCurveViewer(h, ruler.GetViewer(), a, "curve_id", "");
  AppEngine::CSkinModelFactory& f = h.GetModelFactory();
  bool ok = ReadXYValueAttributes(f, ruler.GetViewer(), a, "");
  CGUIRulerGraphics& drawing = ruler.GetDrawing();
  ok = f.ReadTextFormat(drawing.GetLabelText().GetConverter(), a, "") && ok;
  drawing.SetColor(ColorOr(a, "color", h.GetCurrentTextColor()));
  // Reads only the margin of its own direction; the common "margin" that RULER falls back to is
  // not consulted.
  drawing.SetMargin(IntOr(a.GetAttribute(yAxis ? "v_margin" : "h_margin"), 0));
  drawing.SetCentered(Equals(a.GetAttribute(yAxis ? "text_v_align" : "text_h_align"), "center"));
  drawing.SetFont(Graphics::CSharedFont(&Graphics::GetFontManager(), h.GetCurrentFont()));
  // No height is fitted to the text here, so a missing height is 0 and automatic, as for the
  // plots. This call also hands over the ruler the two creators below allocate.
  return PlacePlot(h, &ruler, a) && ok;
}

bool CreateCurveXScale(H& h, const A& a) {
  h.OpenElementScope(a, false);
  // The new ruler is passed by reference and has no other holder until ReadCurveRuler places it,
  // so that function has to reach its PlacePlot call on every path.
  return ReadCurveRuler(h, *new CGUIXCurveRuler(), a, false);
}

bool CreateCurveYScale(H& h, const A& a) {
  h.OpenElementScope(a, false);
  return ReadCurveRuler(h, *new CGUIYCurveRuler(), a, true);
}

// These lists give the full attribute names that the creators put together from prefix and suffix,
// such as "x_" and "curve_id"; a change on one side has to be made on the other. They stand before
// g_elements because its initialisers read them, and objects in one source file are initialised in
// order of definition.
const std::vector<const char*> kCurveId{"curve_id"};
const std::vector<const char*> kCurveIds{"x_curve_id", "y_curve_id"};
const std::vector<const char*> kSurfaceId{"surface_id"};
const std::vector<const char*> kGridIds{"x_param_info_id", "y_param_info_id", "z_param_info_id"};
const std::vector<const char*> kInfoId{"param_info_id"};
const std::vector<const char*> kPadIds{"x_param_id", "y_param_id"};
const std::vector<const char*> kZoomPadIds{"x_param_id",      "y_param_id",        "x_zoom_param_id",
                                           "y_zoom_param_id", "x_offset_param_id", "y_offset_param_id"};

// Not const and with static lifetime, because AddDisplayElements gives out pointers to the element
// part of the rows. A local or growing container could leave those pointers dangling.
CElementRow g_elements[] = {
    {"CURVE_GRAPH", {&CreateCurveGraph, kCurveId}},
    {"XY_CURVES_GRAPH", {&CreateXYCurvesGraph, kCurveIds}},
    {"CURVE_OVER_TIME_COLOR_MAP", {&CreateCurveOverTime, kCurveId}},
    {"SURFACE_COLORMAP_2DPLOT", {&CreateSurfaceColorMap, kSurfaceId}},
    {"GRID", {&CreateGrid, kGridIds}},
    {"RULER", {&CreateRuler, kInfoId}},
    {"COLOR_SCALE", {&CreateColorScale, kInfoId}},
    {"CURVE_GRID", {&CreateCurveGrid, kCurveId}},
    {"CURVE_XSCALE", {&CreateCurveXScale, kCurveId}},
    {"CURVE_YSCALE", {&CreateCurveYScale, kCurveId}},
    {"XY_PARAM_PAD", {&CreateXYPad, kPadIds}},
    {"XY_ZOOM_SELECT_PAD", {&CreateZoomSelectPad, kZoomPadIds}},
};

}  // namespace

void AddDisplayElements(AppEngine::CSkinUIElementsHandler& handler) {
  // Iterates by reference: with a copy of the row, the address passed on would be that of a loop
  // variable that ends with the iteration.
  for (CElementRow& row : g_elements) handler.AddCustomElement(row.name, &row.element);
}

}  // namespace Wexel::DataModel::GUIWidgets
