// The native check box, drop-down list and action button elements: each binds its
// widget at the link step and sizes it from "width" and "height".
#include <cstring>

#include "appengine/model/AttributeNumbers.h"
#include "appengine/model/ElementBuilders.h"
#include "gui/graphics/text/Font.h"
#include "widgets/controls/ControlElements.h"
#include "widgets/controls/ModelChoiceControls.h"
#include "widgets/controls/SysActionButton.h"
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

bool CreateSystemActionButton(H& h, const A& a) {
  h.OpenElementScope(a, false);
  auto* button = new CGUISysActionButton();
  const char* name = a.GetAttribute("action_id") ? "action_id" : "action";
  if (a.GetAttribute(name)) BindTo<Objects::IConstAction>(h, button->GetActionControl(), a, name, "");
  const char* isDefault = a.GetAttribute("default_button");
  if (isDefault && (std::strcmp(isDefault, "true") == 0 || std::strcmp(isDefault, "1") == 0))
    button->SetDefault(true);
  button->SetFont(Graphics::CSharedFont(&Graphics::GetFontManager(), h.GetCurrentFont()));
  return PlaceSystemControl(h, button, a, button->GetSize());
}

const std::vector<const char*> kParamId{"param_id"};
const std::vector<const char*> kActionIds{"action_id", "action"};

CElementRow g_elements[] = {
    {"SYSTEM_PARAM_CHECKBOX", {&CreateSystemCheckBox, kParamId}},
    {"SYSTEM_PARAM_DROPDOWN_LIST", {&CreateSystemDropDownList, kParamId}},
    {"SYSTEM_ACTION_BUTTON", {&CreateSystemActionButton, kActionIds}},
};

}  // namespace

void AddSystemControlElements(CSkinUIElementsHandler& handler) {
  for (CElementRow& row : g_elements) handler.AddCustomElement(row.name, &row.element);
}

}  // namespace Wexel::DataModel::GUIWidgets
