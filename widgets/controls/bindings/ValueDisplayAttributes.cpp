/*
 * Turns the attributes of a skin element into settings of a parameter control, meter or state
 * picture, and publishes some of those settings as parameters of the skin model. Attributes are
 * applied to the mapping first and the settings exposed afterwards, because the exposed
 * descriptions take their default from the mapping's current state. A setting is published only
 * when the element has an id and the skin refers to the resulting name. Failures are collected in
 * the returned flag instead of stopping the remaining steps.
 */
#include "widgets/controls/bindings/ValueDisplayAttributes.h"

#include <climits>
#include <cstring>
#include <memory>

#include "appengine/model/AttributeNumbers.h"
#include "appengine/model/ElementBuilders.h"
#include "appengine/skinui/attributes/SkinAttributeTables.h"
#include "appengine/skinui/elements/SharedExposures.h"
#include "datamodel/SkinAttributes.h"

namespace Wexel::DataModel::GUIWidgets {

using AppEngine::CSkinModelFactory;
using AppEngine::CSkinUIElementsHandler;
using AppEngine::IntOr;
using AppEngine::RealOr;
using Controls::CParamViewerConfig;
using Objects::CParamInfo;

// An empty prefix reads the plain name; prefix "x_" with "zoom" reads "x_zoom".
const char* PrefixedAttribute(const ElementAttributes& a, const std::string& prefix, const char* name) {
  return a.GetAttribute((prefix + name).c_str());
}

namespace {

// id.<name> over one setting of the mapping, when the skin refers to it; the mapping's
// configuration events tell the model of its changes.
template <class TProp>
bool ExposeMappingSetting(CSkinModelFactory& f, CParamViewerConfig& mapping, const ElementAttributes& a,
                          const std::string& name, CParamInfo info,
                          std::function<TProp(CParamViewerConfig&)> get,
                          std::function<void(CParamViewerConfig&, TProp)> set) {
  // The id must not be null, as a std::string is built from it; ExposeMapping checks this before
  // calling.
  const char* id = a.GetAttribute("id");
  const std::string subId = std::string(id) + "." + name;
  // A setting nobody refers to is not an error, so this counts as success.
  if (!f.IsRequired(subId.c_str())) return true;
  info.SetName(subId.c_str());
  // The description is a by-value copy, so the element's range attributes adjust this setting
  // alone. If reading them fails, the parameter is still added and only the result turns false.
  const bool read = f.ReadSubObjectRangeAttributes(info, a, name);
  auto* setting = new AppEngine::TSetting<CParamViewerConfig, TProp>(&mapping, std::move(get), std::move(set),
                                                                     &mapping.GetConfigChangedEvents());
  setting->GetInfoObject().CopyFrom(info);
  return f.GetSkinModel()->AddParam(subId.c_str(), setting, &f.GetRequiredObjects(), 1) && read;
}

// Publishes the three settings under the prefix: id "k1" with prefix "x_" gives
// k1.x_positions_count, k1.x_zoom and k1.x_offset. Each result goes into its own variable, so a
// failure of one does not keep the others from being added.
bool ExposeMapping(CSkinModelFactory& f, CParamViewerConfig& m, const ElementAttributes& a,
                   const std::string& p) {
  const char* id = a.GetAttribute("id");
  if (!id || !*id) return true;
  const bool positions = ExposeMappingSetting<int>(
      f, m, a, p + "positions_count", CParamInfo(kInteger, 0, INT_MAX, m.GetPositionsCount()),
      [](CParamViewerConfig& c) { return c.GetPositionsCount(); },
      [](CParamViewerConfig& c, int v) { c.SetPositionsCount(v); });
  // This is the upper end of the exposed parameter's range only; the "zoom" attribute itself is
  // not compared with it here.
  const double maxZoom = RealOr(PrefixedAttribute(a, p, "max_zoom"), 10);
  const bool zoom = ExposeMappingSetting<double>(
      f, m, a, p + "zoom", CParamInfo(kReal, 1, maxZoom, m.GetZoom()),
      [](CParamViewerConfig& c) { return c.GetZoom(); },
      [](CParamViewerConfig& c, double v) { c.SetZoom(v); });
  const bool offset = ExposeMappingSetting<double>(
      f, m, a, p + "offset", CParamInfo(kReal, 0, 1, m.GetZoomOffset()),
      [](CParamViewerConfig& c) { return c.GetZoomOffset(); },
      [](CParamViewerConfig& c, double v) { c.SetZoomOffset(v); });
  return positions && zoom && offset;
}

}  // namespace

bool ReadValueMapping(CSkinModelFactory& f, CParamViewerConfig& m, const ElementAttributes& a,
                      const std::string& p) {
  const int positions = IntOr(PrefixedAttribute(a, p, "positions_count"), -1);
  // The value -1 also stands for a missing attribute, so either way the mapping keeps the count it
  // already has.
  if (positions != -1) m.SetPositionsCount(positions);
  const std::string curve = p + "response_curve";
  // Without the attribute the curve already set stays. The zoom, offset and scale below differ:
  // they are written on each call, so a missing zoom puts back 1 and a missing offset 0.
  if (a.GetAttribute(curve.c_str()))
    m.SetResponseCurve(AppEngine::GetResponseCurveAttribute(&a, curve.c_str()));
  const bool reverse = f.ExposeReverseParam(m, a, p.c_str(), a.GetAttribute("id"));
  m.SetZoom(RealOr(PrefixedAttribute(a, p, "zoom"), 1));
  m.SetZoomOffset(RealOr(PrefixedAttribute(a, p, "offset"), 0));
  m.SetPositionsZoomEnabled(AppEngine::IsAffirmed(PrefixedAttribute(a, p, "enable_positions_zoom")));
  m.SetPositionsZoomBaseFactor(IntOr(PrefixedAttribute(a, p, "positions_zoom_base_factor"), 1));
  m.SetMaxPositionsZoom(IntOr(PrefixedAttribute(a, p, "max_positions_zoom"), -1));
  m.SetLogScale(AppEngine::TextEquals(PrefixedAttribute(a, p, "scale"), "log"));
  m.SetUseParameterCurve(!AppEngine::IsNegated(PrefixedAttribute(a, p, "use_parameter_curve")));
  // ExposeMapping comes first in the expression, so it runs even when the reverse setting failed.
  // It must also follow the setters above, whose results it takes as defaults.
  return ExposeMapping(f, m, a, p) && reverse;
}

// The mapping is read before the position is exposed, because the position depends on it. The
// control is registered as a capture source whatever the two results are.
bool ReadParamControlAttributes(CSkinUIElementsHandler& h, Controls::CParamControl& control,
                                const ElementAttributes& a, const std::string& prefix) {
  CSkinModelFactory& f = h.GetModelFactory();
  const bool mapping = ReadValueMapping(f, control, a, prefix);
  control.SetFineFactor(IntOr(PrefixedAttribute(a, prefix, "fine_ratio"), 10));
  // A real number: a second control or a link bound to it must not snap to the ends.
  const bool value = AppEngine::SkinUI::ExposeWidgetValue<Controls::CParamControl>(
      f, control, a, prefix.c_str(), [](Controls::CParamControl& c) { return c.GetControlPosition(); },
      [](Controls::CParamControl& c, double v) { c.SetControlPosition(v); },
      &control.GetControlPositionChangedEvents());
  h.GetHost().AddCaptureSource(&control);
  return mapping && value;
}

// Meters use no prefix, so their mapping attributes have plain names. Without an id, or when
// nothing refers to id.value, the result is that of the mapping alone.
bool ReadMeterAttributes(CSkinModelFactory& f, Controls::CParamViewer& meter, const ElementAttributes& a) {
  const bool mapping = ReadValueMapping(f, meter, a, "");
  const char* id = a.GetAttribute("id");
  if (!id || !*id) return mapping;
  const std::string name = std::string(id) + ".value";
  if (!f.IsRequired(name.c_str())) return mapping;
  using Wrapper = TConstCaptureValueWrapper<Controls::CParamViewer, IConstParamInfo, CParamInfo, double>;
  // The wrapper gets a getter and the change events but no setter, which keeps the published value
  // read-only.
  auto* wrapper = new Wrapper(
      &meter, [](Controls::CParamViewer& v) { return v.GetControlPosition(); },
      &meter.GetControlPositionChangedEvents());
  wrapper->GetInfoObject().CopyFrom(CParamInfo(kReal, 0, 1, meter.GetControlPosition(), name.c_str()));
  return f.GetSkinModel()->AddConstParam(name.c_str(), wrapper, &f.GetRequiredObjects(), 1) && mapping;
}

void ReadStateImage(CSkinUIElementsHandler& h, const ElementAttributes& a, const char* base,
                    const char* suffix, int slot, const StateImageSink& sink) {
  GUI::IResourcesManager* resources = h.GetResources();
  if (!resources) return;
  AppEngine::CSkinParser& parser = h.GetParser();
  std::vector<const char*> parts{base};
  if (suffix && *suffix) parts.push_back(suffix);
  const AppEngine::SkinUI::CImageFiles files = AppEngine::SkinUI::ResolveImageFiles(parser, a, parts);
  if (files.image.empty()) return;
  AppEngine::SkinUI::CLoadedImage loaded;
  // A failed load is only a warning: the slot keeps its picture and the caller is not told.
  if (!AppEngine::SkinUI::LoadImageWithMasks(*resources, files, h.GetPixelScale(), loaded) || !loaded.image) {
    h.Warning("Line " + std::to_string(parser.GetCurrentLine()) + ": " + files.image +
              ": the image could not be loaded.");
    return;
  }
  // The bitmaps belong to the local "loaded", so a sink that keeps one must take its own copy or
  // share during the call.
  sink(slot, *loaded.image, loaded.mouseMask.get(), loaded.hasAlpha);
}

void ReadStateImages(CSkinUIElementsHandler& h, const ElementAttributes& a, const char* base,
                     const StateImageSink& sink) {
  // Slot numbers do not follow the reading order, so each stays paired with its suffix:
  // "_disabled" fills slot 0 and "_hover" slot 3.
  static constexpr std::pair<int, const char*> kStates[] = {
      {1, ""}, {0, "_disabled"}, {3, "_hover"}, {2, "_focus"}, {4, "_pushed"}};
  for (const auto& [slot, suffix] : kStates) ReadStateImage(h, a, base, suffix, slot, sink);
}

bool CCreatorElement::PreParse(CSkinUIElementsHandler& h, const ElementAttributes& a) {
  // The list holds attribute names, not identifiers: for "param_id" it is the value of that
  // attribute which is recorded.
  for (const char* id : m_ids) h.GetModelFactory().RequireAttribute(a, id);
  return true;
}

// Pops one placement and one style-and-cell entry each time, so the creator has to leave both in
// place for it.
bool CCreatorElement::End(CSkinUIElementsHandler& h) {
  h.PopPlacement();
  h.PopStyleAndCell();
  return true;
}

}  // namespace Wexel::DataModel::GUIWidgets
