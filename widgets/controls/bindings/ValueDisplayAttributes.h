// What the creators of the parameter controls and displays read alike: the value
// mapping of an axis, a control's configuration with its exposed position, a meter's
// exposed value, the state pictures of a widget drawn from images and the connection
// of a binding to the parameter an attribute names.
#pragma once

#include <functional>
#include <string>

#include "appengine/model/ElementBuilders.h"
#include "appengine/skinui/handler/SkinUIElementsHandler.h"
#include "gui/graphics/images/Bitmap.h"
#include "widgets/controls/bindings/ElementBinders.h"
#include "widgets/controls/bindings/ParamBindings.h"

namespace Wexel::DataModel::GUIWidgets {

using ElementAttributes = Containers::IConstNamedAttributes;

// The attribute prefix + name, or null.
const char* PrefixedAttribute(const ElementAttributes& a, const std::string& prefix, const char* name);

// Positions, response curve, reverse, zoom, offset, positions zoom, log scale and the
// parameter curve, all under the prefix; with an id, id.<prefix>positions_count,
// .zoom and .offset when the skin refers to them.
bool ReadValueMapping(AppEngine::CSkinModelFactory& f, Controls::CParamViewerConfig& mapping,
                      const ElementAttributes& a, const std::string& prefix);

// The value mapping, "fine_ratio", id.<prefix>value (a real 0..1 over the control's
// position) and the control as a capture source of the skin.
bool ReadParamControlAttributes(AppEngine::CSkinUIElementsHandler& h, Controls::CParamControl& control,
                                const ElementAttributes& a, const std::string& prefix);

// The value mapping and id.value: a read-only real 0..1 following the meter.
bool ReadMeterAttributes(AppEngine::CSkinModelFactory& f, Controls::CParamViewer& meter,
                         const ElementAttributes& a);

// The x and y mappings under prefix + "x_" and prefix + "y_", "orientation" (vertical
// only for exactly "vertical") and, with an id, id.<prefix>orientation over it.
template <class TViewer>
bool ReadXYValueAttributes(AppEngine::CSkinModelFactory& f, TViewer& viewer, const ElementAttributes& a,
                           const std::string& prefix) {
  const bool x = ReadValueMapping(f, viewer.GetXConfig(), a, prefix + "x_");
  const bool y = ReadValueMapping(f, viewer.GetYConfig(), a, prefix + "y_");
  const char* orientation = a.GetAttribute("orientation");
  viewer.SetVertical(orientation && std::string(orientation) == "vertical");
  const char* id = a.GetAttribute("id");
  if (!id || !*id) return x && y;
  const std::string name = prefix + "orientation";
  const bool exposed = AppEngine::ExposeBooleanSetting<TViewer>(
      f, viewer, a, id, name.c_str(), "horizontal;vertical", [](TViewer& v) { return v.IsVertical(); },
      [](TViewer& v, bool vertical) { v.SetVertical(vertical); });
  return x && y && exposed;
}

// Receives one state picture: slot, bitmap, drawing mask (may be null) and whether the
// picture carries its own transparency.
using StateImageSink =
    std::function<void(int, const Graphics::ISharedBitmap&, const Graphics::ISharedBitmap*, bool)>;

// The picture of base + suffix: that attribute when present, else the base file with the
// suffix inserted when that file exists, else the base file itself; nothing found leaves
// the slot as it was. A named file that does not load is logged with the skin line.
void ReadStateImage(AppEngine::CSkinUIElementsHandler& h, const ElementAttributes& a, const char* base,
                    const char* suffix, int slot, const StateImageSink& sink);
// Normal, disabled, hover, focus and pushed, in that order.
void ReadStateImages(AppEngine::CSkinUIElementsHandler& h, const ElementAttributes& a, const char* base,
                     const StateImageSink& sink);

// One element of the vocabulary whose widget the creator makes and places: pass 1
// records the identifiers its attributes name, its end pops the placement.
class CCreatorElement : public AppEngine::ISkinCustomElement {
 public:
  using Creator = bool (*)(AppEngine::CSkinUIElementsHandler&, const ElementAttributes&);
  CCreatorElement(Creator create, std::vector<const char*> ids) : m_create(create), m_ids(std::move(ids)) {}
  bool PreParse(AppEngine::CSkinUIElementsHandler& h, const ElementAttributes& a) override;
  bool Begin(AppEngine::CSkinUIElementsHandler& h, const ElementAttributes& a) override {
    return m_create(h, a);
  }
  bool End(AppEngine::CSkinUIElementsHandler& h) override;

 private:
  Creator m_create;
  std::vector<const char*> m_ids;
};

struct CElementRow {
  const char* name;
  CCreatorElement element;
};

// The attribute most elements name their parameter by.
inline const std::vector<const char*> kParamIdAttribute{"param_id"};

}  // namespace Wexel::DataModel::GUIWidgets
