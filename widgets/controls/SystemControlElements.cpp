// The native check box and drop-down list elements: each binds its widget to the
// parameter "param_id" names at the link step and sizes it from "width" and "height".
#include "appengine/model/AttributeNumbers.h"
#include "appengine/model/ElementBuilders.h"
#include "gui/graphics/text/Font.h"
#include "widgets/controls/ControlElements.h"
#include "widgets/controls/ModelChoiceControls.h"
#include "widgets/controls/ValueDisplayAttributes.h"

namespace Wexel::DataModel::GUIWidgets {

using AppEngine::CSkinUIElementsHandler;
using AppEngine::IntOr;
using H = CSkinUIElementsHandler;
using A = ElementAttributes;

namespace {

// The native controls' own size in skin units, taken where "width" or "height" is absent.
constexpr Core::C2DSize kCheckBoxSize{20, 20};
constexpr Core::C2DSize kDropDownListSize{100, 20};

// The skin keeps the widget; it opens with the skin's widgets at the given size.
bool PlaceSystemControl(H& h, GUI::Widgets::CControlWidget* widget, const A& a, Core::C2DSize natural) {
  h.GetHost().AddWidget(widget);
  const double scale = h.GetPixelScale();
  const int width = IntOr(a.GetAttribute("width"), natural.width);
  const int height = IntOr(a.GetAttribute("height"), natural.height);
  return h.PlaceNativeWidget(widget, widget, nullptr, a,
                             {H::ToDevicePixels(width, scale), H::ToDevicePixels(height, scale)}, false,
                             false, true);
}

bool CreateSystemCheckBox(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* box = new CGUISysParamCheckBox();
  BindTo<ICaptureParam>(h, *box, a, "param_id", "");
  box->SetButtonStyle(AppEngine::IsAffirmed(a.GetAttribute("button_style")));
  return PlaceSystemControl(h, box, a, kCheckBoxSize);
}

bool CreateSystemDropDownList(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* list = new CGUISysParamDropDownList();
  BindTo<ICaptureParam>(h, *list, a, "param_id", "");
  list->SetFont(Graphics::CSharedFont(&Graphics::GetFontManager(), h.GetCurrentFont()));
  return PlaceSystemControl(h, list, a, kDropDownListSize);
}

const std::vector<const char*> kParamId{"param_id"};

CElementRow g_elements[] = {
    {"SYSTEM_PARAM_CHECKBOX", {&CreateSystemCheckBox, kParamId}},
    {"SYSTEM_PARAM_DROPDOWN_LIST", {&CreateSystemDropDownList, kParamId}},
};

}  // namespace

void AddSystemControlElements(CSkinUIElementsHandler& handler) {
  for (CElementRow& row : g_elements) handler.AddCustomElement(row.name, &row.element);
}

}  // namespace Wexel::DataModel::GUIWidgets
